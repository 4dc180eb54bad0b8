/*
 * Turns a scene into the text of one SVG document, with an element for each shape in the order of
 * the scene's list, so a later shape paints over an earlier one. The type of a shape picks its
 * shapeSvg overload, which gathers the attributes and hands them to element to be written as a
 * tag. Text is escaped once, by the Attribute constructor or by element, so callers pass it raw.
 */
#include "picture/svg.h"

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <type_traits>

#include "base/utf8.h"

namespace vantrel {

namespace {

struct XmlEscape {
  char character;
  std::string_view escape;
};

// The quote is in the list because attribute values are written between double quotes, which it
// would end.
constexpr XmlEscape kXmlEscapes[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}};

void appendAscii(std::string& xml, char c) {
  for (const XmlEscape& escape : kXmlEscapes) {
    if (c == escape.character) {
      xml += escape.escape;
      return;
    }
  }
  xml += c;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string colourText(Colour colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

// An attribute's value: text, escaped, or a number of pixels.
struct Attribute {
  Attribute(std::string_view attribute, std::string_view text)
      : name(attribute), value(xmlText(text)) {}
  Attribute(std::string_view attribute, double pixels) : name(attribute), value(number(pixels)) {}
  // A view, not a copy: the name must outlive the attribute, as a literal does.
  std::string_view name;
  std::string value;
};

using Attributes = std::vector<Attribute>;

// An element on a line of its own, with its text escaped.
std::string element(std::string_view name, const Attributes& attributes,
                    std::optional<std::string_view> text = std::nullopt) {
  std::string xml = "<";
  xml.append(name);
  for (const Attribute& attribute : attributes) {
    xml.append(" ").append(attribute.name).append("=\"").append(attribute.value).append("\"");
  }
  if (!text) {
    return xml.append("/>\n");
  }
  return xml.append(">").append(xmlText(*text)).append("</").append(name).append(">\n");
}

// Indexed by the value of Dash, as kAnchors is by that of Anchor, so the order must follow the
// enums.
constexpr std::string_view kDashArrays[] = {"", "6 3", "2 2"};
constexpr std::string_view kAnchors[] = {"start", "middle", "end"};
constexpr Colour kBlack{0, 0, 0};

void addPen(Attributes& attributes, const Pen& pen) {
  attributes.emplace_back("stroke", colourText(pen.colour));
  // Width 1 and a solid line are SVG's defaults and can go unsaid; the stroke cannot, as its
  // default is none.
  if (pen.width != 1) {
    attributes.emplace_back("stroke-width", pen.width);
  }
  if (pen.dash != Dash::Solid) {
    attributes.emplace_back("stroke-dasharray", kDashArrays[static_cast<int>(pen.dash)]);
  }
}

std::string pathData(const PathShape& path) {
  std::string d;
  for (const std::vector<Point>& run : path.runs) {
    for (std::size_t i = 0; i < run.size(); ++i) {
      // M moves without drawing, which leaves the gap between runs: a run of (0,0), (1,2) and then
      // one of (5,5) give M0.0,0.0 L1.0,2.0 M5.0,5.0.
      d += i > 0 ? " L" : (d.empty() ? "M" : " M");
      d += number(run[i].x) + "," + number(run[i].y);
    }
  }
  return d;
}

std::string shapeSvg(const RectShape& rect) {
  Attributes attributes = {
      {"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
  // SVG fills a shape with black when no fill is named, so its absence has to be written.
  attributes.emplace_back("fill", rect.fill ? colourText(*rect.fill) : "none");
  if (rect.outline) {
    addPen(attributes, *rect.outline);
  }
  return element("rect", attributes);
}

std::string shapeSvg(const LineShape& line) {
  Attributes attributes = {
      {"x1", line.from.x}, {"y1", line.from.y}, {"x2", line.to.x}, {"y2", line.to.y}};
  addPen(attributes, line.pen);
  return element("line", attributes);
}

std::string shapeSvg(const PathShape& path) {
  Attributes attributes = {
      {"class", path.role}, {"data-sensor", std::to_string(path.sensor)}, {"fill", "none"}};
  addPen(attributes, path.pen);
  attributes.emplace_back("d", pathData(path));
  return element("path", attributes);
}

std::string shapeSvg(const TextShape& text) {
  Attributes attributes = {{"x", text.at.x}, {"y", text.at.y}, {"font-size", text.size}};
  if (text.colour != kBlack) {
    attributes.emplace_back("fill", colourText(text.colour));
  }
  if (text.anchor != Anchor::Start) {
    attributes.emplace_back("text-anchor", kAnchors[static_cast<int>(text.anchor)]);
  }
  return element("text", attributes, text.text);
}

}  // namespace

std::string xmlText(std::string_view text) {
  std::string xml;
  for (std::size_t i = 0; i < text.size();) {
    // Where char is signed, a byte from 0x80 up is negative and would pass for ASCII without the
    // cast.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      appendAscii(xml, text[i]);
      ++i;
    } else if (const std::size_t length = utf8Length(text, i); length > 0) {
      xml += text.substr(i, length);
      i += length;
    } else {
      // Only one byte is skipped, so a valid character right after a bad byte is kept.
      xml += kReplacementCharacter;
      ++i;
    }
  }
  return xml;
}

std::string svgOf(const Scene& scene) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(scene.width) +
         "\" height=\"" + number(scene.height) + "\" font-family=\"sans-serif\">\n";
  for (const Shape& shape : scene.shapes) {
    svg += std::visit([](const auto& s) { return shapeSvg(s); }, shape);
  }
  return svg + "</svg>\n";
}

}  // namespace vantrel
