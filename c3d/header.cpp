#include <algorithm>

#include "c3d/labels.h"
#include "input/c3d_stream.h"

namespace vantrel {

namespace {

constexpr int kHeaderEvents = 18;
constexpr std::uint8_t kParameterBlock = 2;
constexpr std::uint8_t kC3DKey = 80;
constexpr std::uint16_t kFourCharacterLabels = 12345;
constexpr float kFloatScale = -1.0f;

}  // namespace

std::int32_t C3DStream::writeHeader() {
  std::int32_t total = 0;
  total += appendByte(kParameterBlock);
  total += appendByte(kC3DKey);
  total += appendWord(pointCount());
  total += appendWord(0);
  total += appendWord(1);
  total += appendWord(static_cast<std::uint16_t>(std::min(frameCount, 65535)));
  total += appendWord(0);
  total += appendFloat(kFloatScale);
  dataStartWordPos = total;
  total += appendWord(0);
  total += appendWord(0);
  total += appendFloat(frameRate);
  total += appendZeroWords(135);

  const int events = std::min(eventCount, kHeaderEvents);
  total += appendWord(0);
  total += appendWord(0);
  total += appendWord(kFourCharacterLabels);
  total += appendWord(static_cast<std::uint16_t>(events));
  total += appendWord(0);
  for (int i = 0; i < kHeaderEvents; ++i) {
    total += appendFloat(i < events ? eventTimes[i] : 0.0f);
  }
  for (int i = 0; i < kHeaderEvents; ++i) {
    total += appendByte(i < events ? 1 : 0);
  }
  total += appendWord(0);
  bool pressed = true;
  for (int i = 0; i < events; ++i) {
    std::string label = "SYNC";
    if (eventSources[i] != kSyncEventSource) {
      label = fixedText(4, pressed ? "B%dT" : "B%dF", eventSources[i]);
      pressed = !pressed;
    }
    for (char c : label) {
      total += appendByte(static_cast<std::uint8_t>(c));
    }
  }
  total += appendZeroWords(2 * (kHeaderEvents - events));
  total += appendZeroWords(22);
  return total;
}

}  // namespace vantrel
