#include <algorithm>
#include <span>
#include <string>

#include "c3d/format.h"
#include "c3d/labels.h"
#include "input/c3d_stream.h"

namespace vantrel {

namespace {

constexpr int kHeaderEvents = 18;
constexpr std::uint8_t kParameterBlock = 2;
constexpr std::uint8_t kC3DKey = 80;
constexpr std::uint16_t kNoAnalog = 0;
constexpr std::uint16_t kFirstFrame = 1;
constexpr std::uint16_t kNoInterpolationGap = 0;
// Written once the parameter section's length is known.
constexpr std::uint16_t kDataStartPending = 0;
constexpr std::uint16_t kNoLabelRangeSection = 0;
constexpr std::uint16_t kNoLabelRangeBlock = 0;
constexpr std::uint16_t kFourCharacterLabels = 12345;
// Reserved: words 13 to 147, 152, 198 and 235 to 256.
constexpr std::int32_t kReservedWordsAfterRate = 135;
constexpr std::uint16_t kReservedWord = 0;
constexpr std::int32_t kReservedWordsAtEnd = 22;
constexpr std::uint8_t kShownEvent = 1;
constexpr std::uint8_t kUnusedEvent = 0;
constexpr float kUnusedEventTime = 0.0f;
// Label words of an unused event slot: four zero characters.
constexpr std::int32_t kLabelWords = 2;

// Each button is followed on its own, so its events alternate between press (T) and release
// (F) apart from the other buttons' events; sync events take no part.
std::string eventLabel(std::span<const std::int32_t> sources, std::size_t event) {
  const std::int32_t source = sources[event];
  if (source == kSyncEventSource) {
    return "SYNC";
  }
  const auto earlier =
      std::count(sources.begin(), sources.begin() + static_cast<std::ptrdiff_t>(event), source);
  return fixedText(4, earlier % 2 == 0 ? "B%dT" : "B%dF", source);
}

}  // namespace

std::int32_t C3DStream::writeHeader() {
  const std::uint16_t lastFrame = wordFrameCount(frameCount);
  std::int32_t total = 0;
  total += appendByte(kParameterBlock);
  total += appendByte(kC3DKey);
  total += appendWord(pointCount());
  total += appendWord(kNoAnalog);
  total += appendWord(kFirstFrame);
  total += appendWord(lastFrame);
  total += appendWord(kNoInterpolationGap);
  total += appendFloat(kFloatScale);
  dataStartWordPos = total;
  total += appendWord(kDataStartPending);
  total += appendWord(kNoAnalog);
  total += appendFloat(frameRate);
  total += appendZeroWords(kReservedWordsAfterRate);

  const int events = std::min(eventCount, kHeaderEvents);
  total += appendWord(kNoLabelRangeSection);
  total += appendWord(kNoLabelRangeBlock);
  total += appendWord(kFourCharacterLabels);
  total += appendWord(static_cast<std::uint16_t>(events));
  total += appendWord(kReservedWord);
  for (int i = 0; i < kHeaderEvents; ++i) {
    total += appendFloat(i < events ? eventTimes[static_cast<std::size_t>(i)] : kUnusedEventTime);
  }
  for (int i = 0; i < kHeaderEvents; ++i) {
    total += appendByte(i < events ? kShownEvent : kUnusedEvent);
  }
  total += appendWord(kReservedWord);
  const std::span<const std::int32_t> shown(eventSources.data(), static_cast<std::size_t>(events));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (char c : eventLabel(shown, i)) {
      total += appendByte(static_cast<std::uint8_t>(c));
    }
  }
  total += appendZeroWords(kLabelWords * (kHeaderEvents - events));
  total += appendZeroWords(kReservedWordsAtEnd);
  return total;
}

}  // namespace vantrel
