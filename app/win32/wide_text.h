// Text from the logic as the system's calls take it.
#pragma once

#include <string>
#include <string_view>

#include "files/windows/system_text.h"

namespace vantrel {

// The logic's texts are valid UTF-8: the paths in them came from the system as UTF-16.
inline std::wstring wide(std::string_view text) {
  return widened(text).value_or(std::wstring());
}

}  // namespace vantrel
