// Inputs that once broke a conversion, the checks that the fuzz targets apply to every built
// file, and recordings at the limits of what the trackers can send.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>

#include "fuzz/fuzz_inputs.h"
#include "tests/c3d_reader.h"
#include "tests/scratch_folder.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

using fuzz::checkC3D;
using test::at;
using test::C3DFile;
using test::Loaded;
using test::readFile;
using test::withSync;
using Bytes = std::vector<std::uint8_t>;

// Each saved input is named after the fuzz target that found it: tmot-, raw-, table- or rate-.
TEST(FuzzRegressions, SavedInputsReachTheChecksAndPassThem) {
  const std::map<std::string, fuzz::Outcome (*)(const std::uint8_t*, std::size_t)> runners = {
      {"tmot", fuzz::runTmotInput},
      {"raw", fuzz::runRawInput},
      {"table", fuzz::runTableInput},
      {"rate", fuzz::runRateInput}};
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VANTREL_REGRESSIONS_DIR)) {
    const std::string name = entry.path().filename().string();
    const auto runner = runners.find(name.substr(0, name.find('-')));
    ASSERT_NE(runner, runners.end()) << name;
    const Bytes input = readFile(entry.path());
    const fuzz::Outcome outcome = runner->second(input.data(), input.size());
    EXPECT_TRUE(outcome.checked) << name;
    EXPECT_EQ(outcome.fault, "") << name;
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

// Three sensors with orientation over 20 frames, the sync value changing with each frame:
// eight blocks of points and 19 events.
Bytes goodFile(std::int32_t& dataStartValuePos) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_QTRN, ODATA_EXTSYNC};
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame < 20; ++frame) {
    for (std::uint32_t station : {1u, 2u, 3u}) {
      writer.record(withSync(at(station), frame));
    }
  }
  Loaded loaded(writer, kOrvanta, items);
  EXPECT_TRUE(loaded.process(60.0f));
  EXPECT_TRUE(loaded.converter.buildC3D());
  dataStartValuePos = loaded.converter.dataStartValuePos;
  return loaded.converter.outputBytes;
}

TEST(C3DChecks, CatchEachKindOfInconsistency) {
  std::int32_t dataStartValuePos = 0;
  const Bytes good = goodFile(dataStartValuePos);
  const fuzz::C3DCheck clean = checkC3D(good);
  EXPECT_EQ(clean.violation, "");
  EXPECT_EQ(clean.points, 12);
  EXPECT_EQ(clean.frames, 20u);
  EXPECT_EQ(clean.events, 18);

  const struct {
    const char* what;
    void (*breakFile)(Bytes&, std::size_t);
    const char* violation;
  } cases[] = {
      {"one byte short", [](Bytes& f, std::size_t) { f.pop_back(); }, "not whole blocks"},
      {"header data start", [](Bytes& f, std::size_t) { ++f[16]; }, "header word 9"},
      {"header point count", [](Bytes& f, std::size_t) { ++f[2]; }, "header word 2"},
      {"header frame count", [](Bytes& f, std::size_t) { ++f[8]; }, "disagree on the frames"},
      {"parameter offset", [](Bytes& f, std::size_t value) { --f[value - 4]; },
       "offset of parameter record DATA_START"},
      {"last data block", [](Bytes& f, std::size_t) { f.resize(f.size() - 512); },
       "data section holds"},
      {"event count", [](Bytes& f, std::size_t) { f[300] = 19; }, "more than 18"},
  };
  for (const auto& c : cases) {
    Bytes broken = good;
    c.breakFile(broken, static_cast<std::size_t>(dataStartValuePos));
    EXPECT_NE(checkC3D(broken).violation.find(c.violation), std::string::npos) << c.what;
  }
  for (std::size_t event : {std::size_t{0}, std::size_t{17}}) {
    Bytes broken = good;
    storeFloat(&broken[304 + 4 * event], std::numeric_limits<float>::quiet_NaN());
    EXPECT_NE(checkC3D(broken).violation.find("not finite"), std::string::npos) << event;
  }
}

float freshResidual(std::size_t sensor) {
  return sensor < 7 ? static_cast<float>(256 << sensor) : 0.0f;
}

// Checks three complete frames in which every sensor, numbered as listed, sits at x = its
// number and y = the frame.
void expectEverySensorInEveryFrame(C3DStream& converter,
                                   const std::vector<std::uint32_t>& numbers) {
  ASSERT_EQ(converter.sensorNumbers, numbers);
  ASSERT_EQ(converter.frameCount, 3);
  ASSERT_TRUE(converter.buildC3D());
  EXPECT_EQ(checkC3D(converter.outputBytes).violation, "");
  const C3DFile file(converter.outputBytes);
  ASSERT_EQ(file.headerWord(2), 4 * numbers.size());
  for (std::size_t frame = 0; frame < 3; ++frame) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      EXPECT_EQ(file.point(frame, 4 * i),
                (std::vector<float>{static_cast<float>(numbers[i]), static_cast<float>(frame), 0,
                                    freshResidual(i)}))
          << "sensor " << numbers[i] << " frame " << frame;
    }
  }
  const std::string labels = file.text(1, "LABELS");
  const std::string last = "S" + std::to_string(numbers.back()) + "Z";
  EXPECT_EQ(labels.substr(labels.size() - 4, last.size()), last);
}

std::vector<std::uint32_t> oneTo(std::uint32_t last) {
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t n = 1; n <= last; ++n) {
    numbers.push_back(n);
  }
  return numbers;
}

TEST(LargeRecordings, LargestSensorCountOfEachSingleSensorTracker) {
  const struct {
    TrackerCode tracker;
    std::vector<OutputItemCode> items;
    std::uint32_t sensors;
  } cases[] = {
      {kOrvanta, {ODATA_POS, ODATA_ORI}, 16},
      {kDunmere, {ODATA_POS, ODATA_QTRN}, 2},
      {kHesko, {ODATA_POS, ODATA_DIRCOS}, 12},
      {kTallowmir, {ODATA_POS, ODATA_ORI_EP}, 4},
      {kDunmereW, {ODATA_POS_EP, ODATA_QTRN}, 4},
      {kWendrix, {ODATA_POS, ODATA_ORI, ODATA_WX_STYLUS}, 4},
      {kWendrix3, {ODATA_POS, ODATA_QTRN, ODATA_CRLF}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tracker);
    RecordingWriter writer(c.tracker, c.items);
    for (int frame = 0; frame < 3; ++frame) {
      for (std::uint32_t station = 1; station <= c.sensors; ++station) {
        writer.record(at(station, static_cast<float>(station), static_cast<float>(frame)));
      }
    }
    Loaded loaded(writer, c.tracker, c.items);
    ASSERT_TRUE(loaded.process(60.0f));
    expectEverySensorInEveryFrame(loaded.converter, oneTo(c.sensors));
  }
}

// Slot k of a hub record carries station word k, so hubs 0 to 10 give the sensor numbers
// (hub + 1) × (k + 1): 23 distinct ones. Each frame sends them in ascending order, one slot per
// record, so that every sweep of the cursor is one frame.
TEST(LargeRecordings, LargestSensorCountOfTheHubTracker) {
  const std::vector<std::uint32_t> numbers = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                              14, 15, 16, 18, 20, 21, 22, 24, 27, 30, 33};
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_QTRN};
  RecordingWriter writer(kHubTracker, items);
  for (int frame = 0; frame < 3; ++frame) {
    for (std::uint32_t number : numbers) {
      const std::uint32_t slot = number <= 11 ? 0 : number <= 22 && number % 2 == 0 ? 1 : 2;
      std::array<std::optional<Sample>, 3> slots;
      slots[slot] = at(slot, static_cast<float>(number), static_cast<float>(frame));
      writer.hubRecord(number / (slot + 1) - 1, 0, slots);
    }
  }
  Loaded loaded(writer, kHubTracker, items);
  ASSERT_TRUE(loaded.process(120.0f));
  expectEverySensorInEveryFrame(loaded.converter, numbers);
}

// More frames than a C3D word holds, and more events than a 16-bit signed count holds, from a
// sync value that changes every record: the header keeps the first 18 events and agrees with
// the parameters.
TEST(LargeRecordings, ManyFramesAndEventsKeepTheFileConsistent) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_EXTSYNC};
  RecordingWriter writer(kOrvanta, items);
  const int records = 70000;
  for (int i = 0; i < records; ++i) {
    writer.record(withSync(at(1), i));
  }
  Loaded loaded(writer, kOrvanta, items);
  ASSERT_TRUE(loaded.process(100.0f));
  ASSERT_EQ(loaded.converter.eventCount, records - 1);
  ASSERT_TRUE(loaded.converter.buildC3D());
  const Bytes& file = loaded.converter.outputBytes;
  const fuzz::C3DCheck check = checkC3D(file);
  EXPECT_EQ(check.violation, "");
  EXPECT_EQ(check.frames, static_cast<std::uint64_t>(records));
  EXPECT_EQ(check.events, 18);
  for (std::size_t i = 0; i < 18; ++i) {
    // The first change is at the second record, when two frames are complete.
    EXPECT_FLOAT_EQ(test::floatAt(file, 304 + 4 * i), static_cast<float>(i + 2) / 100.0f) << i;
    EXPECT_EQ(file[376 + i], 1) << i;
  }
  std::string labels;
  for (int i = 0; i < 18; ++i) {
    labels += "SYNC";
  }
  EXPECT_EQ(test::textAt(file, 396, 72), labels);
}

}  // namespace
}  // namespace vantrel
