// Lays a trajectory picture out as a scene: per sensor a panel with its origin's x, y and z
// against seconds and, under it, a smaller one with the direction of its x axis; the events
// marked across every panel, and the warnings of the checks above them.
#pragma once

#include <cstddef>

#include "picture/scene.h"
#include "picture/trajectory_picture.h"

namespace vantrel {

struct PictureLayout {
  double width;
  // 0 for a picture as tall as its panels need, each origin panel panelHeight tall. Otherwise
  // the panels share what the title and the warnings leave of it, each origin panel at least
  // panelHeight tall: a picture of more sensors than that leaves room for is taller than the
  // layout, for its viewer to scroll.
  double height;
  double panelHeight;
  double fontSize;
  // Room beside the plots: for the value labels on the left.
  double left, right;
  // The width of the thinnest line: more than a pixel on a screen of many pixels to the inch.
  double lineWidth;
  // Whether every panel has its own time labels, or only the lowest.
  bool timeOnEveryPanel;
  // Whether a sensor whose records carry an orientation gets the panel of its x axis direction.
  bool orientation;
};

// The picture as a file: wide, with room for every panel.
PictureLayout documentLayout();
// The picture fitted into a window's area of pixels, with `scale` pixels to each pixel of a
// screen of the usual density (1 at 96 DPI).
PictureLayout previewLayout(double width, double height, double scale = 1);
// The layout of a preview that scrolls: the whole area when the picture fits its height,
// otherwise the area beside a vertical scroll bar `scrollBar` wide.
PictureLayout scrollingLayout(const TrajectoryPicture& picture, double width, double height,
                              double scrollBar, double scale = 1);

// The pixel columns across a plot: the columns a picture drawn into the layout needs.
std::size_t plotColumns(const PictureLayout& layout);

Scene drawPicture(const TrajectoryPicture& picture, const PictureLayout& layout);
// The height of the picture's scene in the layout, without drawing it: the layout's, or more, in
// whole pixels, when its sensors need more.
double pictureHeight(const TrajectoryPicture& picture, const PictureLayout& layout);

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
