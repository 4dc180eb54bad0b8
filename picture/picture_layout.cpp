#include "picture/picture_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "base/counted.h"

namespace vantrel {

namespace {

constexpr std::string_view kAxisNames[kAxisCount] = {"x", "y", "z"};

// What each measure's panel is called, and the class of its lines in an SVG file.
struct MeasureStyle {
  std::string_view caption;
  std::string_view roles[kAxisCount];
};
constexpr MeasureStyle kMeasureStyles[kMeasureCount] = {
    {"origin", {"x", "y", "z"}},
    {"x axis direction", {"direction-x", "direction-y", "direction-z"}},
};

// Sizes as shares of the font size.
constexpr double kTitleScale = 1.25;
constexpr double kLineHeight = 1.45;
// How far a panel's label stands above it, and the time labels below it.
constexpr double kLabelRise = 0.7;
constexpr double kTimeLabelDrop = 1.35;
constexpr double kTimeCaptionDrop = 2.7;
constexpr double kLegendSpacing = 5.0;
constexpr double kLegendLine = 2.0;
// A character's width, roughly, for breaking warnings into lines that fit.
constexpr double kCharacterWidth = 0.55;
// Font sizes between ticks, roughly: room for a label and a gap.
constexpr double kTimeTickSpacing = 12;
constexpr double kValueTickSpacing = 3;
constexpr int kMostTicks = 12;
// Room between a panel's lowest labels and the next panel's label.
constexpr double kPanelGap = 0.9;
// The least height of a preview's origin panel: room for three value labels.
constexpr double kReadablePanel = 4;
// The least room between value labels, and the fewest steps on a value axis: its ends and a round
// value between them.
constexpr double kLabelSpacing = 1.2;
constexpr double kFewestValueSteps = 2;

// The direction panel's height, as a share of the origin panel's.
constexpr double kDirectionShare = 0.5;
// How far a direction may stray past the unit range, from the rounding of its floats, and still
// be drawn on the unit range's axis.
constexpr double kUnitReach = 1.01;
// Room above and below a value that never changes, as a share of it; at least 1.
constexpr double kSteadyRoom = 0.05;

// Line widths in the layout's thinnest lines.
constexpr double kThinLine = 1;
constexpr double kLegendStroke = 2;

struct EventStyle {
  std::string_view name;
  Colour colour;
  Dash dash;
};

constexpr EventStyle kEventStyles[] = {
    {"press", palette::kEvent, Dash::Solid},
    {"release", palette::kEvent, Dash::Dashed},
    {"sync", palette::kSync, Dash::Dotted},
};

const EventStyle& styleOf(EventKind kind) {
  return kEventStyles[static_cast<std::size_t>(kind)];
}

// Maps values onto pixels: `low` to `from`, `high` to `to`.
struct Scale {
  double low, high, from, to;
  double at(double value) const { return from + (value - low) / (high - low) * (to - from); }
};

// 10 to a whole power, the same on every system: pow's last bit differs between C libraries,
// and a step a bit too long loses the tick at the end of the range.
double powerOfTen(int exponent) {
  double power = 1;
  for (int i = 0; i < std::abs(exponent); ++i) {
    power *= 10;
  }
  return exponent < 0 ? 1 / power : power;
}

// 1, 2 or 5 times a power of ten: the round step that cuts `span` into about `target` steps.
double roundStep(double span, double target) {
  const double rough = span / std::max(target, 1.0);
  const double magnitude = powerOfTen(static_cast<int>(std::floor(std::log10(rough))));
  for (const double multiple : {1.0, 2.0, 5.0}) {
    if (rough <= multiple * magnitude) {
      return multiple * magnitude;
    }
  }
  return 10 * magnitude;
}

// Round values from low to high, about `target` of them.
std::vector<double> niceTicks(double low, double high, double target) {
  const double span = high - low;
  if (!(span > 0) || !std::isfinite(span)) {
    return {};
  }
  const double step = roundStep(span, target);
  std::vector<double> ticks;
  const double first = std::ceil(low / step) * step;
  for (int i = 0; i < kMostTicks && first + i * step <= high; ++i) {
    ticks.push_back(first + i * step);
  }
  return ticks;
}

// A value axis and its labelled ticks: the lowest and the highest at its ends.
struct ValueAxis {
  double low, high;
  std::vector<double> ticks;
};

const ValueAxis kUnitAxis{-1, 1, {-1, 0, 1}};

// From the round value at or below `low` to the one at or above `high`, about `target` round
// steps apart, so that both ends are labelled whatever the values; a value that never changes
// gets room either side.
ValueAxis roundAxis(double low, double high, double target) {
  if (!(high > low)) {
    const double room = std::max(1.0, std::abs(low) * kSteadyRoom);
    low -= room;
    high += room;
  }
  const double step = roundStep(high - low, target);
  const double first = std::floor(low / step);
  const double last = std::ceil(high / step);
  ValueAxis axis{first * step, last * step, {}};
  for (double tick = first; tick <= last; ++tick) {
    axis.ticks.push_back(tick * step);
  }
  return axis;
}

std::string tickLabel(double value) {
  char text[32];
  // Adding 0.0 turns a -0 into 0.
  std::snprintf(text, sizeof text, "%g", value + 0.0);
  return text;
}

// Breaks text at spaces into lines of at most `most` characters, roughly; a longer word stands
// on a line of its own.
std::vector<std::string> wrapped(std::string_view text, std::size_t most) {
  std::vector<std::string> lines;
  std::string line;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    if (!line.empty() && line.size() + 1 + word.size() > most) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) {
      line += ' ';
    }
    line += word;
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
  }
  if (!line.empty()) {
    lines.push_back(std::move(line));
  }
  return lines;
}

// The lowest and highest of a sensor's values of a measure; none when it has none.
std::optional<std::pair<double, double>> valueRange(const TrajectoryPicture& picture,
                                                    std::size_t sensor, Measure measure) {
  double low = INFINITY;
  double high = -INFINITY;
  for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
    for (const TrajectoryPicture::Column& c :
         picture.series(sensor, static_cast<Axis>(axis), measure)) {
      if (c.used) {
        low = std::min<double>(low, c.lowest);
        high = std::max<double>(high, c.highest);
      }
    }
  }
  if (low > high) {
    return std::nullopt;
  }
  return std::pair{low, high};
}

// One line through each stretch's first, lowest, highest and last value, so that a stretch
// draws as the vertical extent of its values; a stretch without values breaks the line.
std::vector<std::vector<Point>> runsOf(std::span<const TrajectoryPicture::Column> columns,
                                       const Scale& x, const Scale& y) {
  std::vector<std::vector<Point>> runs;
  bool drawing = false;
  for (std::size_t column = 0; column < columns.size(); ++column) {
    const TrajectoryPicture::Column& c = columns[column];
    if (!c.used) {
      drawing = false;
      continue;
    }
    if (!drawing) {
      runs.emplace_back();
      drawing = true;
    }
    const double across = x.at(static_cast<double>(column));
    float previous = NAN;
    for (const float value : {c.first, c.lowest, c.highest, c.last}) {
      if (value != previous) {
        runs.back().push_back({across, y.at(value)});
        previous = value;
      }
    }
  }
  return runs;
}

// Lays the shapes out from top to bottom. The same steps measure the room they take: while
// `drawing_` is clear they add no shape.
class Painter {
 public:
  Painter(const TrajectoryPicture& picture, const PictureLayout& layout)
      : picture_(picture),
        layout_(layout),
        font_(layout.fontSize),
        right_(layout.width - layout.right),
        direction_(layout.orientation && picture.hasOrientation()) {}

  Scene paint() {
    scene_.width = layout_.width;
    scene_.lineWidth = layout_.lineWidth;
    scene_.shapes.emplace_back(
        RectShape{0, 0, layout_.width, 0, palette::kBackground, std::nullopt});
    scene_.height = layOut(true);
    std::get<RectShape>(scene_.shapes.front()).height = scene_.height;
    return std::move(scene_);
  }

  double height() { return layOut(false); }

 private:
  // The plots' height, and whether they share the layout's height between them.
  struct Panels {
    double height;
    bool shareTheLayout;
  };

  // Returns where the picture ends.
  double layOut(bool draw) {
    drawing_ = draw;
    double top = header();
    const Panels panels = panelHeight(top);
    const std::size_t sensors = picture_.sensors().size();
    for (std::size_t sensor = 0; sensor < sensors; ++sensor) {
      top = sensorPanels(sensor, top, panels.height,
                         layout_.timeOnEveryPanel || sensor + 1 == sensors);
    }
    // Panels that share the height end at its end, but for the last bit of rounding. A taller
    // picture ends on a whole pixel, so that its background covers it to the end when scrolled.
    return panels.shareTheLayout ? layout_.height : std::max(layout_.height, std::ceil(top));
  }

  Pen pen(Colour colour, double lines = kThinLine, Dash dash = Dash::Solid) const {
    return {colour, lines * layout_.lineWidth, dash};
  }

  // Room above a panel for its label, and below it for its time labels.
  double labelRoom() const { return font_ * kLineHeight; }
  double roomBelow(bool timeLabels) const {
    return font_ * ((timeLabels ? kTimeCaptionDrop : 0) + kPanelGap);
  }
  // A sensor's panels, in labels and in origin panels' heights.
  double labelsPerSensor() const { return direction_ ? 2 : 1; }
  double plotsPerSensor() const { return direction_ ? 1 + kDirectionShare : 1; }

  // The origin panel's height: the layout's, or the share of the room below `top` that each
  // sensor gets, but never less than the layout's.
  Panels panelHeight(double top) const {
    const auto sensors = static_cast<double>(picture_.sensors().size());
    if (!(layout_.height > 0) || sensors == 0) {
      return {layout_.panelHeight, false};
    }
    const double beside = sensors * labelsPerSensor() * labelRoom() +
                          (sensors - 1) * roomBelow(layout_.timeOnEveryPanel) + roomBelow(true);
    const double shared = (layout_.height - top - beside) / (sensors * plotsPerSensor());
    if (shared < layout_.panelHeight) {
      return {layout_.panelHeight, false};
    }
    return {shared, true};
  }

  std::string titleText() const {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g Hz", static_cast<double>(picture_.frameRate()));
    const std::size_t sensors = picture_.sensorsInRecording();
    const std::size_t drawn = picture_.sensors().size();
    std::string title = picture_.title() + ": " +
                        counted(static_cast<std::int64_t>(sensors), "sensor") + ", " +
                        counted(picture_.frames(), "frame") + " at " + rate;
    if (drawn < sensors) {
      title += ", the first " + std::to_string(drawn) + " drawn";
    }
    return title;
  }

  void add(Shape shape) {
    if (drawing_) {
      scene_.shapes.push_back(std::move(shape));
    }
  }

  void text(Point at, std::string words, Anchor anchor = Anchor::Start,
            Colour colour = palette::kText, double size = 0) {
    add(TextShape{at, std::move(words), anchor, size > 0 ? size : font_, colour});
  }

  void line(Point from, Point to, Pen pen) { add(LineShape{from, to, pen}); }

  // The title, the warnings and the events' legend; returns where they end.
  double header() {
    const double left = layout_.left;
    const double titleSize = font_ * kTitleScale;
    double y = 0;
    for (std::string& words : wrapped(titleText(), charactersAcross(titleSize))) {
      y += titleSize * kLineHeight;
      text({left, y}, std::move(words), Anchor::Start, palette::kText, titleSize);
    }
    for (const std::string& warning : picture_.warnings()) {
      for (std::string& words : wrapped("Warning: " + warning, charactersAcross(font_))) {
        y += font_ * kLineHeight;
        text({left, y}, std::move(words), Anchor::Start, palette::kWarning);
      }
    }
    if (!picture_.events().empty()) {
      y += font_ * kLineHeight;
      eventLegend(y);
    }
    return y + font_ * kPanelGap;
  }

  // About how many characters of the size fit across the plots.
  std::size_t charactersAcross(double size) const {
    return static_cast<std::size_t>(
        std::max(10.0, (layout_.width - layout_.left - layout_.right) / (kCharacterWidth * size)));
  }

  // The kinds of event that the recording has, each with a sample of its mark, as wide as the
  // axes' samples so that its dashes show.
  void eventLegend(double baseline) {
    double at = layout_.left;
    text({at, baseline}, "events:");
    at += font_ * 4.5;
    for (const EventKind kind : {EventKind::Pressed, EventKind::Released, EventKind::SyncChanged}) {
      if (std::ranges::none_of(picture_.events(),
                               [kind](const Event& event) { return event.kind == kind; })) {
        continue;
      }
      const EventStyle& style = styleOf(kind);
      line({at, baseline - font_ / 3}, {at + font_ * kLegendLine, baseline - font_ / 3},
           pen(style.colour, kLegendStroke, style.dash));
      text({at + font_ * (kLegendLine + 0.5), baseline}, std::string(style.name));
      at += font_ * (kLegendLine + 1 + kCharacterWidth * static_cast<double>(style.name.size()));
    }
  }

  // A short line in each axis's colour at the right end of the label line, so that a tall
  // picture needs no scrolling back to tell its lines apart.
  void axisLegend(double baseline) {
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
      const double at = right_ - static_cast<double>(kAxisCount - axis) * font_ * kLegendSpacing;
      line({at, baseline - font_ / 3}, {at + font_ * kLegendLine, baseline - font_ / 3},
           pen(palette::kAxes[axis], kLegendStroke));
      text({at + font_ * (kLegendLine + 0.5), baseline}, std::string(kAxisNames[axis]));
    }
  }

  // A sensor's origin panel, its direction panel under it, and the room below; returns where
  // they end.
  double sensorPanels(std::size_t sensor, double top, double height, bool timeLabels) {
    const std::string unit = " (" + picture_.distanceUnit() + ")";
    top += labelRoom();
    plot(sensor, Measure::Origin, top, height, timeLabels && !direction_, unit);
    top += height;
    if (direction_) {
      top += labelRoom();
      plot(sensor, Measure::Direction, top, height * kDirectionShare, timeLabels, "");
      top += height * kDirectionShare;
    }
    return top + roomBelow(timeLabels);
  }

  // The axis of a measure: the origin's round values around all its values, the direction's
  // the unit range that a rotation keeps it in, widened only by values that are no rotation's.
  ValueAxis axisOf(std::size_t sensor, Measure measure, double height) const {
    const double target = std::max(kFewestValueSteps, height / (font_ * kValueTickSpacing));
    const auto range = valueRange(picture_, sensor, measure);
    if (measure == Measure::Origin) {
      return range ? roundAxis(range->first, range->second, target) : kUnitAxis;
    }
    if (!range || (range->first >= -kUnitReach && range->second <= kUnitReach)) {
      return kUnitAxis;
    }
    return roundAxis(std::min(range->first, -1.0), std::max(range->second, 1.0), target);
  }

  void plot(std::size_t sensor, Measure measure, double top, double height, bool timeLabels,
            const std::string& unit) {
    const double left = layout_.left;
    const double bottom = top + height;
    const ValueAxis axis = axisOf(sensor, measure, height);
    const Scale y{axis.low, axis.high, bottom, top};
    const Scale time{0, picture_.duration(), left, right_};
    const std::uint32_t number = picture_.sensors()[sensor];
    const MeasureStyle& style = kMeasureStyles[static_cast<std::size_t>(measure)];
    text({left, top - font_ * kLabelRise},
         "sensor " + std::to_string(number) + ", " + std::string(style.caption) + unit);
    if (measure == Measure::Origin) {
      axisLegend(top - font_ * kLabelRise);
    }
    valueScale(axis, y);
    for (const double tick :
         niceTicks(time.low, time.high, (right_ - left) / (font_ * kTimeTickSpacing))) {
      line({time.at(tick), top}, {time.at(tick), bottom}, pen(palette::kGrid));
      if (timeLabels) {
        text({time.at(tick), bottom + font_ * kTimeLabelDrop}, tickLabel(tick), Anchor::Middle);
      }
    }
    if (timeLabels) {
      text({right_, bottom + font_ * kTimeCaptionDrop}, "time (s)", Anchor::End);
    }
    eventMarks(time, top, bottom);
    add(RectShape{left, top, right_ - left, height, std::nullopt, pen(palette::kFrame)});
    if (!drawing_) {
      return;
    }
    const Scale x{0, static_cast<double>(picture_.columns()), left, right_};
    for (std::size_t a = 0; a < kAxisCount; ++a) {
      add(PathShape{runsOf(picture_.series(sensor, static_cast<Axis>(a), measure), x, y),
                    pen(palette::kAxes[a]), std::string(style.roles[a]), number});
    }
  }

  // A grid line at every tick; a label at both ends and at the ticks between that leave room
  // for it.
  void valueScale(const ValueAxis& axis, const Scale& y) {
    const double room = font_ * kLabelSpacing;
    const double highest = y.at(axis.ticks.back());
    double labelled = INFINITY;
    for (std::size_t i = 0; i < axis.ticks.size(); ++i) {
      const double at = y.at(axis.ticks[i]);
      line({layout_.left, at}, {right_, at}, pen(palette::kGrid));
      const bool end = i == 0 || i + 1 == axis.ticks.size();
      if (end || (labelled - at >= room && at - highest >= room)) {
        text({layout_.left - font_ / 2, at + font_ / 3}, tickLabel(axis.ticks[i]), Anchor::End);
        labelled = at;
      }
    }
  }

  // One mark per kind of event and pixel: an hour's sync changes would otherwise draw the same
  // line thousands of times.
  void eventMarks(const Scale& time, double top, double bottom) {
    if (!(picture_.duration() > 0)) {
      return;
    }
    std::vector<std::pair<long, EventKind>> drawn;
    for (const Event& event : picture_.events()) {
      if (!(event.time >= 0 && event.time <= picture_.duration())) {
        continue;
      }
      const double x = time.at(event.time);
      const std::pair<long, EventKind> mark{std::lround(x), event.kind};
      if (std::find(drawn.begin(), drawn.end(), mark) != drawn.end()) {
        continue;
      }
      drawn.push_back(mark);
      const EventStyle& style = styleOf(event.kind);
      line({x, top}, {x, bottom}, pen(style.colour, kThinLine, style.dash));
    }
  }

  const TrajectoryPicture& picture_;
  const PictureLayout& layout_;
  const double font_;
  const double right_;
  // Whether each sensor has a direction panel.
  const bool direction_;
  bool drawing_ = true;
  Scene scene_;
};

}  // namespace

PictureLayout documentLayout() {
  return {.width = 1010,
          .height = 0,
          .panelHeight = 150,
          .fontSize = 12,
          .left = 80,
          .right = 30,
          .lineWidth = 1,
          .timeOnEveryPanel = true,
          .orientation = false};
}

PictureLayout previewLayout(double width, double height, double scale) {
  constexpr double kFont = 10;
  return {.width = width,
          .height = height,
          .panelHeight = kReadablePanel * kFont * scale,
          .fontSize = kFont * scale,
          .left = 44 * scale,
          .right = 8 * scale,
          .lineWidth = scale,
          .timeOnEveryPanel = false,
          .orientation = true};
}

PictureLayout scrollingLayout(const TrajectoryPicture& picture, double width, double height,
                              double scrollBar, double scale) {
  const PictureLayout whole = previewLayout(width, height, scale);
  if (pictureHeight(picture, whole) <= height) {
    return whole;
  }
  return previewLayout(width - scrollBar, height, scale);
}

std::size_t plotColumns(const PictureLayout& layout) {
  return static_cast<std::size_t>(
      std::max(1.0, std::floor(layout.width - layout.left - layout.right)));
}

Scene drawPicture(const TrajectoryPicture& picture, const PictureLayout& layout) {
  return Painter(picture, layout).paint();
}

double pictureHeight(const TrajectoryPicture& picture, const PictureLayout& layout) {
  return Painter(picture, layout).height();
}

}  // namespace vantrel
