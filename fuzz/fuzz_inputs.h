// The conversion paths that the fuzz targets drive, one input at a time; the tests replay saved
// inputs through the same runners.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "fuzz/c3d_invariants.h"
#include "input/detection.h"
#include "input/frame_source.h"
#include "input/processing.h"
#include "input/rate_text.h"
#include "input/tmot_reader.h"
#include "table/table_writer.h"
#include "tests/memory_file.h"
#include "tests/table_reader.h"

namespace vantrel::fuzz {

struct Outcome {
  // Whether the input got as far as the checks: a file was built, or a rate was read.
  bool checked = false;
  // The first fault found; empty when there is none.
  std::string fault;
};

// A raw-path input: the choices a user makes for a raw stream, then the stream itself.
//   byte 0      tracker code
//   byte 1      flags: kDegrees (the angle unit is degrees, else the first samples decide),
//               kInches
//   byte 2      the table target's choice of table (TableChoice)
//   bytes 3-6   frame rate, a little-endian 32-bit float
//   byte 7      number of output items n
//   n bytes     output item codes; the rest is the record stream
struct RawInput {
  static constexpr std::uint8_t kDegrees = 1;
  static constexpr std::uint8_t kInches = 2;
  static constexpr std::size_t kRateAt = 3;
  static constexpr std::size_t kFixedSize = 8;

  std::uint8_t tracker = 0;
  std::uint8_t flags = 0;
  std::uint8_t tableChoice = 0;
  float rate = 0.0f;
  std::vector<OutputItemCode> items;
  std::span<const std::uint8_t> stream;

  static std::optional<RawInput> parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kFixedSize) {
      return std::nullopt;
    }
    RawInput input;
    input.tracker = bytes[0];
    input.flags = bytes[1];
    input.tableChoice = bytes[2];
    input.rate = loadFloat(&bytes[kRateAt]);
    const std::size_t itemCount = std::min<std::size_t>(bytes[7], bytes.size() - kFixedSize);
    const std::span<const std::uint8_t> items = bytes.subspan(kFixedSize, itemCount);
    input.items.assign(items.begin(), items.end());
    input.stream = bytes.subspan(kFixedSize + itemCount);
    return input;
  }

  Settings settings() const {
    return {
        .tracker = static_cast<TrackerCode>(tracker),
        .items = items,
        .rate = rate,
        .inchUnits = (flags & kInches) != 0,
        .anglesInDegrees = (flags & kDegrees) != 0 ? std::optional(true) : std::optional<bool>()};
  }

  // Item codes are stored as one byte each, which holds every code the catalogue knows.
  std::vector<std::uint8_t> encode() const {
    std::vector<std::uint8_t> bytes = {tracker, flags, tableChoice};
    pushFloat(bytes, rate);
    bytes.push_back(static_cast<std::uint8_t>(items.size()));
    for (OutputItemCode item : items) {
      bytes.push_back(static_cast<std::uint8_t>(item));
    }
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
  }
};

// Writes the C3D file of a successful analysis as the program writes it, and checks it against
// itself and against the analysis' counts. Returns the first fault.
inline std::string checkWritten(std::span<const std::uint8_t> stream, const Analysis& analysis) {
  const std::vector<std::uint8_t> file = test::writtenC3D(stream, analysis);
  if (file.empty()) {
    return "the C3D file was not written after a successful analysis";
  }
  const C3DCheck check = checkC3D(file);
  if (!check.violation.empty()) {
    return check.violation;
  }
  if (check.frames != static_cast<std::uint64_t>(analysis.frameCount) ||
      check.points != analysis.pointCount() ||
      check.events != std::min<std::size_t>(analysis.events.size(), detail::kHeaderEvents)) {
    return "the file's frame, point or event count differs from the analysis'";
  }
  return "";
}

// A whole .tmot file, as Open reads it: settings, processing, then Export's file.
inline Outcome runTmotInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<StoredSettings> stored = readStoredSettings(data, size);
  if (!stored) {
    return {};
  }
  const std::span<const std::uint8_t> stream = stored->stream;
  if (stream.data() < data ||
      stream.size() > size - static_cast<std::size_t>(stream.data() - data)) {
    return {true, "the record stream lies outside the file"};
  }
  const Analysed analysed = analyse(stream, storedSettingsOf(*stored));
  if (!analysed.outcome) {
    return {};
  }
  return {true, checkWritten(stream, analysed.analysis)};
}

// What the data of any stream suggest stays within its bounds: a few proposals, scores from 0
// to 1, and a clear one only when it is well borne out.
inline std::string checkDetection(std::span<const std::uint8_t> stream) {
  const Detection detection = detectSettings(stream);
  if (detection.proposals.size() > kMostProposals) {
    return "detection made too many proposals";
  }
  for (const SettingsProposal& proposal : detection.proposals) {
    if (!(proposal.score >= 0.0 && proposal.score <= 1.0)) {
      return "a proposal's score lies outside 0 to 1";
    }
  }
  if (detection.clear && detection.proposals.empty()) {
    return "detection is clear without a proposal";
  }
  return "";
}

// A raw stream with the user's choices taken from the input's first bytes.
inline Outcome runRawInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<RawInput> input = RawInput::parse({data, size});
  if (!input) {
    return {};
  }
  if (const std::string fault = checkDetection(input->stream); !fault.empty()) {
    return {true, fault};
  }
  // Detection was checked whether or not the user's choices read the stream.
  const Analysed analysed = analyse(input->stream, input->settings());
  if (!analysed.outcome) {
    return {true, ""};
  }
  return {true, checkWritten(input->stream, analysed.analysis)};
}

// The table a raw input makes: byte 2 picks its format (bit 0: TRC, else CSV) and its unit
// (bits 1 and 2).
struct TableChoice {
  static constexpr std::uint8_t kTrc = 1;
  static constexpr int kUnitShift = 1;
  static constexpr std::uint8_t kUnitMask = 3;

  static TableSettings of(std::uint8_t byte) {
    return {(byte & kTrc) != 0 ? TableFormat::Trc : TableFormat::Csv,
            static_cast<DistanceUnit>((byte >> kUnitShift) & kUnitMask), "fuzz.trc"};
  }
};

namespace detail {

// The table read back as pandas and OpenSim read it: a row per frame, the time and X, Y, Z of
// every point in each.
inline std::string tableFault(const std::string& text, const TableSettings& settings,
                              const Analysis& analysis) {
  const auto frames = static_cast<std::size_t>(analysis.frameCount);
  const auto points = static_cast<std::size_t>(analysis.pointCount());
  if (settings.format == TableFormat::Csv) {
    const test::CsvTable table = test::readCsv(text);
    if (table.columns.size() != 1 + 3 * points || table.rows.size() != frames) {
      return "the CSV table's columns or rows differ from the analysis' points or frames";
    }
    return "";
  }
  const test::TrcTable table = test::readTrc(text);
  if (table.markers.size() != points || table.coordinates.size() != frames) {
    return "the TRC table's markers or rows differ from the analysis' points or frames";
  }
  for (std::size_t row = 0; row < frames; ++row) {
    if (table.frameNumbers[row] != static_cast<double>(row + 1)) {
      return "the TRC table's frame numbers do not count from 1";
    }
  }
  return "";
}

// One header line, then a line of time, source and kind for every event.
inline std::string eventsFault(const Analysis& analysis) {
  const std::vector<std::string> rows = test::lines(eventsTable(analysis));
  if (rows.size() != analysis.events.size() + 1) {
    return "the events table's rows differ from the events";
  }
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> row = test::fields(rows[i], ',');
    if (row.size() != 3) {
      return "an events table row has other than three fields";
    }
    test::number(row[0]);
    test::number(row[1]);
  }
  return "";
}

}  // namespace detail

// A raw stream made into a text table, as vantrel-convert --format csv or trc makes one of a
// stream that processed with a frame rate above 0.
inline Outcome runTableInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<RawInput> input = RawInput::parse({data, size});
  if (!input) {
    return {};
  }
  const Analysed analysed = analyse(input->stream, input->settings());
  const Analysis& analysis = analysed.analysis;
  if (!analysed.outcome || !(analysis.frameRate > 0.0f)) {
    return {};
  }
  const TableSettings settings = TableChoice::of(input->tableChoice);
  std::string text;
  {
    TableWriter writer(analysis, settings, [&](std::span<const std::uint8_t> bytes) {
      text.append(bytes.begin(), bytes.end());
    });
    FrameSource(input->stream, analysis).walk([&](const SensorFrame& frame) { writer.add(frame); });
    writer.finish();
  }
  try {
    const std::string fault = detail::tableFault(text, settings, analysis);
    return {true, fault.empty() ? detail::eventsFault(analysis) : fault};
  } catch (const std::runtime_error& refused) {
    return {true, std::string("a reader refuses the table: ") + refused.what()};
  }
}

// The frame-rate text: a finite rate above 0, or a reason.
inline Outcome runRateInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Expected<float> rate = readRate(text);
  if (rate && !(std::isfinite(*rate) && *rate > 0.0f)) {
    return {true, "the rate text gives no finite rate above 0"};
  }
  if (!rate && rate.reason().empty()) {
    return {true, "a refused rate text gives no reason"};
  }
  return {true, ""};
}

}  // namespace vantrel::fuzz
