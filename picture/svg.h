// A scene as an SVG document.
#pragma once

#include <string>
#include <string_view>

#include "picture/scene.h"

namespace vantrel {

std::string svgOf(const Scene& scene);

// Text as an XML document may hold it: markup characters escaped, and bytes that are no UTF-8
// shown as the replacement character, since one such byte makes the whole document unreadable.
std::string xmlText(std::string_view text);

}  // namespace vantrel
