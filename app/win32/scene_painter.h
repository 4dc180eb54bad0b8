// Draws a scene of picture/scene.h with GDI, at the scene's own pixels.
#pragma once

#include <windows.h>

#include "picture/scene.h"

namespace vantrel {

// Texts are set in `face` at each text's own pixel size.
void paintScene(HDC dc, const Scene& scene, const LOGFONTW& face);

}  // namespace vantrel
