// The trajectory picture's layout: event marks, warnings, every sensor in a preview that scrolls,
// value scales and the direction of each sensor's x axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "app/convert/trajectory_plot.h"
#include "picture/picture_layout.h"
#include "picture/svg.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::Analysing;
using test::at;
using test::given;
using test::turningSensors;
using test::withAngles;

// Two sensors over 100 frames at 100 Hz; sensor 1's stylus is down in frames 20 to 39, and
// the sync input is high from frame 60 on.
Analysing withEvents() {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_STYLUS, ODATA_EXTSYNC};
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame < 100; ++frame) {
    for (std::uint32_t sensor = 1; sensor <= 2; ++sensor) {
      Sample sample = at(sensor, static_cast<float>(frame) / 10, 5, 20);
      sample.stylus = sensor == 1 && frame >= 20 && frame < 40 ? 1 : 0;
      sample.sync = frame >= 60 ? 1 : 0;
      writer.record(sample);
    }
  }
  return Analysing(writer, given(kOrvanta, items));
}

TrajectoryPicture pictureOf(const Analysing& analysing, std::size_t columns) {
  TrajectoryPicture picture(analysing.analysis(), "rec.tmot", columns);
  EXPECT_TRUE(drawFrames(picture, analysing.stream, analysing.analysis()));
  return picture;
}

std::vector<LineShape> linesIn(const Scene& scene, const Pen& pen) {
  std::vector<LineShape> lines;
  for (const Shape& shape : scene.shapes) {
    if (const auto* line = std::get_if<LineShape>(&shape);
        line != nullptr && line->pen.colour == pen.colour && line->pen.dash == pen.dash &&
        line->from.x == line->to.x) {
      lines.push_back(*line);
    }
  }
  return lines;
}

bool hasText(const Scene& scene, std::string_view text) {
  return std::ranges::any_of(scene.shapes, [&](const Shape& shape) {
    const auto* shown = std::get_if<TextShape>(&shape);
    return shown != nullptr && shown->text == text;
  });
}

// Each press, release and sync change is marked across every sensor's panel at its time, in a
// look of its own, and the legend says which is which.
TEST(Picture, EventsAreMarkedAtTheirTimesOnEveryPanel) {
  const Analysing analysing = withEvents();
  ASSERT_TRUE(analysing.done());
  const TrajectoryPicture picture = pictureOf(analysing, 900);
  const PictureLayout layout = documentLayout();
  const Scene scene = drawPicture(picture, layout);
  const double left = layout.left;
  const double width = layout.width - layout.left - layout.right;
  const struct {
    Pen pen;
    double seconds;
  } marks[] = {
      {{palette::kEvent, 1, Dash::Solid}, 0.2},
      {{palette::kEvent, 1, Dash::Dashed}, 0.4},
      {{palette::kSync, 1, Dash::Dotted}, 0.6},
  };
  for (const auto& mark : marks) {
    SCOPED_TRACE(mark.seconds);
    std::vector<LineShape> lines = linesIn(scene, mark.pen);
    // The legend's sample is no mark: it lies across, not along, the time axis.
    ASSERT_EQ(lines.size(), 2u);
    for (const LineShape& line : lines) {
      EXPECT_NEAR(line.from.x, left + mark.seconds / picture.duration() * width, 0.01);
    }
  }
  EXPECT_TRUE(hasText(scene, "events:"));
  // Without events, no legend for them.
  const Analysing plain(RecordingWriter(kOrvanta, {ODATA_POS}).record(at(1, 1)).record(at(1, 2)),
                        given(kOrvanta, {ODATA_POS}));
  ASSERT_TRUE(plain.done());
  EXPECT_FALSE(hasText(drawPicture(pictureOf(plain, 900), layout), "events:"));
}

TEST(Picture, TheWarningsStandUnderTheTitleAndTheSvgMarksEvents) {
  const Analysing analysing = withEvents();
  ASSERT_TRUE(analysing.done());
  Analysis analysis = analysing.analysis();
  analysis.warnings = {"orientation values are not unit quaternions: check the items"};
  TrajectoryPlot plot(analysis, "rec.tmot");
  FrameSource(analysing.stream, analysis).walk([&](const SensorFrame& f) { plot.add(f); });
  const std::string svg = plot.svg();
  EXPECT_NE(svg.find("Warning: orientation values are not unit quaternions: check the items"),
            std::string::npos);
  EXPECT_NE(svg.find("stroke=\"#cc79a7\" stroke-dasharray=\"6 3\""), std::string::npos);
  EXPECT_NE(svg.find("stroke=\"#000000\" stroke-dasharray=\"2 2\""), std::string::npos);
}

// `sensors` sensors over 50 frames, each on a path of its own and turning about z.
std::vector<RectShape> panelsIn(const Scene& scene) {
  std::vector<RectShape> panels;
  for (const Shape& shape : scene.shapes) {
    if (const auto* rect = std::get_if<RectShape>(&shape); rect != nullptr && rect->outline) {
      panels.push_back(*rect);
    }
  }
  return panels;
}

// However many sensors, every one gets its panels, none smaller than the layout's readable
// height; a picture whose panels do not fit its area is taller than it, for the preview to
// scroll, and only then narrower, beside the scroll bar.
TEST(Picture, ThePreviewDrawsEverySensorAndScrollsWhenTheyDoNotFit) {
  constexpr double kWidth = 375, kHeight = 306, kScrollBar = 17;
  for (const std::uint32_t sensors : {1u, 2u, 4u, 16u}) {
    SCOPED_TRACE(sensors);
    const Analysing analysing = turningSensors(sensors);
    ASSERT_TRUE(analysing.done());
    Analysis analysis = analysing.analysis();
    analysis.warnings = {
        "a warning long enough to need two lines in a preview this narrow, "
        "which it gets"};
    TrajectoryPicture picture(analysis, "rec.tmot", plotColumns(previewLayout(kWidth, kHeight)));
    ASSERT_TRUE(drawFrames(picture, analysing.stream, analysis));
    const PictureLayout layout = scrollingLayout(picture, kWidth, kHeight, kScrollBar);
    const Scene scene = drawPicture(picture, layout);
    EXPECT_EQ(scene.height, pictureHeight(picture, layout));
    const bool scrolls = scene.height > kHeight;
    EXPECT_EQ(scrolls, sensors > 2);
    EXPECT_EQ(layout.width, scrolls ? kWidth - kScrollBar : kWidth);
    EXPECT_EQ(scene.width, layout.width);
    if (!scrolls) {
      EXPECT_EQ(scene.height, kHeight);
    }
    for (const Shape& shape : scene.shapes) {
      if (const auto* text = std::get_if<TextShape>(&shape)) {
        EXPECT_GT(text->at.y, text->size * 0.8) << text->text;
        EXPECT_LE(text->at.y, scene.height) << text->text;
      }
    }
    // An origin panel and a direction panel half as tall for each sensor, in order.
    const std::vector<RectShape> panels = panelsIn(scene);
    ASSERT_EQ(panels.size(), 2 * sensors);
    for (std::size_t panel = 0; panel < panels.size(); ++panel) {
      const double least = layout.panelHeight * (panel % 2 == 0 ? 1 : 0.5);
      EXPECT_GE(panels[panel].height, least - 1e-9) << panel;
      EXPECT_LE(panels[panel].y + panels[panel].height, scene.height) << panel;
      if (panel > 0) {
        EXPECT_GT(panels[panel].y, panels[panel - 1].y + panels[panel - 1].height);
      }
    }
    for (std::uint32_t s = 1; s <= sensors; ++s) {
      EXPECT_TRUE(hasText(scene, "sensor " + std::to_string(s) + ", origin (in)"));
      EXPECT_TRUE(hasText(scene, "sensor " + std::to_string(s) + ", x axis direction"));
    }
    EXPECT_TRUE(hasText(scene, "rec.tmot: " + std::to_string(sensors) + " sensor" +
                                   (sensors == 1 ? "" : "s") + ", 50 frames at 100 Hz"));
  }
}

// The numbers on a panel's value axis, from its top down, with where they stand.
std::vector<std::pair<double, double>> valueLabels(const Scene& scene, const RectShape& panel) {
  std::vector<std::pair<double, double>> labels;
  for (const Shape& shape : scene.shapes) {
    const auto* text = std::get_if<TextShape>(&shape);
    if (text != nullptr && text->anchor == Anchor::End && text->at.x < panel.x &&
        text->at.y >= panel.y && text->at.y <= panel.y + panel.height + text->size) {
      labels.emplace_back(std::stod(text->text), text->at.y);
    }
  }
  std::ranges::sort(labels, {}, &std::pair<double, double>::second);
  return labels;
}

// Whatever the values, a panel's value axis is labelled from a round value at or below the
// lowest to one at or above the highest, in equal round steps; never a lone "0".
TEST(Picture, EveryPanelHasAValueScaleAroundItsValues) {
  const struct {
    float low, high;
  } cases[] = {{0, 10},        {3.2f, 97.8f}, {-0.004f, 0.003f}, {5, 5},
               {-1200, -1100}, {0, 0},        {12000, 12345}};
  for (const auto& values : cases) {
    SCOPED_TRACE(std::to_string(values.low) + " to " + std::to_string(values.high));
    RecordingWriter writer(kOrvanta, {ODATA_POS});
    for (int frame = 0; frame <= 10; ++frame) {
      writer.record(at(1, values.low + (values.high - values.low) * static_cast<float>(frame) / 10,
                       values.low, values.high));
    }
    const Analysing analysing(writer, given(kOrvanta, {ODATA_POS}));
    ASSERT_TRUE(analysing.done());
    for (const PictureLayout& layout : {previewLayout(375, 306), documentLayout()}) {
      const Scene scene = drawPicture(pictureOf(analysing, plotColumns(layout)), layout);
      const std::vector<RectShape> panels = panelsIn(scene);
      ASSERT_EQ(panels.size(), 1u);
      const std::vector<std::pair<double, double>> labels = valueLabels(scene, panels[0]);
      ASSERT_GE(labels.size(), 3u);
      EXPECT_GE(labels.front().first, values.high);
      EXPECT_LE(labels.back().first, values.low);
      // The ends of the axis are the ends of the panel, and every label stands at its value.
      const double pixelsPerUnit = panels[0].height / (labels.front().first - labels.back().first);
      EXPECT_NEAR(labels.front().second - panels[0].y,
                  labels.back().second - (panels[0].y + panels[0].height), 1e-9);
      // Labels a round step apart, or a whole number of them where there is no room for each.
      double step = INFINITY;
      for (std::size_t i = 1; i < labels.size(); ++i) {
        step = std::min(step, labels[i - 1].first - labels[i].first);
        EXPECT_NEAR(labels[i].second - labels[i - 1].second,
                    (labels[i - 1].first - labels[i].first) * pixelsPerUnit, 1e-6);
        EXPECT_GE(labels[i].second - labels[i - 1].second, layout.fontSize);
      }
      ASSERT_GT(step, 0);
      for (const auto& [value, y] : labels) {
        EXPECT_NEAR(value / step, std::round(value / step), 1e-6) << value;
      }
      const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
      EXPECT_TRUE(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 ||
                  std::abs(mantissa - 5) < 1e-6)
          << step;
    }
  }
}

// The preview's direction of the x axis: drawn from the rotations of the frames it takes, as the
// C3D file's walk works them out, and within -1..1. Euler angles in degrees read as radians turn
// the sensor 57 times as far: the panel swings between -1 and 1 where the right reading draws a
// smooth quarter turn.
TEST(Picture, TheDirectionPanelShowsAWrongAngleUnit) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_ORI};
  RecordingWriter writer(kOrvanta, items);
  // Long enough that the preview takes the direction of every few frames alone.
  constexpr int kFrames = 20000;
  for (int frame = 0; frame < kFrames; ++frame) {
    writer.record(withAngles(at(1, 30, 20, 10), 90.0f * static_cast<float>(frame) / kFrames, 0, 0));
  }
  for (const bool degrees : {true, false}) {
    SCOPED_TRACE(degrees);
    const Analysing analysing(writer, given(kOrvanta, items, 100, degrees));
    ASSERT_TRUE(analysing.done());
    const TrajectoryPicture drawn = pictureOf(analysing, 100);
    ASSERT_TRUE(drawn.hasOrientation());
    EXPECT_GT(drawn.directionEvery(), 1);
    TrajectoryPicture walked(analysing.analysis(), "rec.tmot", 100);
    ASSERT_TRUE(
        FrameSource(analysing.stream, analysing.analysis()).walk([&](const SensorFrame& frame) {
          walked.add(frame);
        }));
    float lowest = 1, highest = -1, widest = 0;
    int turns = 0;
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
      const auto series = drawn.series(0, static_cast<Axis>(axis), Measure::Direction);
      const auto same = walked.series(0, static_cast<Axis>(axis), Measure::Direction);
      ASSERT_EQ(series.size(), 100u);
      for (std::size_t column = 0; column < series.size(); ++column) {
        ASSERT_TRUE(series[column].used);
        EXPECT_EQ(series[column].lowest, same[column].lowest);
        EXPECT_EQ(series[column].highest, same[column].highest);
        EXPECT_GE(series[column].lowest, -1.0001f);
        EXPECT_LE(series[column].highest, 1.0001f);
        if (axis == 0) {
          lowest = std::min(lowest, series[column].lowest);
          highest = std::max(highest, series[column].highest);
          widest = std::max(widest, series[column].highest - series[column].lowest);
          turns += column > 0 && (series[column].last < 0) != (series[column - 1].last < 0);
        }
      }
    }
    if (degrees) {
      // A quarter turn: x runs from 1 down to 0, a little in each column.
      EXPECT_GT(highest, 0.99f);
      EXPECT_GT(lowest, -0.01f);
      EXPECT_LT(widest, 0.05f);
      EXPECT_EQ(turns, 0);
    } else {
      // 90 radians: over fourteen turns, each crossing 0 twice.
      EXPECT_LT(lowest, -0.9f);
      EXPECT_GT(highest, 0.9f);
      EXPECT_GE(turns, 28);
    }
    const Scene scene = drawPicture(drawn, previewLayout(375, 306));
    EXPECT_TRUE(hasText(scene, "sensor 1, x axis direction"));
    for (const std::string_view label : {"-1", "0", "1"}) {
      EXPECT_TRUE(hasText(scene, label)) << label;
    }
  }
  // Positions alone: no direction to draw, and the walk is spared the rotations.
  const Analysing plain(RecordingWriter(kOrvanta, {ODATA_POS}).record(at(1, 1)).record(at(1, 2)),
                        given(kOrvanta, {ODATA_POS}));
  ASSERT_TRUE(plain.done());
  const TrajectoryPicture picture = pictureOf(plain, 100);
  EXPECT_FALSE(picture.hasOrientation());
  EXPECT_EQ(panelsIn(drawPicture(picture, previewLayout(375, 306))).size(), 1u);
}

// On a screen of twice the usual density the preview is the same picture, twice as large.
TEST(Picture, APreviewAtTwiceTheDensityIsTwiceAsLarge) {
  const Analysing analysing = withEvents();
  ASSERT_TRUE(analysing.done());
  const TrajectoryPicture picture = pictureOf(analysing, 300);
  const Scene single = drawPicture(picture, previewLayout(375, 306));
  const Scene twice = drawPicture(picture, previewLayout(750, 612, 2));
  ASSERT_EQ(twice.shapes.size(), single.shapes.size());
  EXPECT_EQ(twice.height, 2 * single.height);
  EXPECT_EQ(twice.lineWidth, 2 * single.lineWidth);
  for (std::size_t i = 0; i < single.shapes.size(); ++i) {
    if (const auto* text = std::get_if<TextShape>(&single.shapes[i])) {
      const auto& doubled = std::get<TextShape>(twice.shapes[i]);
      EXPECT_EQ(doubled.text, text->text);
      EXPECT_NEAR(doubled.size, 2 * text->size, 1e-9);
      EXPECT_NEAR(doubled.at.x, 2 * text->at.x, 1e-9);
      EXPECT_NEAR(doubled.at.y, 2 * text->at.y, 1e-9);
    }
    if (const auto* line = std::get_if<LineShape>(&single.shapes[i])) {
      EXPECT_EQ(std::get<LineShape>(twice.shapes[i]).pen.width, 2 * line->pen.width);
    }
  }
}

}  // namespace
}  // namespace vantrel
