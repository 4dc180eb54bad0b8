#include "table/table_writer.h"

#include <algorithm>
#include <charconv>
#include <future>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <system_error>

#include "c3d/labels.h"
#include "table/number_text.h"

namespace vantrel {

namespace {

constexpr std::string_view kAxes[] = {"X", "Y", "Z"};
constexpr char kCsvSeparator = ',';
constexpr char kTrcSeparator = '\t';
constexpr std::string_view kCsvTimeName = "time_s";

// TRC's header as OpenSim reads it: the file type, then the names of the values on the third
// line, which OpenSim checks one by one.
constexpr std::string_view kTrcFileType = "PathFileType\t4\t(X/Y/Z)\t";
constexpr std::string_view kTrcValueNames =
    "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\t"
    "OrigNumFrames\n";
constexpr std::string_view kTrcColumnStart = "Frame#\tTime";
// Times to the microsecond tell apart the frames of any rate a tracker runs at.
constexpr int kTimeDecimals = 6;
// TRC numbers its frames from 1.
constexpr std::int32_t kFirstTrcFrame = 1;

// The values are written as text a block of rows at a time: about this many values.
constexpr std::size_t kBlockValues = std::size_t{1} << 18;

std::string numberText(float value) {
  char text[kMostNumberChars];
  return {text, putNumber(text, value)};
}

template <typename Each>
void forEachPoint(const Analysis& analysis, Each each) {
  for (const std::uint32_t number : analysis.sensorNumbers) {
    for (int point = 0; point < analysis.pointsPerSensor(); ++point) {
      each(pointLabel(number, point));
    }
  }
}

std::string csvHeader(const Analysis& analysis, DistanceUnit unit) {
  std::string header;
  for (const std::string& column : csvColumns(analysis, unit)) {
    header.append(header.empty() ? "" : std::string_view(&kCsvSeparator, 1)).append(column);
  }
  return header + "\n";
}

// Values joined by TRC's separator, and the line's end.
std::string trcLine(std::initializer_list<std::string_view> values) {
  std::string line;
  for (const std::string_view value : values) {
    line.append(line.empty() ? "" : "\t").append(value);
  }
  return line + "\n";
}

// A file name may hold tabs or line ends, which would split the line that names it.
std::string oneField(std::string_view text) {
  std::string field(text);
  std::replace_if(
      field.begin(), field.end(),
      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, '_');
  return field;
}

std::string trcHeader(const Analysis& analysis, const TableSettings& settings) {
  const std::string rate = numberText(analysis.frameRate);
  const std::string frames = std::to_string(analysis.frameCount);
  std::string header = std::string(kTrcFileType) + oneField(settings.fileName) + "\n";
  header += kTrcValueNames;
  header += trcLine({rate, rate, frames, std::to_string(analysis.pointCount()),
                     unitSymbol(settings.unit), rate, std::to_string(kFirstTrcFrame), frames});
  // Each name heads its point's three columns; the line under them numbers the points.
  header += kTrcColumnStart;
  forEachPoint(analysis, [&](const std::string& label) { header += "\t" + label + "\t\t"; });
  header += "\n\t";
  for (int point = 1; point <= analysis.pointCount(); ++point) {
    for (const std::string_view axis : kAxes) {
      header.append("\t").append(axis).append(std::to_string(point));
    }
  }
  // OpenSim's own files leave a line empty before the rows.
  return header + "\n\n";
}

std::string headerOf(const Analysis& analysis, const TableSettings& settings) {
  return settings.format == TableFormat::Csv ? csvHeader(analysis, settings.unit)
                                             : trcHeader(analysis, settings);
}

}  // namespace

TableWriter::TableWriter(const Analysis& analysis, const TableSettings& settings, Receiver receiver)
    : format_(settings.format),
      separator_(settings.format == TableFormat::Csv ? kCsvSeparator : kTrcSeparator),
      factor_(unitFactor(recordingUnit(analysis), settings.unit)),
      decimals_(micrometreDecimals(settings.unit)),
      frameRate_(analysis.frameRate),
      frameCount_(analysis.frameCount),
      tips_(analysis.pointsPerSensor() > 1),
      valuesPerRow_(3 * static_cast<std::size_t>(analysis.pointCount())),
      receiver_(std::move(receiver)) {
  const std::size_t blockValues =
      std::max<std::size_t>(1, kBlockValues / valuesPerRow_) * valuesPerRow_;
  for (Block& block : blocks_) {
    block.values.resize(blockValues);
  }
  const std::string header = headerOf(analysis, settings);
  receiver_({reinterpret_cast<const std::uint8_t*>(header.data()), header.size()});
}

TableWriter::~TableWriter() {
  // Whatever runs still uses the blocks; its text is not wanted any more.
  for (std::future<std::string_view>& part : pending_) {
    if (part.valid()) {
      part.wait();
    }
  }
}

void TableWriter::add(const SensorFrame& frame) {
  if (frame.frame >= frameCount_) {
    return;
  }
  Block& block = blocks_[filling_];
  float* out = std::copy(std::begin(frame.origin), std::end(frame.origin), &block.values[filled_]);
  if (tips_) {
    for (const auto& tip : frame.tips) {
      out = std::copy(std::begin(tip), std::end(tip), out);
    }
  }
  filled_ = static_cast<std::size_t>(out - block.values.data());
  if (filled_ == block.values.size()) {
    startBlock();
  }
}

void TableWriter::finish() {
  if (filled_ > 0) {
    startBlock();
  }
  handOverPending();
}

// The block just filled is written as text on two threads of their own while this one goes on
// working out the next: an hour's table takes longer to write as text than its frames take to
// work out. The block before is handed on first, so the text keeps the frames' order.
void TableWriter::startBlock() {
  handOverPending();
  Block& block = blocks_[filling_];
  block.rows = filled_ / valuesPerRow_;
  block.firstFrame = nextFrame_;
  nextFrame_ += static_cast<std::int32_t>(block.rows);
  const std::size_t half = block.rows / 2;
  const std::pair<std::size_t, std::size_t> parts[] = {{0, half}, {half, block.rows}};
  for (std::size_t part = 0; part < pending_.size(); ++part) {
    const std::pair<std::size_t, std::size_t> rows = parts[part];
    const auto write = [this, &block, rows, part] {
      return writeRows(block, rows.first, rows.second, texts_[part]);
    };
    try {
      pending_[part] = std::async(std::launch::async, write);
    } catch (const std::system_error&) {
      // No thread to spare: the part is written here when it is handed on.
      pending_[part] = std::async(std::launch::deferred, write);
    }
  }
  filling_ = 1 - filling_;
  filled_ = 0;
}

void TableWriter::handOverPending() {
  for (std::future<std::string_view>& part : pending_) {
    if (part.valid()) {
      const std::string_view text = part.get();
      receiver_({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
  }
}

// Rows `first` to `end` of the block into `text`, which is made large enough for them.
std::string_view TableWriter::writeRows(const Block& block, std::size_t first, std::size_t end,
                                        std::vector<char>& text) const {
  const std::size_t mostRowChars = (valuesPerRow_ + 2) * (kMostNumberChars + 1) + 1;
  text.resize(std::max(text.size(), (end - first) * mostRowChars));
  char* out = text.data();
  for (std::size_t row = first; row < end; ++row) {
    const std::int32_t frame = block.firstFrame + static_cast<std::int32_t>(row);
    if (format_ == TableFormat::Trc) {
      out = std::to_chars(out, out + kMostNumberChars, frame + kFirstTrcFrame).ptr;
      *out++ = separator_;
    }
    out = putDecimal(out, frame / frameRate_, kTimeDecimals);
    out = putDecimals(out, {&block.values[row * valuesPerRow_], valuesPerRow_}, factor_, decimals_,
                      separator_);
    *out++ = '\n';
  }
  return {text.data(), static_cast<std::size_t>(out - text.data())};
}

std::vector<std::string> csvColumns(const Analysis& analysis, DistanceUnit unit) {
  std::vector<std::string> columns{std::string(kCsvTimeName)};
  forEachPoint(analysis, [&](const std::string& label) {
    for (const std::string_view axis : kAxes) {
      columns.push_back(label + "_" + std::string(axis) + "_" + std::string(unitSymbol(unit)));
    }
  });
  return columns;
}

std::string eventsTable(const Analysis& analysis) {
  std::string table = "time_s,source,kind\n";
  for (const Event& event : analysis.events) {
    table += numberText(event.time) + "," + std::to_string(event.source) + "," +
             std::string(eventKindName(event.kind)) + "\n";
  }
  return table;
}

}  // namespace vantrel
