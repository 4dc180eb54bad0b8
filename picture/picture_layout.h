// Lays a trajectory picture out as a scene: a panel per sensor with its x, y and z against
// seconds, the events marked across every panel, and the warnings of the checks above them.
#pragma once

#include <cstddef>

#include "picture/scene.h"
#include "picture/trajectory_picture.h"

namespace vantrel {

struct PictureLayout {
  double width;
  // 0 for a picture as tall as its panels need, each panelHeight tall; otherwise the panels
  // share what the title and the warnings leave of it.
  double height;
  double panelHeight;
  double fontSize;
  // Room beside the plots: for the value labels on the left.
  double left, right;
  // Whether every panel has its own time labels, or only the lowest.
  bool timeOnEveryPanel;
};

// The picture as a file: wide, with room for every panel.
PictureLayout documentLayout();
// The picture fitted into a window's area of pixels.
PictureLayout previewLayout(double width, double height);

// The pixel columns across a plot: the columns a picture drawn into the layout needs.
std::size_t plotColumns(const PictureLayout& layout);

Scene drawPicture(const TrajectoryPicture& picture, const PictureLayout& layout);

// How many of the picture's sensors get a panel in a layout of fixed height: a picture made for
// it need keep no more.
std::size_t panelsThatFit(const TrajectoryPicture& picture, const PictureLayout& layout);

// The colours of the picture, which readers with any kind of colour blindness can tell apart.
namespace palette {
inline constexpr Colour kAxes[kAxisCount] = {{213, 94, 0}, {0, 158, 115}, {0, 114, 178}};
inline constexpr Colour kEvent{204, 121, 167};
inline constexpr Colour kSync{0, 0, 0};
inline constexpr Colour kWarning{166, 54, 3};
inline constexpr Colour kGrid{228, 228, 228};
inline constexpr Colour kFrame{136, 136, 136};
inline constexpr Colour kText{0, 0, 0};
inline constexpr Colour kBackground{255, 255, 255};
}  // namespace palette

}  // namespace vantrel
