/*
 * Holds the converter's state and carries it to and from an Analysis. loadStream starts over for
 * new bytes and beginProcessing for new settings on the same bytes; both end in clearResults.
 * analysis() gathers the fields into one value for decoding and building, and takeFindings spreads
 * a decoded one back over them. After a walk over the frames, keepLatestSamples fills the
 * per-sensor pointers that takeFindings sized.
 */
#include <algorithm>

#include "conversion/legacy/c3d_stream.h"
#include "input/frame_source.h"

namespace vantrel {

C3DStream::C3DStream() = default;

C3DStream::~C3DStream() = default;

// Drops what processing and building made, but not the loaded stream, the settings or the progress
// hook. With currentPositions empty, tryBuild answers NoCompleteFrame until processing has found
// sensors again.
void C3DStream::clearResults() {
  frameCount = 0;
  eventCount = 0;
  sensorCount = 0;
  eventTimes.clear();
  eventSources.clear();
  sensorNumbers.clear();
  warnings.clear();
  currentPositions.clear();
  currentOrientations.clear();
  headerSize = 0;
  parameterSize = 0;
  dataStartWordPos = 0;
  dataStartValuePos = 0;
  recordLayout = RecordLayout{};
  // Gives the memory back, which clear() would keep: a built file can take a gigabyte.
  outputBytes = std::vector<std::uint8_t>();
  // These pointed into the buffer just released.
  readBegin = readPos = readEnd = nullptr;
}

// Puts the tracker, items, rate and units back to their defaults, so a caller sets them after
// loading, not before.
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

// Three sensors with orientation give 3 * 4 = 12 points, without it 3. The layout and the sensor
// count must both be in place; after clearResults the count is 0.
std::uint16_t C3DStream::pointCount() const {
  const int perSensor = recordLayout.hasOrientation() ? 4 : 1;
  return static_cast<std::uint16_t>(sensorCount * perSensor);
}

Analysis C3DStream::analysis() const {
  Analysis result{.tracker = trackerCode,
                  .items = outputItems,
                  .layout = recordLayout,
                  .frameRate = frameRate,
                  .anglesInDegrees = anglesInDegrees,
                  .inchUnits = inchUnits,
                  .sensorNumbers = sensorNumbers,
                  .frameCount = frameCount,
                  .events = {},
                  .warnings = warnings};
  // The count and the two lists are public fields that can be set apart from each other, so the
  // shortest decides: a count of 5 with 5 times and 3 sources gives 3 events, and a negative count
  // gives none.
  const std::size_t events = std::min(
      {static_cast<std::size_t>(std::max(eventCount, 0)), eventTimes.size(), eventSources.size()});
  // The kinds have no field of their own; they are worked out anew from the sources, taken
  // together.
  const std::vector<EventKind> kinds = eventKinds({eventSources.data(), events});
  for (std::size_t i = 0; i < events; ++i) {
    result.events.push_back({eventTimes[i], eventSources[i], kinds[i]});
  }
  return result;
}

// Leaves the layout, frame rate and warnings alone; tryProcess copies those itself.
void C3DStream::takeFindings(const Analysis& found) {
  sensorNumbers = found.sensorNumbers;
  sensorCount = static_cast<std::int16_t>(found.sensorNumbers.size());
  frameCount = found.frameCount;
  eventTimes.clear();
  eventSources.clear();
  for (const Event& event : found.events) {
    eventTimes.push_back(event.time);
    eventSources.push_back(event.source);
  }
  eventCount = static_cast<std::int32_t>(found.events.size());
  anglesInDegrees = found.anglesInDegrees;
  // One null entry per sensor: keepLatestSamples writes over these entries and adds none.
  currentPositions.assign(sensorNumbers.size(), nullptr);
  currentOrientations.assign(sensorNumbers.size(), nullptr);
}

const std::uint8_t* C3DStream::zeroSampleBytes() const {
  return reinterpret_cast<const std::uint8_t*>(zeroSample);
}

// A sensor without a sample gets the address of zeroSample, so after a walk no entry it writes is
// null. That address lies inside this converter and is good only as long as it lives.
void C3DStream::keepLatestSamples(const FrameSource& source) {
  const auto kept = [this](const std::uint8_t* sample) {
    return sample != nullptr ? sample : zeroSampleBytes();
  };
  std::transform(source.latestPositions().begin(), source.latestPositions().end(),
                 currentPositions.begin(), kept);
  std::transform(source.latestOrientations().begin(), source.latestOrientations().end(),
                 currentOrientations.begin(), kept);
}

}  // namespace vantrel
