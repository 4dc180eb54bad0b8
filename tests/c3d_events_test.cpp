// What a C3D file keeps of a recording past what its header and four-character labels hold:
// every event in the EVENT group, labels that never repeat, distances in the unit asked for.
#include <gtest/gtest.h>

#include <set>

#include "c3d/c3d_file.h"
#include "c3d/events.h"
#include "c3d/parameters.h"
#include "conversion/outputs.h"
#include "conversion/saving.h"
#include "tests/c3d_reader.h"
#include "tests/memory_file.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::Analysing;
using test::at;
using test::C3DFile;
using test::given;
using test::MemoryFile;
using test::withAngles;
using test::withStylus;
using Bytes = std::vector<std::uint8_t>;

const std::vector<OutputItemCode> kStylusItems = {ODATA_POS, ODATA_STYLUS};

// One sensor whose button changes at every record: `events` events, press first, at `rate`.
Analysing buttonEvents(int events, float rate) {
  RecordingWriter writer(kOrvanta, kStylusItems);
  for (int i = 0; i < events; ++i) {
    writer.record(withStylus(at(1), i % 2 == 0 ? 1 : 0));
  }
  // One more record with the button as it was, so that the last frame completes.
  writer.record(withStylus(at(1), events % 2 == 0 ? 0 : 1));
  return Analysing(writer, given(kOrvanta, kStylusItems, rate));
}

Bytes written(const Analysing& analysing) {
  EXPECT_TRUE(analysing.done());
  return test::writtenC3D(analysing.stream, analysing.analysis());
}

TEST(C3DEvents, EveryEventIsInTheEventGroupAndTheFirst18InTheHeader) {
  const struct {
    int events;
    float rate;
  } cases[] = {{0, 100.0f}, {1, 100.0f}, {18, 100.0f}, {19, 100.0f}, {500, 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events);
    const Analysing analysing = buttonEvents(c.events, c.rate);
    const std::vector<Event>& events = analysing.analysis().events;
    ASSERT_EQ(events.size(), static_cast<std::size_t>(c.events));
    const Bytes bytes = written(analysing);
    const C3DFile file(bytes);

    const std::size_t inHeader = std::min<std::size_t>(events.size(), 18);
    EXPECT_EQ(file.headerWord(151), inHeader);
    for (std::size_t i = 0; i < inHeader; ++i) {
      EXPECT_EQ(test::floatAt(file.bytes, 304 + 4 * i), events[i].time);
    }
    // A file without events has no group, and keeps the bytes it always had.
    EXPECT_EQ(file.groupNumber("EVENT") != 0, c.events > 0);
    const std::vector<test::C3DEvent> read = file.events();
    ASSERT_EQ(read.size(), events.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      // At 2 Hz the last events lie minutes in: the minutes and seconds add up to the time.
      EXPECT_NEAR(read[i].time, events[i].time, 1e-4) << i;
      EXPECT_EQ(read[i].context, "Stylus 1") << i;
      EXPECT_EQ(read[i].label, i % 2 == 0 ? "Press" : "Release") << i;
      EXPECT_EQ(read[i].description,
                i % 2 == 0 ? "Stylus of sensor 1 pressed" : "Stylus of sensor 1 released")
          << i;
    }
    if (c.events > 255) {
      // Past 255 entries the arrays go on in a second parameter each.
      const int group = file.groupNumber("EVENT");
      EXPECT_EQ(file.find(group, "LABELS2")->dimensions, (std::vector<int>{7, c.events - 255}));
      EXPECT_EQ(file.find(group, "TIMES2")->dimensions, (std::vector<int>{2, c.events - 255}));
      EXPECT_EQ(file.words(group, "ICON_IDS").size(), events.size());
      EXPECT_EQ(file.words(group, "GENERIC_FLAGS").size(), events.size());
    }
    EXPECT_EQ(file.bytes[file.recordsEnd], 0);
  }
}

TEST(C3DEvents, SyncAndHubButtonsAreNamedForWhatChanged) {
  const struct {
    Event event;
    bool hubSources;
    EventTexts texts;
  } cases[] = {
      {{1.0f, 3, EventKind::Pressed}, false, {"Stylus 3", "Press", "Stylus of sensor 3 pressed"}},
      {{1.0f, 123, EventKind::Released},
       false,
       {"Stylus 123", "Release", "Stylus of sensor 123 released"}},
      {{1.0f, 0, EventKind::Pressed}, true, {"Stylus hub 0", "Press", "Stylus of hub 0 pressed"}},
      {{1.0f, kSyncEventSource, EventKind::SyncChanged},
       false,
       {"Sync", "Sync", "External sync input changed"}},
  };
  for (const auto& c : cases) {
    const EventTexts texts = eventTexts(c.event, c.hubSources);
    EXPECT_EQ(texts.context, c.texts.context);
    EXPECT_EQ(texts.label, c.texts.label);
    EXPECT_EQ(texts.description, c.texts.description);
  }
}

// More events than the parameter section's 255 blocks hold: as many of the first as fit, and
// a warning that says so.
TEST(C3DEvents, EventsPastTheSectionsRoomAreLeftOutWithAWarning) {
  const Analysing analysing = buttonEvents(5000, 100.0f);
  const Bytes bytes = written(analysing);
  const C3DFile file(bytes);
  const std::size_t held = file.events().size();
  EXPECT_GT(held, 1000u);
  EXPECT_LT(held, 5000u);
  EXPECT_EQ(file.headerWord(9), 2 + file.bytes[512 + 2]);
  EXPECT_LT(file.recordsEnd, 512u + 512u * file.bytes[512 + 2]);
  EXPECT_EQ(file.bytes[file.recordsEnd], 0);
  const std::vector<std::string> warnings =
      outputWarnings(outputKind(OutputFormat::C3D), analysing.analysis());
  ASSERT_EQ(warnings.size(), 1u);
  const std::string count = std::to_string(held);
  EXPECT_EQ(warnings[0], std::string("the C3D file's EVENT parameters hold the first ")
                             .append(count)
                             .append(" events of 5000, as many as its parameter section has room "
                                     "for; a CSV table's events table holds them all"));
  EXPECT_EQ(eventsPlace(outputKind(OutputFormat::C3D), analysing.analysis()),
            std::string("the first 18 in the C3D header, ")
                .append(count)
                .append(" in its EVENT parameters"));
}

TEST(C3DEvents, TheSummarySaysWhereEventsPastTheHeaderAre) {
  const OutputKind& c3d = outputKind(OutputFormat::C3D);
  EXPECT_EQ(eventsPlace(c3d, buttonEvents(18, 100.0f).analysis()), "");
  EXPECT_EQ(eventsPlace(c3d, buttonEvents(19, 100.0f).analysis()),
            "the first 18 in the C3D header, all in its EVENT parameters");
  EXPECT_EQ(eventsPlace(outputKind(OutputFormat::Csv), buttonEvents(19, 100.0f).analysis()), "");
}

// Sensors 1 to `last`, each with an orientation and its origin at x = its number, over two
// frames. No tracker's record start passes a station number above 16 today, so the analysis and
// the frames are made here as a frame source would hand them out.
struct ManySensors {
  Analysis analysis;
  Bytes bytes;

  explicit ManySensors(std::uint32_t last) {
    analysis.tracker = kOrvanta;
    analysis.items = {ODATA_POS, ODATA_ORI};
    analysis.layout = *recordLayoutFor(kOrvanta, analysis.items, nullptr);
    analysis.frameRate = 100.0f;
    analysis.frameCount = 2;
    for (std::uint32_t sensor = 1; sensor <= last; ++sensor) {
      analysis.sensorNumbers.push_back(sensor);
    }
    C3DFileWriter writer(analysis, bytes);
    for (std::int32_t frame = 0; frame < analysis.frameCount; ++frame) {
      for (std::uint32_t sensor = 1; sensor <= last; ++sensor) {
        writer.add({.frame = frame,
                    .sensor = static_cast<std::int16_t>(sensor - 1),
                    .fresh = true,
                    .origin = {static_cast<float>(sensor), 0, 0},
                    .tips = {}});
      }
    }
    writer.finish();
  }
};

TEST(C3DEvents, LabelsOfSensorsFrom100UpAreWiderAndNeverRepeat) {
  const struct {
    std::uint32_t lastSensor;
    int width;
    std::size_t warnings;
    std::string lastLabel;
    std::string lastDescription;
  } cases[] = {{99, 4, 0, "S99Z", "Sensor 99 Orientation Z"},
               {120, 5, 1, "S120Z", "Sensor 120 Orientation Z"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lastSensor);
    const ManySensors sensors(c.lastSensor);
    const C3DFile file(sensors.bytes);
    const std::size_t points = 4 * c.lastSensor;
    EXPECT_EQ(file.headerWord(2), points);
    EXPECT_EQ(file.word(1, "USED"), points);
    const std::vector<std::string> labels = file.strings(1, "LABELS");
    ASSERT_EQ(labels.size(), points);
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), points);
    EXPECT_EQ(file.find(1, "LABELS")->dimensions, (std::vector<int>{c.width, 255}));
    EXPECT_EQ(labels[4 * 98], "S99O");
    EXPECT_EQ(labels.back(), c.lastLabel);
    EXPECT_EQ(file.strings(1, "DESCRIPTIONS").size(), points);
    EXPECT_EQ(file.strings(1, "DESCRIPTIONS").back(), c.lastDescription);
    // Each point's data keep their order: sensor n's origin lies at x = n.
    EXPECT_EQ(file.point(1, points - 4)[0], static_cast<float>(c.lastSensor));
    const std::vector<std::string> warnings =
        outputWarnings(outputKind(OutputFormat::C3D), sensors.analysis);
    ASSERT_EQ(warnings.size(), c.warnings);
    if (c.warnings > 0) {
      EXPECT_EQ(warnings[0],
                "sensor numbers from 100 up: the C3D file's point labels are 5 characters wide, "
                "not 4, so that no two are alike (S120O)");
    }
  }
}

Bytes writtenIn(const Analysing& analysing, const PointUnits& units) {
  MemoryFile file;
  EXPECT_TRUE(writeC3D(analysing.stream, analysing.analysis(), units, file, {}).done());
  return file.bytes();
}

TEST(C3DEvents, DistancesInTheUnitAskedFor) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_ORI};
  RecordingWriter writer(kOrvanta, items);
  writer.record(withAngles(at(1, 1.5f, -2.0f, 30.25f), 0.5f, 0.25f, -0.75f));
  writer.record(withAngles(at(1, 3.0f, 0.125f, -4.0f), 0.1f, 0.2f, 0.3f));
  const struct {
    bool inches;
    PointUnits units;
    std::string text;
    double factor;
  } cases[] = {
      {true, {"mm", 25.4}, "mm  ", 25.4},
      {false, {"m", 0.01}, "m   ", 0.01},
      {false, {"in", 1 / 2.54}, "in  ", 1 / 2.54},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Analysing analysing(writer, given(kOrvanta, items, 100.0f, false, c.inches));
    ASSERT_TRUE(analysing.done());
    const Bytes own = test::writtenC3D(analysing.stream, analysing.analysis());
    const Bytes bytes = writtenIn(analysing, c.units);
    const C3DFile ownFile(own);
    const C3DFile file(bytes);
    EXPECT_EQ(file.text(1, "UNITS"), c.text);
    ASSERT_EQ(file.bytes.size(), own.size());
    // The origin and the axis tips alike: the whole picture in the new unit, as the tables
    // convert theirs; the residuals stay.
    for (std::size_t frame = 0; frame < 2; ++frame) {
      for (std::size_t point = 0; point < 4; ++point) {
        const std::vector<float> was = ownFile.point(frame, point);
        const std::vector<float> is = file.point(frame, point);
        for (std::size_t axis = 0; axis < 3; ++axis) {
          EXPECT_EQ(is[axis], static_cast<float>(was[axis] * c.factor));
        }
        EXPECT_EQ(is[3], was[3]);
      }
    }
  }
}

}  // namespace
}  // namespace vantrel
