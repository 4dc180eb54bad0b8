// A picture as shapes on a plane of pixels, y growing downward: what the SVG writer and the
// windows' painters draw, each in its own way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantrel {

struct Colour {
  std::uint8_t red, green, blue;
  bool operator==(const Colour&) const = default;
};

enum class Dash : std::uint8_t { Solid, Dashed, Dotted };

struct Pen {
  Colour colour;
  double width = 1;
  Dash dash = Dash::Solid;
};

struct Point {
  double x, y;
};

struct LineShape {
  Point from, to;
  Pen pen;
};

// Lines through runs of points; a run breaks where values are missing. `role` and `sensor` name
// what the line stands for, for readers of the file that it is written to.
struct PathShape {
  std::vector<std::vector<Point>> runs;
  Pen pen;
  std::string role;
  std::uint32_t sensor = 0;
};

enum class Anchor : std::uint8_t { Start, Middle, End };

// Text whose baseline starts, is centred or ends at `at`, as `anchor` says.
struct TextShape {
  Point at;
  std::string text;
  Anchor anchor = Anchor::Start;
  double size;
  Colour colour{0, 0, 0};
};

struct RectShape {
  double x, y, width, height;
  std::optional<Colour> fill;
  std::optional<Pen> outline;
};

using Shape = std::variant<RectShape, LineShape, PathShape, TextShape>;

struct Scene {
  double width = 0, height = 0;
  std::vector<Shape> shapes;
  // The width of the thinnest line, which dashes are as long as a number of: more than a pixel
  // on a screen of many pixels to the inch.
  double lineWidth = 1;
};

}  // namespace vantrel
