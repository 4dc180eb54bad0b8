#include "picture/picture_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "base/counted.h"

namespace vantrel {

namespace {

constexpr std::string_view kAxisNames[kAxisCount] = {"x", "y", "z"};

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

// Room left above and below a panel's values, as a share of their range.
constexpr double kMargin = 0.05;
// Pixels between ticks, roughly.
// Font sizes between ticks, roughly: room for a label and a gap.
constexpr double kTimeTickSpacing = 12;
constexpr double kValueTickSpacing = 2.5;
constexpr int kMostTicks = 12;
constexpr double kSmallestPanel = 24;
// Room between a panel's lowest labels and the next panel's label.
constexpr double kPanelGap = 0.9;

constexpr Pen kGridPen{palette::kGrid};
constexpr Pen kFramePen{palette::kFrame};

struct EventStyle {
  std::string_view name;
  Pen pen;
};

constexpr EventStyle kEventStyles[] = {
    {"press", {palette::kEvent, 1, Dash::Solid}},
    {"release", {palette::kEvent, 1, Dash::Dashed}},
    {"sync", {palette::kSync, 1, Dash::Dotted}},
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

// Round values from low to high, about `target` of them, 1, 2 or 5 times a power of ten apart.
std::vector<double> niceTicks(double low, double high, double target) {
  const double span = high - low;
  if (!(span > 0) || !std::isfinite(span)) {
    return {};
  }
  const double rough = span / std::max(target, 1.0);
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

// The range a panel shows: all its values, with some room above and below.
std::pair<double, double> valueRange(const TrajectoryPicture& picture, std::size_t sensor) {
  double low = INFINITY;
  double high = -INFINITY;
  for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
    for (const TrajectoryPicture::Column& c : picture.series(sensor, static_cast<Axis>(axis))) {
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

// Lays the shapes out from top to bottom.
class Painter {
 public:
  Painter(const TrajectoryPicture& picture, const PictureLayout& layout)
      : picture_(picture),
        layout_(layout),
        font_(layout.fontSize),
        right_(layout.width - layout.right) {}

  // The panels drawn: every sensor's, or as many as fit a layout of fixed height.
  std::size_t panels() {
    const std::size_t sensors = picture_.sensors().size();
    return layout_.height > 0 ? std::min(sensors, panelsThatFit(roomForPanels())) : sensors;
  }

  Scene paint() {
    const std::size_t panels = this->panels();
    const double panelHeight =
        layout_.height > 0 ? sharedPanelHeight(roomForPanels(), panels) : layout_.panelHeight;
    scene_.width = layout_.width;
    scene_.shapes.emplace_back(
        RectShape{0, 0, layout_.width, layout_.height, palette::kBackground, std::nullopt});
    double top = header(true, panels);
    for (std::size_t sensor = 0; sensor < panels; ++sensor) {
      const bool timeLabels = layout_.timeOnEveryPanel || sensor + 1 == panels;
      top += labelRoom();
      panel(sensor, top, panelHeight, timeLabels);
      top += panelHeight + roomBelow(timeLabels);
    }
    scene_.height = layout_.height > 0 ? layout_.height : top;
    std::get<RectShape>(scene_.shapes.front()).height = scene_.height;
    return std::move(scene_);
  }

 private:
  // Measured with the longest title, which says that only some sensors are drawn.
  double roomForPanels() { return layout_.height - header(false, 0); }

  // Room above a panel for its label, and below it for its time labels.
  double labelRoom() const { return font_ * kLineHeight; }
  double roomBelow(bool timeLabels) const {
    return font_ * ((timeLabels ? kTimeCaptionDrop : 0) + kPanelGap);
  }

  // Each panel takes its label, its plot and the room below; the lowest has time labels.
  double spentBeside(std::size_t panels) const {
    return static_cast<double>(panels) * labelRoom() +
           static_cast<double>(panels - 1) * roomBelow(layout_.timeOnEveryPanel) + roomBelow(true);
  }

  std::size_t panelsThatFit(double room) const {
    const double each = labelRoom() + kSmallestPanel + roomBelow(layout_.timeOnEveryPanel);
    const double fit = (room - roomBelow(true) + roomBelow(layout_.timeOnEveryPanel)) / each;
    return static_cast<std::size_t>(std::max(1.0, std::floor(fit)));
  }

  double sharedPanelHeight(double room, std::size_t panels) const {
    if (panels == 0) {
      return kSmallestPanel;
    }
    return std::max(kSmallestPanel, (room - spentBeside(panels)) / static_cast<double>(panels));
  }

  std::string titleText(std::size_t panels) const {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g Hz", static_cast<double>(picture_.frameRate()));
    const std::size_t sensors = picture_.sensorsInRecording();
    std::string title = picture_.title() + ": " +
                        counted(static_cast<std::int64_t>(sensors), "sensor") + ", " +
                        counted(picture_.frames(), "frame") + " at " + rate;
    if (panels < sensors) {
      title += ", the first " + std::to_string(panels) + " drawn";
    }
    return title;
  }

  void text(Point at, std::string words, Anchor anchor = Anchor::Start,
            Colour colour = palette::kText, double size = 0) {
    if (drawing_) {
      scene_.shapes.emplace_back(
          TextShape{at, std::move(words), anchor, size > 0 ? size : font_, colour});
    }
  }

  void line(Point from, Point to, Pen pen) {
    if (drawing_) {
      scene_.shapes.emplace_back(LineShape{from, to, pen});
    }
  }

  // The title, the warnings and the events' legend; returns where they end. Draws them only
  // when `draw` is set, so that the same steps measure the room they take.
  double header(bool draw, std::size_t panels) {
    drawing_ = draw;
    const double left = layout_.left;
    const double titleSize = font_ * kTitleScale;
    double y = 0;
    for (std::string& words : wrapped(titleText(panels), charactersAcross(titleSize))) {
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
    drawing_ = true;
    return y + font_ * kPanelGap;
  }

  // About how many characters of the size fit across the plots.
  std::size_t charactersAcross(double size) const {
    return static_cast<std::size_t>(
        std::max(10.0, (layout_.width - layout_.left - layout_.right) / (kCharacterWidth * size)));
  }

  // The kinds of event that the recording has.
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
      line({at, baseline - font_ / 3}, {at + font_ * kLegendLine, baseline - font_ / 3}, style.pen);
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
           {palette::kAxes[axis], 2, Dash::Solid});
      text({at + font_ * (kLegendLine + 0.5), baseline}, std::string(kAxisNames[axis]));
    }
  }

  void panel(std::size_t sensor, double top, double height, bool timeLabels) {
    const double left = layout_.left;
    const double bottom = top + height;
    const auto [low, high] = valueRange(picture_, sensor);
    const Scale y{low, high, bottom, top};
    const Scale time{0, picture_.duration(), left, right_};
    const std::uint32_t number = picture_.sensors()[sensor];
    text({left, top - font_ * kLabelRise},
         "sensor " + std::to_string(number) + ", origin (" + picture_.distanceUnit() + ")");
    axisLegend(top - font_ * kLabelRise);
    for (const double tick : niceTicks(low, high, height / (font_ * kValueTickSpacing))) {
      line({left, y.at(tick)}, {right_, y.at(tick)}, kGridPen);
      text({left - font_ / 2, y.at(tick) + font_ / 3}, tickLabel(tick), Anchor::End);
    }
    for (const double tick :
         niceTicks(time.low, time.high, (right_ - left) / (font_ * kTimeTickSpacing))) {
      line({time.at(tick), top}, {time.at(tick), bottom}, kGridPen);
      if (timeLabels) {
        text({time.at(tick), bottom + font_ * kTimeLabelDrop}, tickLabel(tick), Anchor::Middle);
      }
    }
    if (timeLabels) {
      text({right_, bottom + font_ * kTimeCaptionDrop}, "time (s)", Anchor::End);
    }
    eventMarks(time, top, bottom);
    scene_.shapes.emplace_back(
        RectShape{left, top, right_ - left, height, std::nullopt, kFramePen});
    const Scale x{0, static_cast<double>(picture_.columns()), left, right_};
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
      scene_.shapes.emplace_back(
          PathShape{runsOf(picture_.series(sensor, static_cast<Axis>(axis)), x, y),
                    {palette::kAxes[axis], 1, Dash::Solid},
                    std::string(kAxisNames[axis]),
                    number});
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
      line({x, top}, {x, bottom}, styleOf(event.kind).pen);
    }
  }

  const TrajectoryPicture& picture_;
  const PictureLayout& layout_;
  const double font_;
  const double right_;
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
          .timeOnEveryPanel = true};
}

PictureLayout previewLayout(double width, double height) {
  return {.width = width,
          .height = height,
          .panelHeight = 0,
          .fontSize = 10,
          .left = 44,
          .right = 8,
          .timeOnEveryPanel = false};
}

std::size_t plotColumns(const PictureLayout& layout) {
  return static_cast<std::size_t>(
      std::max(1.0, std::floor(layout.width - layout.left - layout.right)));
}

Scene drawPicture(const TrajectoryPicture& picture, const PictureLayout& layout) {
  return Painter(picture, layout).paint();
}

std::size_t panelsThatFit(const TrajectoryPicture& picture, const PictureLayout& layout) {
  return Painter(picture, layout).panels();
}

}  // namespace vantrel
