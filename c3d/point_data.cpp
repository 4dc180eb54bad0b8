#include "c3d/point_data.h"

#include "c3d/output_bytes.h"

namespace vantrel {

namespace {

// A held sample's residual marks it as such; a fresh one's carries the sensor as a bit of the
// camera mask in its upper byte, for the first seven sensors.
constexpr float kHeldResidual = 255.0f;
constexpr int kMaskedSensors = 7;

float residual(const SensorFrame& frame) {
  if (!frame.fresh) {
    return kHeldResidual;
  }
  return frame.sensor < kMaskedSensors ? static_cast<float>(256 << frame.sensor) : 0.0f;
}

float* putPoint(float* out, const float (&xyz)[3], float residual) {
  *out++ = xyz[0];
  *out++ = xyz[1];
  *out++ = xyz[2];
  *out++ = residual;
  return out;
}

}  // namespace

PointDataWriter::PointDataWriter(const Analysis& analysis, std::vector<std::uint8_t>& out)
    : analysis_(analysis), out_(out) {}

void PointDataWriter::add(std::span<const SensorFrame> frames) {
  for (; frames.size() > kPendingGroups; frames = frames.subspan(kPendingGroups)) {
    addGroups(frames.first(kPendingGroups));
  }
  addGroups(frames);
}

void PointDataWriter::addGroups(std::span<const SensorFrame> frames) {
  const bool tips = analysis_.pointsPerSensor() > 1;
  float* out = pending_.data();
  for (const SensorFrame& frame : frames) {
    const float mark = residual(frame);
    out = putPoint(out, frame.origin, mark);
    if (tips) {
      for (const auto& tip : frame.tips) {
        out = putPoint(out, tip, mark);
      }
    }
  }
  appendFloats(out_, {pending_.data(), out});
}

void PointDataWriter::finish() {
  padToBlock(out_);
}

}  // namespace vantrel
