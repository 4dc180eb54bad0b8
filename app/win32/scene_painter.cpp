#include "app/win32/scene_painter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "app/win32/gdi.h"
#include "app/win32/wide_text.h"

namespace vantrel {

namespace {

// By Dash: the lengths of a dash and of the gap after it, in the scene's thinnest lines, as the
// SVG writer has them. A solid line has none.
struct DashPattern {
  DWORD dash, gap;
};
constexpr DashPattern kDashPatterns[] = {{0, 0}, {6, 3}, {2, 2}};
// By Anchor: where the text's baseline starts, is centred or ends.
constexpr UINT kTextAlignments[] = {TA_LEFT, TA_CENTER, TA_RIGHT};

int pixel(double coordinate) {
  return static_cast<int>(std::lround(coordinate));
}

POINT pixelPoint(const Point& point) {
  return {pixel(point.x), pixel(point.y)};
}

COLORREF colourRef(Colour colour) {
  return RGB(colour.red, colour.green, colour.blue);
}

int penWidth(const Pen& pen) {
  return std::max(1, pixel(pen.width));
}

// The system's own dashes and dots are for one-pixel pens: a wider pen would draw them solid.
// A geometric pen dashes at any width, with flat ends so that each dash is as long as it says.
GdiObject<HPEN> gdiPen(const Pen& pen, double thinnest) {
  const int width = penWidth(pen);
  if (pen.dash == Dash::Solid) {
    return GdiObject<HPEN>(::CreatePen(PS_SOLID, width, colourRef(pen.colour)));
  }
  const DashPattern& pattern = kDashPatterns[static_cast<int>(pen.dash)];
  const auto scale = static_cast<DWORD>(std::max(1L, std::lround(thinnest)));
  const DWORD lengths[] = {pattern.dash * scale, pattern.gap * scale};
  const LOGBRUSH brush{BS_SOLID, colourRef(pen.colour), 0};
  return GdiObject<HPEN>(::ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT,
                                        static_cast<DWORD>(width), &brush,
                                        static_cast<DWORD>(std::size(lengths)), lengths));
}

void fill(HDC dc, const RECT& area, Colour colour) {
  const GdiObject<HBRUSH> brush(::CreateSolidBrush(colourRef(colour)));
  ::FillRect(dc, &area, brush.get());
}

class ShapePainter {
 public:
  ShapePainter(HDC dc, const LOGFONTW& face, double thinnest)
      : dc_(dc), face_(face), thinnest_(thinnest) {}

  // The outline runs through the rectangle's far edges too, as it does in the other painters.
  void operator()(const RectShape& rect) const {
    const RECT area{pixel(rect.x), pixel(rect.y), pixel(rect.x + rect.width),
                    pixel(rect.y + rect.height)};
    if (rect.fill) {
      fill(dc_, area, *rect.fill);
    }
    if (rect.outline) {
      const GdiObject<HPEN> pen = gdiPen(*rect.outline, thinnest_);
      const Selection selectedPen(dc_, pen.get());
      const Selection hollow(dc_, ::GetStockObject(NULL_BRUSH));
      ::Rectangle(dc_, area.left, area.top, area.right + 1, area.bottom + 1);
    }
  }

  void operator()(const LineShape& line) const {
    const GdiObject<HPEN> pen = gdiPen(line.pen, thinnest_);
    const Selection selected(dc_, pen.get());
    const POINT ends[] = {pixelPoint(line.from), pixelPoint(line.to)};
    ::Polyline(dc_, ends, static_cast<int>(std::size(ends)));
  }

  void operator()(const PathShape& path) const {
    const GdiObject<HPEN> pen = gdiPen(path.pen, thinnest_);
    const Selection selected(dc_, pen.get());
    std::vector<POINT> points;
    for (const std::vector<Point>& run : path.runs) {
      points.clear();
      std::ranges::transform(run, std::back_inserter(points), pixelPoint);
      // A run of one point is a stretch that holds one value: a dot as wide as the pen.
      if (points.size() == 1) {
        dot(points.front(), path.pen);
      } else {
        ::Polyline(dc_, points.data(), static_cast<int>(points.size()));
      }
    }
  }

  void operator()(const TextShape& text) const {
    LOGFONTW sized = face_;
    // Negative: the height of the characters, not of the cell.
    sized.lfHeight = -std::max(1, pixel(text.size));
    sized.lfWidth = 0;
    const GdiObject<HFONT> font(::CreateFontIndirectW(&sized));
    const Selection selected(dc_, font.get());
    ::SetTextAlign(dc_, kTextAlignments[static_cast<int>(text.anchor)] | TA_BASELINE);
    ::SetTextColor(dc_, colourRef(text.colour));
    const std::wstring shown = wide(text.text);
    const POINT at = pixelPoint(text.at);
    ::TextOutW(dc_, at.x, at.y, shown.c_str(), static_cast<int>(shown.size()));
  }

 private:
  void dot(POINT at, const Pen& pen) const {
    const int width = penWidth(pen);
    const int left = at.x - width / 2;
    const int top = at.y - width / 2;
    fill(dc_, {left, top, left + width, top + width}, pen.colour);
  }

  HDC dc_;
  const LOGFONTW& face_;
  double thinnest_;
};

}  // namespace

void paintScene(HDC dc, const Scene& scene, const LOGFONTW& face) {
  ::SetBkMode(dc, TRANSPARENT);
  const ShapePainter painter(dc, face, scene.lineWidth);
  for (const Shape& shape : scene.shapes) {
    std::visit(painter, shape);
  }
}

}  // namespace vantrel
