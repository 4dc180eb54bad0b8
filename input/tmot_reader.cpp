/*
 * Checks the framing of a .tmot recording held in memory, then takes its settings and record
 * stream from it. The framing check runs first because the later offsets rely on the lengths it
 * has proved. A hub recording has its items at a fixed offset; other trackers have them in lists
 * that end with the settings. The returned stream points into the caller's buffer, which must
 * outlive it.
 */
#include "input/tmot_reader.h"

#include <optional>
#include <vector>

#include "base/bytes.h"

namespace vantrel {

namespace {

using namespace tmot;

float frameRateFor(TrackerCode code, std::uint32_t selector) {
  const TrackerEntry& tracker = trackerOf(code);
  for (const SelectedRate& selected : tracker.selectedRates) {
    if (selected.selector == selector) {
      return selected.rate;
    }
  }
  return tracker.storedRate;
}

// Takes up to `limit` entries from `offset` on until an end entry; nothing when an entry
// taken would reach past the file.
std::optional<std::vector<OutputItemCode>> readItemList(const std::uint8_t* file,
                                                        std::uint64_t size, std::uint64_t offset,
                                                        int limit) {
  std::vector<OutputItemCode> items;
  for (int i = 0; i < limit; ++i, offset += 4) {
    if (offset + 4 > size) {
      return std::nullopt;
    }
    if (file[offset] == kListEnd) {
      break;
    }
    items.push_back(static_cast<OutputItemCode>(loadU32(file + offset)));
  }
  return items;
}

std::optional<StoredSettings> readSettings(const std::uint8_t* file, std::uint64_t size,
                                           std::uint32_t settingsLength) {
  // The stream stays empty for the caller to fill, and a hub recording keeps inchUnits true
  // because it returns before the unit flags are read.
  StoredSettings settings{{}, static_cast<TrackerCode>(file[kTrackerCodeOffset]), {}, 0.0f, true};
  if (settings.trackerCode == kHubTracker) {
    auto items = readItemList(file, size, kHubItemsOffset, kHubListEntries);
    if (!items) {
      return std::nullopt;
    }
    settings.items = std::move(*items);
    settings.frameRate = trackerOf(kHubTracker).storedRate;
    return settings;
  }
  const std::uint32_t selectorOffset = rateSelectorOffset(settings.trackerCode);
  // This also covers the unit flags read below, since both selector places lie after them.
  if (selectorOffset + 4 > size) {
    return std::nullopt;
  }
  settings.inchUnits = (file[kUnitFlagsOffset] & kMetricFlag) == 0;
  settings.frameRate = frameRateFor(settings.trackerCode, loadU32(file + selectorOffset));
  const std::uint64_t listsLength = std::uint64_t{kOutputListSize} * file[kListCountOffset];
  const std::uint64_t blockEnd = std::uint64_t{kSettingsOffset} + settingsLength;
  if (listsLength > blockEnd) {
    return std::nullopt;
  }
  // Only the first list is read: with 400 bytes of settings and 2 lists, the block ends at 432 and
  // reading starts at 432 - 160 = 272.
  auto items = readItemList(file, size, blockEnd - listsLength, kOutputListEntries);
  if (!items) {
    return std::nullopt;
  }
  settings.items = std::move(*items);
  return settings;
}

}  // namespace

std::optional<StoredSettings> readStoredSettings(const std::uint8_t* file, std::uint64_t size) {
  if (file == nullptr || size < kFramingBytes) {
    return std::nullopt;
  }
  const std::uint32_t settingsLength = loadU32(file + kSettingsLengthOffset);
  // The size is at least kFramingBytes here, so the subtraction cannot wrap; passing keeps the
  // stream's length field inside the file.
  if (size - kFramingBytes < settingsLength) {
    return std::nullopt;
  }
  const std::uint32_t payloadLength = loadU32(file + kSettingsOffset + settingsLength);
  if (std::uint64_t{kFramingBytes} + settingsLength + payloadLength != size) {
    return std::nullopt;
  }
  std::optional<StoredSettings> settings = readSettings(file, size, settingsLength);
  if (settings) {
    settings->stream = {file + kFramingBytes + settingsLength, payloadLength};
  }
  return settings;
}

}  // namespace vantrel
