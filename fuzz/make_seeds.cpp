// Writes the seed corpora of the fuzz targets into DIR/tmot, DIR/raw, DIR/table and DIR/rate: one
// small recording per tracker code and output item list shape, as a .tmot file and as a raw input.
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "input/record_layout.h"
#include "input/tmot_reader.h"
#include "recording_writer/recording_writer.h"

namespace {

using namespace vantrel;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Items = std::vector<OutputItemCode>;

constexpr TrackerCode kSingleSensorTrackers[] = {kOrvanta,  kDunmere, kHesko,   kTallowmir,
                                                 kDunmereW, kWendrix, kWendrix3};

// Every orientation kind, every kind of event field and the filler items.
const std::vector<Items> kItemShapes = {
    {ODATA_POS},
    {ODATA_POS, ODATA_ORI, ODATA_STYLUS},
    {ODATA_POS_EP, ODATA_QTRN, ODATA_EXTSYNC, ODATA_CRLF},
    {ODATA_POS, ODATA_DIRCOS, ODATA_TIMESTAMP, ODATA_SPACE},
    {ODATA_ORI_EP, ODATA_FRAMECOUNT, ODATA_DIGIO},
    {ODATA_POS, ODATA_ORI, ODATA_WX_STYLUS},
};

const std::vector<Items> kHubShapes = {{ODATA_POS, ODATA_ORI}, {ODATA_POS, ODATA_QTRN}};

const std::vector<std::string> kRateTexts = {
    "120", "  59.94 Hz", "240hz, max", "+.5e3", "-75", "1e-40", "3.4e38", "7.\n8", "0x10", "",
};

Sample sample(std::uint32_t station, int frame) {
  Sample s;
  s.station = station;
  s.position = {1.0f * frame, 2.0f * station, -3.0f};
  s.orientation = {frame == 0 ? 100.0f : 0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  s.stylus = frame == 1 ? 1 : 0;
  s.sync = frame;
  return s;
}

// Three frames of the first, second and last station, the second missing from the middle
// frame, with a little rubbish between records.
Bytes singleSensorStream(TrackerCode tracker, const Items& items) {
  const std::set<std::uint32_t> stations = {1, 2, trackerOf(tracker).lastStation};
  RecordingWriter writer(tracker, items);
  writer.rubbish("xx");
  for (int frame = 0; frame < 3; ++frame) {
    for (std::uint32_t station : stations) {
      if (!(frame == 1 && station == 2)) {
        writer.record(sample(station, frame));
      }
    }
    writer.rubbish("\x01");
  }
  return writer.stream();
}

Bytes hubStream(const Items& items) {
  RecordingWriter writer(kHubTracker, items);
  for (int frame = 0; frame < 3; ++frame) {
    writer.hubRecord(0, frame == 1, {sample(0, frame), sample(1, frame), sample(2, frame)});
    writer.hubRecord(10, 0, {sample(0, frame), std::nullopt, sample(2, frame)});
  }
  return writer.stream();
}

bool writeSeed(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// The same recording as a .tmot file and as a raw input, named after tracker and shape.
bool writeRecording(const fs::path& dir, TrackerCode tracker, std::size_t shape, const Items& items,
                    const Bytes& stream) {
  const std::string name = "t" + std::to_string(tracker) + "-s" + std::to_string(shape);
  TmotSettings settings;
  settings.tracker = static_cast<std::uint8_t>(tracker);
  settings.items = items;
  settings.unitFlags = shape % 2 == 0 ? tmot::kMetricFlag : 0;
  settings.rateSelector = static_cast<std::uint32_t>(shape);
  settings.listCount = static_cast<std::uint8_t>(1 + shape % 2);
  fuzz::RawInput raw;
  raw.tracker = static_cast<std::uint8_t>(tracker);
  raw.flags = static_cast<std::uint8_t>(shape % 8);
  raw.tableChoice = static_cast<std::uint8_t>(shape);
  raw.rate = 60.0f;
  raw.items = items;
  raw.stream = stream;
  // The table target reads the same input, byte 2 choosing the table's format and unit.
  return writeSeed(dir / "tmot" / (name + ".tmot"), wrapTmot(settings, stream)) &&
         writeSeed(dir / "raw" / (name + ".bin"), raw.encode()) &&
         writeSeed(dir / "table" / (name + ".bin"), raw.encode());
}

bool writeAll(const fs::path& dir) {
  for (const char* target : {"tmot", "raw", "table", "rate"}) {
    fs::create_directories(dir / target);
  }
  bool ok = true;
  for (const TrackerCode tracker : kSingleSensorTrackers) {
    for (std::size_t shape = 0; shape < kItemShapes.size(); ++shape) {
      const Items& items = kItemShapes[shape];
      ok = ok && writeRecording(dir, tracker, shape, items, singleSensorStream(tracker, items));
    }
  }
  for (std::size_t shape = 0; shape < kHubShapes.size(); ++shape) {
    ok = ok &&
         writeRecording(dir, kHubTracker, shape, kHubShapes[shape], hubStream(kHubShapes[shape]));
  }
  for (std::size_t i = 0; i < kRateTexts.size(); ++i) {
    ok = ok && writeSeed(dir / "rate" / ("r" + std::to_string(i) + ".txt"),
                         Bytes(kRateTexts[i].begin(), kRateTexts[i].end()));
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vantrel-fuzz-seeds DIR\n";
    return 2;
  }
  if (!writeAll(argv[1])) {
    std::cerr << "vantrel-fuzz-seeds: cannot write the seeds into " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
