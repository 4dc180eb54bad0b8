// A whole C3D file of an analysis: header, parameter section and point data, in that order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "c3d/header.h"
#include "c3d/parameters.h"
#include "c3d/point_data.h"
#include "input/analysis.h"
#include "input/frame_source.h"

namespace vantrel {

// How much of the file a writer with a receiver collects before it hands it over.
inline constexpr std::size_t kHandOverBytes = std::size_t{4} << 20;

// Writes the header and the parameter section at once, with the block at which the point data
// begin filled in where both hold it, then the point data as a frame source hands out its
// frames. Without a receiver the file is built whole in `out`, which then takes it in one
// allocation. With one, it gets the file in pieces of kHandOverBytes or more, and the rest at
// the end: the whole file never has to be in memory at once.
class C3DFileWriter {
 public:
  using Receiver = PointDataWriter::Receiver;

  // Distances in the recording's own unit, or in `units`.
  C3DFileWriter(const Analysis& analysis, std::vector<std::uint8_t>& out, Receiver receiver = {});
  C3DFileWriter(const Analysis& analysis, std::vector<std::uint8_t>& out, Receiver receiver,
                const PointUnits& units);

  const HeaderWritten& header() const { return header_; }
  const ParametersWritten& parameters() const { return parameters_; }

  // Takes the frame source's frames.
  void add(const SensorFrame& frame) { points_.add(frame); }
  // Pads the point data, and hands the rest to the receiver.
  void finish();

 private:
  std::vector<std::uint8_t>& out_;
  Receiver receiver_;
  HeaderWritten header_;
  ParametersWritten parameters_;
  PointDataWriter points_;
};

}  // namespace vantrel
