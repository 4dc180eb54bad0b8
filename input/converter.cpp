/*
 * Moves a converter between runs: loading a stream resets settings and results, while starting
 * processing takes new units and rate, drops the old results and keeps the stream, tracker and
 * output items.
 */
#include "input/c3d_stream.h"

namespace vantrel {

C3DStream::C3DStream() = default;

C3DStream::~C3DStream() = default;

void C3DStream::clearResults() {
  frameCount = 0;
  eventCount = 0;
  sensorCount = 0;
  eventTimes.clear();
  eventSources.clear();
  sensorNumbers.clear();
  currentPositions.clear();
  currentOrientations.clear();
  headerSize = 0;
  parameterSize = 0;
  dataStartWordPos = 0;
  dataStartValuePos = 0;
  recordLayout = RecordLayout{};
  // Gives the memory back, which clear() would keep: a built file can take a gigabyte.
  outputBytes = std::vector<std::uint8_t>();
  readBegin = readPos = readEnd = nullptr;
}

// Only the pointer is stored, so the caller's bytes must outlive their use here.
void C3DStream::loadStream(const std::uint8_t* bytes, std::uint32_t length) {
  streamBytes = bytes;
  streamLength = length;
  trackerCode = kUnknownTracker;
  outputItems.clear();
  frameRate = 0.0f;
  anglesInDegrees = true;
  inchUnits = true;
  clearResults();
}

void C3DStream::beginProcessing(bool degrees, bool inches, float rate) {
  frameRate = rate;
  anglesInDegrees = degrees;
  inchUnits = inches;
  clearResults();
}

std::uint16_t C3DStream::pointCount() const {
  // With orientation a sensor counts as four points, so 3 sensors give 12; without it they give 3.
  const int perSensor = recordLayout.hasOrientation() ? 4 : 1;
  return static_cast<std::uint16_t>(sensorCount * perSensor);
}

}  // namespace vantrel
