#include "c3d/point_data.h"

#include "c3d/output_bytes.h"

namespace vantrel {

PointDataWriter::PointDataWriter(const Analysis& analysis, std::vector<std::uint8_t>& out,
                                 Receiver receiver, std::size_t handOverBytes, double factor)
    : tips_(analysis.pointsPerSensor() > 1),
      scaled_(factor != 1.0),
      factor_(factor),
      out_(out),
      receiver_(std::move(receiver)),
      handOverBytes_(handOverBytes) {}

// Everything appended so far is final. Clearing keeps the vector's memory, so the next piece is
// built in memory already touched.
void PointDataWriter::flush() {
  appendFloats(out_, {pending_.data(), used_});
  used_ = 0;
  if (receiver_ && out_.size() >= handOverBytes_) {
    receiver_(out_);
    out_.clear();
  }
}

void PointDataWriter::finish() {
  appendFloats(out_, {pending_.data(), used_});
  used_ = 0;
  padToBlock(out_);
}

}  // namespace vantrel
