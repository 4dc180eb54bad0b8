/*
 * Points each sensor at its first record before the frames are walked, so that one missing from
 * the early frames already has a sample to hand out.
 */
#include "input/frame_source.h"

namespace vantrel {

namespace {

constexpr WalkShare kPrimingShare{0.0, 0.0};

}  // namespace

FrameSource::FrameSource(std::span<const std::uint8_t> stream, const Analysis& analysis)
    : stream_(stream), analysis_(analysis) {}

// Every sensor starts from its first record.
bool FrameSource::prime(const ProgressHook& progress) {
  const std::vector<std::uint32_t>& numbers = analysis_.sensorNumbers;
  positions_.assign(numbers.size(), nullptr);
  orientations_.assign(numbers.size(), nullptr);
  // Kept apart from the pointers, which stay null even for a primed sensor when the records lack
  // that value.
  std::vector<bool> primed(numbers.size(), false);
  std::size_t remaining = numbers.size();
  return forEachSensorSlot(RecordStream{stream_, analysis_.layout}, progress, kPrimingShare,
                           [&](const std::uint8_t* record, int slot, std::uint32_t number) {
                             const auto found = std::find(numbers.begin(), numbers.end(), number);
                             const auto sensor = static_cast<std::size_t>(found - numbers.begin());
                             // An unlisted number gives an index one past the end, so it must be
                             // ruled out before primed is read.
                             if (found != numbers.end() && !primed[sensor]) {
                               pointAtSlot(sensor, record, slot);
                               primed[sensor] = true;
                               --remaining;
                             }
                             // With three sensors, repeats of the first two leave remaining at 1
                             // until the third turns up.
                             return remaining > 0;
                           });
}

}  // namespace vantrel
