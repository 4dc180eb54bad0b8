// The trajectory picture, drawn from the bytes of a built file.
#include "app/convert/trajectory_plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <regex>
#include <set>

#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::Analysing;
using test::at;
using test::given;

const std::vector<OutputItemCode> kPosOri = {ODATA_POS, ODATA_ORI};

// Whether the text is well-formed XML as far as the picture uses it: one root element, tags
// that close in order, quoted attributes, and '&' only in the four escapes it writes.
bool wellFormed(std::string_view xml) {
  static const std::regex kDeclaration(R"(^<\?xml [^?<>]*\?>\n)");
  static const std::regex kTag(R"(^<(/?)([a-z]+)((?: [a-z0-9-]+="[^"<]*")*)(/?)>)");
  static const std::regex kText(R"(^(?:[^<&]|&(?:amp|lt|gt|quot);)+)");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(xml.begin(), xml.end(), match, kDeclaration)) {
    return false;
  }
  xml.remove_prefix(static_cast<std::size_t>(match.length()));
  std::vector<std::string> open;
  int roots = 0;
  while (!xml.empty()) {
    if (std::regex_search(xml.begin(), xml.end(), match, kText)) {
      if (open.empty() &&
          xml.substr(0, static_cast<std::size_t>(match.length())).find_first_not_of(" \n") !=
              std::string_view::npos) {
        return false;
      }
    } else if (std::regex_search(xml.begin(), xml.end(), match, kTag)) {
      const bool closing = match[1].length() > 0, empty = match[4].length() > 0;
      if (closing ? open.empty() || open.back() != match[2].str() : open.empty() && roots++ > 0) {
        return false;
      }
      if (closing) {
        open.pop_back();
      } else if (!empty) {
        open.push_back(match[2].str());
      }
    } else {
      return false;
    }
    xml.remove_prefix(static_cast<std::size_t>(match.length()));
  }
  return open.empty() && roots == 1;
}

struct PathPoint {
  bool moveTo;
  double x, y;
};

// The points of the line of one coordinate of one sensor; nothing when there is no such line.
std::vector<PathPoint> lineOf(const std::string& svg, std::string_view axis, int sensor) {
  const std::regex line("<path class=\"" + std::string(axis) + "\" data-sensor=\"" +
                        std::to_string(sensor) + "\"[^>]* d=\"([^\"]*)\"");
  std::smatch match;
  std::vector<PathPoint> points;
  if (!std::regex_search(svg, match, line)) {
    return points;
  }
  static const std::regex kPoint(R"(([ML])(-?[0-9.]+),(-?[0-9.]+))");
  const std::string d = match[1];
  for (std::sregex_iterator it(d.begin(), d.end(), kPoint), end; it != end; ++it) {
    points.push_back({(*it)[1] == "M", std::stod((*it)[2]), std::stod((*it)[3])});
  }
  return points;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

// Walks the recording's frames and hands them to a plot.
std::string plotOf(const Analysing& analysing, std::string_view name = "rec.tmot") {
  TrajectoryPlot plot(analysing.analysis(), name);
  EXPECT_TRUE(
      FrameSource(analysing.stream, analysing.analysis()).walk([&](const SensorFrame& frame) {
        plot.add(frame);
      }));
  return plot.svg();
}

// Three sensors moving along x over ten frames; sensor 2 is missing from frames 3 to 6, and
// sensor 1's position is no number in frame 8.
RecordingWriter threeSensors() {
  RecordingWriter writer(kOrvanta, kPosOri);
  for (int frame = 0; frame < 10; ++frame) {
    for (int sensor = 1; sensor <= 3; ++sensor) {
      const float x = frame == 8 && sensor == 1 ? std::numeric_limits<float>::quiet_NaN()
                                                : static_cast<float>(frame * frame + sensor);
      if (sensor != 2 || frame < 3 || frame > 6) {
        writer.record(
            at(static_cast<std::uint32_t>(sensor), x, 2.0f * static_cast<float>(sensor), -1));
      }
    }
  }
  return writer;
}

TEST(TrajectoryPlot, OneLinePerSensorAndCoordinate) {
  const Analysing analysing(threeSensors(), given(kOrvanta, kPosOri));
  ASSERT_TRUE(analysing.done());
  const std::string svg = plotOf(analysing);
  EXPECT_TRUE(wellFormed(svg)) << svg;
  EXPECT_EQ(count(svg, "<path "), 9u);
  for (int sensor = 1; sensor <= 3; ++sensor) {
    EXPECT_EQ(count(svg, "sensor " + std::to_string(sensor) + ", origin (in)"), 1u);
    for (std::string_view axis : {"x", "y", "z"}) {
      EXPECT_EQ(count(svg, "<path class=\"" + std::string(axis) + "\" data-sensor=\"" +
                               std::to_string(sensor) + "\""),
                1u);
      EXPECT_EQ(lineOf(svg, axis, sensor).size(), sensor == 1 && axis == "x" ? 9u : 10u);
    }
    // y and z stand still: one height all along.
    std::set<double> heights;
    for (const PathPoint& point : lineOf(svg, "y", sensor)) {
      heights.insert(point.y);
    }
    EXPECT_EQ(heights.size(), 1u);
  }
}

TEST(TrajectoryPlot, HeldSamplesAreFlatAndValuesThatAreNoNumberLeaveAGap) {
  const Analysing analysing(threeSensors(), given(kOrvanta, kPosOri));
  ASSERT_TRUE(analysing.done());
  const std::string svg = plotOf(analysing);
  const std::vector<PathPoint> held = lineOf(svg, "x", 2);
  ASSERT_EQ(held.size(), 10u);
  for (std::size_t frame = 1; frame < held.size(); ++frame) {
    EXPECT_GT(held[frame].x, held[frame - 1].x);
    // Frames 3 to 6 hold frame 2's sample.
    const bool holding = frame >= 3 && frame <= 6;
    EXPECT_EQ(held[frame].y == held[frame - 1].y, holding) << frame;
  }
  const std::vector<PathPoint> gap = lineOf(svg, "x", 1);
  ASSERT_EQ(gap.size(), 9u);
  for (std::size_t i = 0; i < gap.size(); ++i) {
    EXPECT_EQ(gap[i].moveTo, i == 0 || i == 8) << i;
  }
}

TEST(TrajectoryPlot, TimeRunsInSecondsAtTheFramesRate) {
  for (const float rate : {100.0f, 2.0f}) {
    const Analysing analysing(threeSensors(), given(kOrvanta, kPosOri, rate));
    ASSERT_TRUE(analysing.done());
    const std::string svg = plotOf(analysing);
    const std::regex timeTick(R"(text-anchor="middle">([^<]*)</text>)");
    double last = 0;
    for (std::sregex_iterator it(svg.begin(), svg.end(), timeTick), end; it != end; ++it) {
      last = std::max(last, std::stod((*it)[1]));
    }
    // Ten frames last 0.1 s at 100 Hz and 5 s at 2 Hz.
    EXPECT_DOUBLE_EQ(last, 10 / static_cast<double>(rate));
    EXPECT_NE(svg.find("rec.tmot: 3 sensors, 10 frames at " + std::to_string(int(rate)) + " Hz"),
              std::string::npos);
  }
}

// An hour is drawn as one stretch per column: each stretch shows its extremes, so a one-frame
// spike stays where it was.
TEST(TrajectoryPlot, LongRecordingsKeepTheirSpikesInFewPoints) {
  constexpr int kFrames = 20000;
  constexpr int kSpike = 12345;
  RecordingWriter writer(kOrvanta, {ODATA_POS});
  for (int frame = 0; frame < kFrames; ++frame) {
    writer.record(at(1, frame == kSpike ? 500.0f : 0.0f));
  }
  const Analysing analysing(writer, given(kOrvanta, {ODATA_POS}));
  ASSERT_TRUE(analysing.done());
  const std::string svg = plotOf(analysing);
  const std::vector<PathPoint> line = lineOf(svg, "x", 1);
  ASSERT_GE(line.size(), TrajectoryPlot::kColumns);
  EXPECT_LE(line.size(), 4 * TrajectoryPlot::kColumns);
  const auto highest = std::min_element(line.begin(), line.end(),
                                        [](const auto& a, const auto& b) { return a.y < b.y; });
  const double columnWidth =
      (line.back().x - line.front().x) / static_cast<double>(TrajectoryPlot::kColumns - 1);
  const std::size_t spikeColumn = std::size_t{kSpike} * TrajectoryPlot::kColumns / kFrames;
  EXPECT_NEAR((highest->x - line.front().x) / columnWidth, static_cast<double>(spikeColumn), 0.01);
  const auto level = std::count_if(line.begin(), line.end(),
                                   [&](const PathPoint& p) { return p.y == line.front().y; });
  EXPECT_EQ(static_cast<std::size_t>(level), line.size() - 1);
}

TEST(TrajectoryPlot, TheNameIsEscapedAndTheUnitShown) {
  RecordingWriter writer(kOrvanta, {ODATA_POS});
  writer.record(at(4, 1, 2, 3));
  const Analysing analysing(writer, given(kOrvanta, {ODATA_POS}, 60, std::nullopt, false));
  ASSERT_TRUE(analysing.done());
  // A Latin-1 byte, which is no UTF-8, and an accented letter that is.
  const std::string svg = plotOf(analysing, "a<b&\"\xff\xc3\xa9.bin");
  EXPECT_TRUE(wellFormed(svg)) << svg;
  EXPECT_NE(svg.find(">a&lt;b&amp;&quot;\xef\xbf\xbd\xc3\xa9.bin: 1 sensor, 1 frame at 60 Hz<"),
            std::string::npos);
  EXPECT_NE(svg.find("sensor 4, origin (cm)"), std::string::npos);
  EXPECT_EQ(lineOf(svg, "z", 4).size(), 1u);
}

}  // namespace
}  // namespace vantrel
