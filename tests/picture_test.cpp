// The trajectory picture's layout: event marks, warnings, and a preview that fits its area.
#include <gtest/gtest.h>

#include <algorithm>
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

// However many sensors, the preview keeps inside its area, and says when it drew only some.
TEST(Picture, ThePreviewFitsItsAreaWithAnyNumberOfSensors) {
  for (const std::uint32_t sensors : {1u, 2u, 4u, 16u}) {
    SCOPED_TRACE(sensors);
    RecordingWriter writer(kOrvanta, {ODATA_POS});
    for (int frame = 0; frame < 50; ++frame) {
      for (std::uint32_t s = 1; s <= sensors; ++s) {
        writer.record(at(s, static_cast<float>(frame), static_cast<float>(s), 0));
      }
    }
    const Analysing analysing(writer, given(kOrvanta, {ODATA_POS}));
    ASSERT_TRUE(analysing.done());
    Analysis analysis = analysing.analysis();
    analysis.warnings = {
        "a warning long enough to need two lines in a preview this narrow, "
        "which it gets"};
    const PictureLayout layout = previewLayout(375, 306);
    TrajectoryPicture picture(analysis, "rec.tmot", plotColumns(layout));
    ASSERT_TRUE(drawFrames(picture, analysing.stream, analysis));
    const Scene scene = drawPicture(picture, layout);
    EXPECT_EQ(scene.height, 306);
    std::size_t panels = 0;
    for (const Shape& shape : scene.shapes) {
      if (const auto* text = std::get_if<TextShape>(&shape)) {
        EXPECT_GT(text->at.y, text->size * 0.8) << text->text;
        EXPECT_LE(text->at.y, scene.height) << text->text;
      }
      if (const auto* rect = std::get_if<RectShape>(&shape); rect != nullptr && rect->outline) {
        ++panels;
        EXPECT_GE(rect->height, 24);
        EXPECT_LE(rect->y + rect->height, scene.height);
      }
    }
    EXPECT_GE(panels, std::min<std::size_t>(sensors, 4));
    // A picture that keeps only the sensors that fit draws the same, from fewer samples.
    TrajectoryPicture kept(analysis, "rec.tmot", plotColumns(layout));
    kept.keepSensors(panelsThatFit(kept, layout));
    EXPECT_EQ(kept.sensors().size(), panels);
    ASSERT_TRUE(drawFrames(kept, analysing.stream, analysis));
    EXPECT_EQ(svgOf(drawPicture(kept, layout)), svgOf(scene));
    const bool allDrawn = panels == sensors;
    EXPECT_EQ(hasText(scene, "rec.tmot: " + std::to_string(sensors) + " sensor" +
                                 (sensors == 1 ? "" : "s") + ", 50 frames at 100 Hz"),
              allDrawn);
  }
}

}  // namespace
}  // namespace vantrel
