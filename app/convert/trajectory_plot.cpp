#include "app/convert/trajectory_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>

#include "app/convert/counted.h"

namespace vantrel {

namespace {

constexpr std::size_t kAxes = 3;

// The picture's layout, in pixels.
constexpr double kLeft = 80;
constexpr double kRight = 30;
constexpr double kTitleHeight = 70;
constexpr double kTitleLine = 28;
// How far a panel's label stands above it.
constexpr double kLabelRise = 8;
constexpr double kPanelHeight = 150;
constexpr double kPanelGap = 60;
constexpr double kPlotWidth = TrajectoryPlot::kColumns;
constexpr double kWidth = kLeft + kPlotWidth + kRight;
// Room left above and below a panel's values, as a share of their range.
constexpr double kMargin = 0.05;
constexpr double kTargetTicks = 5;
constexpr int kMostTicks = 12;

struct AxisStyle {
  std::string_view name;
  std::string_view colour;
};

constexpr std::string_view kGridColour = "#e4e4e4";
constexpr std::string_view kFrameColour = "#888888";
constexpr double kLegendSpacing = 60;

constexpr AxisStyle kAxisStyles[kAxes] = {{"x", "#d62728"}, {"y", "#2ca02c"}, {"z", "#1f77b4"}};

// The lead bytes of a well-formed UTF-8 sequence, the range its second byte must lie in and its
// length; the bytes after the second lie in 0x80 to 0xBF.
struct Utf8Lead {
  unsigned char lowLead, highLead, lowSecond, highSecond;
  std::size_t length;
};

constexpr Utf8Lead kUtf8Leads[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool inRange(std::string_view text, std::size_t i, unsigned char low, unsigned char high) {
  const auto byte = static_cast<unsigned char>(text[i]);
  return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence of more than one byte at text[i], or 0.
std::size_t utf8Length(std::string_view text, std::size_t i) {
  for (const Utf8Lead& lead : kUtf8Leads) {
    if (!inRange(text, i, lead.lowLead, lead.highLead)) {
      continue;
    }
    if (text.size() - i < lead.length || !inRange(text, i + 1, lead.lowSecond, lead.highSecond)) {
      return 0;
    }
    for (std::size_t k = 2; k < lead.length; ++k) {
      if (!inRange(text, i + k, 0x80, 0xBF)) {
        return 0;
      }
    }
    return lead.length;
  }
  return 0;
}

struct XmlEscape {
  char character;
  std::string_view escape;
};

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

// Text as an XML document may hold it: markup characters escaped, and bytes that are no UTF-8
// shown as the replacement character, since one such byte makes the whole picture unreadable.
std::string xmlText(std::string_view text) {
  std::string xml;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      appendAscii(xml, text[i]);
      ++i;
    } else if (const std::size_t length = utf8Length(text, i); length > 0) {
      xml += text.substr(i, length);
      i += length;
    } else {
      xml += kReplacementCharacter;
      ++i;
    }
  }
  return xml;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string tickLabel(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// 10 to a whole power, the same on every system: pow's last bit differs between C libraries,
// and a step a bit too long loses the tick at the end of the range.
double powerOfTen(int exponent) {
  double power = 1;
  for (int i = 0; i < std::abs(exponent); ++i) {
    power *= 10;
  }
  return exponent < 0 ? 1 / power : power;
}

// Round values from low to high, about kTargetTicks of them, 1, 2 or 5 times a power of ten
// apart.
std::vector<double> niceTicks(double low, double high) {
  const double span = high - low;
  if (!(span > 0) || !std::isfinite(span)) {
    return {};
  }
  const double rough = span / kTargetTicks;
  const double magnitude = powerOfTen(static_cast<int>(std::floor(std::log10(rough))));
  double step = 10 * magnitude;
  for (const double multiple : {1.0, 2.0, 5.0}) {
    if (rough <= multiple * magnitude) {
      step = multiple * magnitude;
      break;
    }
  }
  std::vector<double> ticks;
  const double first = std::ceil(low / step) * step;
  for (int i = 0; i < kMostTicks && first + i * step <= high; ++i) {
    ticks.push_back(first + i * step);
  }
  return ticks;
}

// An attribute's value: text, escaped, or a number of pixels.
struct Attribute {
  Attribute(std::string_view attribute, std::string_view text)
      : name(attribute), value(xmlText(text)) {}
  Attribute(std::string_view attribute, double pixels) : name(attribute), value(number(pixels)) {}
  std::string_view name;
  std::string value;
};

// An element on a line of its own, with its text escaped.
std::string element(std::string_view name, std::initializer_list<Attribute> attributes,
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

// The legend, on a panel's label line at its right end, so that a tall picture needs no
// scrolling back to tell its lines apart: a short line in each axis's colour.
std::string legend(double baseline) {
  std::string svg;
  for (std::size_t axis = 0; axis < kAxes; ++axis) {
    const double at = kLeft + kPlotWidth - static_cast<double>(kAxes - axis) * kLegendSpacing;
    svg += element("line", {{"x1", at},
                            {"y1", baseline - 4},
                            {"x2", at + 24},
                            {"y2", baseline - 4},
                            {"stroke", kAxisStyles[axis].colour},
                            {"stroke-width", 2}});
    svg += element("text", {{"x", at + 30}, {"y", baseline}}, kAxisStyles[axis].name);
  }
  return svg;
}

// The recording's name and what it holds, as the summary tells it.
std::string titleOf(const Analysis& analysis, std::string_view name) {
  char rate[32];
  std::snprintf(rate, sizeof rate, "%g Hz", static_cast<double>(analysis.frameRate));
  const auto sensors = static_cast<std::int64_t>(analysis.sensorNumbers.size());
  std::string title = std::string(name) + ": " + counted(sensors, "sensor") + ", " +
                      counted(analysis.frameCount, "frame") + " at " + rate;
  if (analysis.sensorNumbers.size() > TrajectoryPlot::kMostSensors) {
    title += ", the first " + std::to_string(TrajectoryPlot::kMostSensors) + " drawn";
  }
  return title;
}

}  // namespace

TrajectoryPlot::TrajectoryPlot(const Analysis& analysis, std::string_view name)
    : analysis_(analysis),
      title_(titleOf(analysis, name)),
      frames_(static_cast<std::size_t>(std::max(analysis.frameCount, 0))),
      sensors_(analysis.sensorNumbers.size()),
      columns_(std::min(frames_, kColumns)),
      series_(std::min(sensors_, kMostSensors) * kAxes, std::vector<Column>(columns_)) {}

// Only the origin of each sensor is drawn, and only for complete frames: the sensors of a frame
// that the recording ends in are left out.
void TrajectoryPlot::add(const SensorFrame& frame) {
  const auto sensor = static_cast<std::size_t>(frame.sensor);
  const auto index = static_cast<std::size_t>(frame.frame);
  if (index >= frames_ || sensor >= kMostSensors) {
    return;
  }
  const std::size_t column = index * columns_ / frames_;
  for (std::size_t axis = 0; axis < kAxes; ++axis) {
    addValue(sensor * kAxes + axis, column, frame.origin[axis]);
  }
}

// A value that is no number has no place on the panel; its stretch stays a gap.
void TrajectoryPlot::addValue(std::size_t series, std::size_t column, float value) {
  if (!std::isfinite(value)) {
    return;
  }
  Column& c = series_[series][column];
  if (!c.used) {
    c = {value, value, value, value, true};
    return;
  }
  c.lowest = std::min(c.lowest, value);
  c.highest = std::max(c.highest, value);
  c.last = value;
}

// The range a panel shows: all its values, with some room above and below.
std::pair<double, double> TrajectoryPlot::valueRange(std::size_t sensor) const {
  double low = INFINITY;
  double high = -INFINITY;
  for (std::size_t axis = 0; axis < kAxes; ++axis) {
    for (const Column& c : series_[sensor * kAxes + axis]) {
      if (c.used) {
        low = std::min<double>(low, c.lowest);
        high = std::max<double>(high, c.highest);
      }
    }
  }
  if (low > high) {
    return {-1, 1};
  }
  const double room = high > low ? kMargin * (high - low) : 1;
  return {low - room, high + room};
}

// One line through each stretch's first, lowest, highest and last value, so that a stretch
// draws as the vertical extent of its values; a stretch without values breaks the line.
std::string TrajectoryPlot::path(std::size_t series, const Scale& x, const Scale& y) const {
  std::string d;
  bool drawing = false;
  for (std::size_t column = 0; column < columns_; ++column) {
    const Column& c = series_[series][column];
    if (!c.used) {
      drawing = false;
      continue;
    }
    const std::string across = number(x.at(static_cast<double>(column))) + ",";
    float previous = NAN;
    for (const float value : {c.first, c.lowest, c.highest, c.last}) {
      if (value != previous) {
        d += drawing ? " L" : (d.empty() ? "M" : " M");
        d += across + number(y.at(value));
        drawing = true;
        previous = value;
      }
    }
  }
  return d;
}

std::string TrajectoryPlot::panel(std::size_t sensor, double top) const {
  const double bottom = top + kPanelHeight;
  const double right = kLeft + kPlotWidth;
  const auto [low, high] = valueRange(sensor);
  const Scale y{low, high, bottom, top};
  const Scale time{0, static_cast<double>(frames_) / analysis_.frameRate, kLeft, right};
  const std::string sensorNumber = std::to_string(analysis_.sensorNumbers[sensor]);
  const std::string unit = analysis_.inchUnits ? "in" : "cm";
  std::string svg = "<g>\n";
  svg += element("text", {{"x", kLeft}, {"y", top - kLabelRise}},
                 "sensor " + sensorNumber + ", origin (" + unit + ")");
  svg += legend(top - kLabelRise);
  for (const double tick : niceTicks(low, high)) {
    svg += element("line", {{"x1", kLeft},
                            {"y1", y.at(tick)},
                            {"x2", right},
                            {"y2", y.at(tick)},
                            {"stroke", kGridColour}});
    svg += element("text", {{"x", kLeft - 6}, {"y", y.at(tick) + 4}, {"text-anchor", "end"}},
                   tickLabel(tick));
  }
  for (const double tick : niceTicks(time.low, time.high)) {
    svg += element("line", {{"x1", time.at(tick)},
                            {"y1", top},
                            {"x2", time.at(tick)},
                            {"y2", bottom},
                            {"stroke", kGridColour}});
    svg += element("text", {{"x", time.at(tick)}, {"y", bottom + 16}, {"text-anchor", "middle"}},
                   tickLabel(tick));
  }
  svg += element("text", {{"x", right}, {"y", bottom + 32}, {"text-anchor", "end"}}, "time (s)");
  svg += element("rect", {{"x", kLeft},
                          {"y", top},
                          {"width", kPlotWidth},
                          {"height", kPanelHeight},
                          {"fill", "none"},
                          {"stroke", kFrameColour}});
  const Scale x{0, static_cast<double>(columns_), kLeft, right};
  for (std::size_t axis = 0; axis < kAxes; ++axis) {
    svg += element("path", {{"class", kAxisStyles[axis].name},
                            {"data-sensor", sensorNumber},
                            {"fill", "none"},
                            {"stroke", kAxisStyles[axis].colour},
                            {"d", path(sensor * kAxes + axis, x, y)}});
  }
  return svg + "</g>\n";
}

std::string TrajectoryPlot::svg() const {
  const std::size_t panels = series_.size() / kAxes;
  const double height = kTitleHeight + static_cast<double>(panels) * (kPanelHeight + kPanelGap);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth) + "\" height=\"" +
         number(height) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += element("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "white"}});
  svg += element("text", {{"x", kLeft}, {"y", kTitleLine}, {"font-size", 15}}, title_);
  for (std::size_t sensor = 0; sensor < panels; ++sensor) {
    svg += panel(sensor, kTitleHeight + static_cast<double>(sensor) * (kPanelHeight + kPanelGap));
  }
  return svg + "</svg>\n";
}

}  // namespace vantrel
