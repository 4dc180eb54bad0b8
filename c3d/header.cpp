/*
 * Builds the 512-byte header in one forward pass, in which each append adds its byte count to a
 * running total. Nothing is padded at the end, so the field widths themselves must add up to the
 * block. Events go into three parallel tables of 18 slots (times, flags, labels), with unused
 * slots filled so that later fields keep their places.
 */
#include "c3d/header.h"

#include <algorithm>
#include <string>

#include "c3d/events.h"
#include "c3d/format.h"
#include "c3d/labels.h"
#include "c3d/output_bytes.h"

namespace vantrel {

namespace {

constexpr std::uint8_t kParameterBlock = 2;
constexpr std::uint8_t kC3DKey = 80;
// Fills two fields, words 3 and 10.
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

// "B1T" when button 1 is pressed, "B1F" when released, "SYNC" when the sync input changed.
std::string eventLabel(const Event& event) {
  // Each label is exactly four characters, two words of the label table: source 1 pressed gives
  // "B1T" and a space, source 12 gives "B12T".
  switch (event.kind) {
    case EventKind::SyncChanged:
      return "SYNC";
    case EventKind::Pressed:
      return fixedText(4, "B%dT", event.source);
    case EventKind::Released:
      break;
  }
  return fixedText(4, "B%dF", event.source);
}

}  // namespace

HeaderWritten writeHeader(std::vector<std::uint8_t>& out, const Analysis& analysis) {
  // Capped, not wrapped: 70000 frames are written as 65535.
  const std::uint16_t lastFrame = wordFrameCount(analysis.frameCount);
  HeaderWritten written{};
  // A reference into the result, so every addition below also updates the returned size.
  std::int32_t& total = written.size;
  total += appendByte(out, kParameterBlock);
  total += appendByte(out, kC3DKey);
  total += appendWord(out, analysis.pointCount());
  total += appendWord(out, kNoAnalog);
  total += appendWord(out, kFirstFrame);
  total += appendWord(out, lastFrame);
  total += appendWord(out, kNoInterpolationGap);
  total += appendFloat(out, kFloatScale);
  // Counted from the header's first byte, not from the start of `out`: 2 single bytes, 5 words and
  // a float put it at 16.
  written.dataStartWordPos = total;
  total += appendWord(out, kDataStartPending);
  total += appendWord(out, kNoAnalog);
  total += appendFloat(out, analysis.frameRate);
  total += appendZeroWords(out, kReservedWordsAfterRate);

  // A view of the first events in the recording's order, without copying; of 20 events the last
  // two are left out.
  const std::span<const Event> shown(analysis.events.data(),
                                     std::min<std::size_t>(analysis.events.size(), kHeaderEvents));
  const auto events = static_cast<int>(shown.size());
  total += appendWord(out, kNoLabelRangeSection);
  total += appendWord(out, kNoLabelRangeBlock);
  total += appendWord(out, kFourCharacterLabels);
  total += appendWord(out, static_cast<std::uint16_t>(events));
  total += appendWord(out, kReservedWord);
  // Runs over all slots, not just the events, so the table is always 72 bytes.
  for (std::size_t i = 0; i < kHeaderEvents; ++i) {
    total += appendFloat(out, i < shown.size() ? shown[i].time : kUnusedEventTime);
  }
  // One byte per slot: 18 flags make 9 words, which keeps the following words on even offsets.
  for (std::size_t i = 0; i < kHeaderEvents; ++i) {
    total += appendByte(out, i < shown.size() ? kShownEvent : kUnusedEvent);
  }
  total += appendWord(out, kReservedWord);
  for (const Event& event : shown) {
    for (char c : eventLabel(event)) {
      total += appendByte(out, static_cast<std::uint8_t>(c));
    }
  }
  // With 5 events this adds 2 * 13 = 26 zero words; with 18 it adds none.
  total += appendZeroWords(out, kLabelWords * (static_cast<int>(kHeaderEvents) - events));
  // The fields so far take 468 bytes; these 44 complete the block.
  total += appendZeroWords(out, kReservedWordsAtEnd);
  return written;
}

}  // namespace vantrel
