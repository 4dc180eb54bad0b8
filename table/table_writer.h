// The text tables of a recording: CSV for spreadsheets, MATLAB and pandas, TRC for OpenSim.
// Each row is one frame: its time to the microsecond (TRC: its number first) and X, Y, Z of
// every point to the micrometre, under the points' labels. The writer takes the frame source's
// frames as they come and hands the text on a block of rows at a time, so the whole table is
// never in memory.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/analysis.h"
#include "input/frame_source.h"
#include "table/distance_unit.h"

namespace vantrel {

enum class TableFormat : std::uint8_t { Csv, Trc };

struct TableSettings {
  TableFormat format = TableFormat::Csv;
  DistanceUnit unit = DistanceUnit::Centimetres;
  // The name that a TRC file's first line gives it.
  std::string fileName;
};

class TableWriter {
 public:
  using Receiver = std::function<void(std::span<const std::uint8_t>)>;

  // Writes the header lines at once.
  TableWriter(const Analysis& analysis, const TableSettings& settings, Receiver receiver);
  // Waits for the text being written, which a writer dropped unfinished no longer hands on.
  ~TableWriter();
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;

  // Takes the frame source's frames; the unfinished frame a stream may end in makes no row.
  void add(const SensorFrame& frame);
  // Hands the rest to the receiver.
  void finish();

 private:
  // Rows of values as the frames give them: X, Y and Z of every point of every row.
  struct Block {
    std::vector<float> values;
    std::size_t rows = 0;
    // The frame of the block's first row.
    std::int32_t firstFrame = 0;
  };

  void startBlock();
  void handOverPending();
  std::string_view writeRows(const Block& block, std::size_t first, std::size_t end,
                             std::vector<char>& text) const;

  const TableFormat format_;
  const char separator_;
  const double factor_;
  const int decimals_;
  const double frameRate_;
  const std::int32_t frameCount_;
  const bool tips_;
  const std::size_t valuesPerRow_;
  Receiver receiver_;
  // One block fills while the other is written as text, in two parts.
  std::array<Block, 2> blocks_;
  std::size_t filling_ = 0;
  std::size_t filled_ = 0;
  std::int32_t nextFrame_ = 0;
  std::array<std::future<std::string_view>, 2> pending_;
  std::array<std::vector<char>, 2> texts_;
};

// The CSV table's column names: time_s, then S1O_X_cm and so on, each point's X, Y and Z.
std::vector<std::string> csvColumns(const Analysis& analysis, DistanceUnit unit);

// The events of the recording as a CSV table: time in seconds, source and kind, one row each.
std::string eventsTable(const Analysis& analysis);

}  // namespace vantrel
