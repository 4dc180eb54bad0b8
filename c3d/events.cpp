/*
 * Writes a recording's events as a C3D parameter group named EVENT. Each event is turned into
 * texts, a split time and fixed icon and flag words, and these go into parallel parameters in
 * which the same position belongs to the same event. writeEventGroup() writes the group as a
 * trial, measures it, and takes it back to try fewer events when it exceeds the room given.
 */
#include "c3d/events.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "base/bytes.h"
#include "c3d/format.h"
#include "c3d/parameters.h"

namespace vantrel {

namespace {

constexpr std::int16_t kNoIcon = 0;
constexpr std::int16_t kNoFlag = 0;
constexpr double kSecondsPerMinute = 60.0;
// TIMES holds each event's time as two floats: whole minutes, then the seconds after them.
constexpr std::uint8_t kTimeFloats = 2;

struct KindTexts {
  std::string_view label;
  // What happened, after the button's name in a description.
  std::string_view change;
};

// By EventKind.
constexpr KindTexts kKindTexts[] = {
    {"Press", "pressed"},
    {"Release", "released"},
    {"Sync", "changed"},
};

std::string buttonName(const Event& event, bool hubSources) {
  return std::string(hubSources ? "hub " : "").append(std::to_string(event.source));
}

// Each text padded with spaces to the longest, one after the other.
std::string fixedWidthTexts(std::span<const std::string> texts, std::size_t width) {
  // The width must be at least each text's length, as longest() gives it, or the unsigned
  // difference wraps round. "Press" and "Release" at width 7 give "Press  Release".
  std::string joined;
  for (const std::string& text : texts) {
    joined.append(text).append(width - text.size(), ' ');
  }
  return joined;
}

std::size_t longest(std::span<const std::string> texts) {
  // Starting at 1 keeps the width above zero even when all texts are empty.
  std::size_t width = 1;
  for (const std::string& text : texts) {
    width = std::max(width, text.size());
  }
  return width;
}

std::int32_t writeTexts(std::vector<std::uint8_t>& out, std::string_view name, int group,
                        std::span<const std::string> texts, std::string_view description) {
  // The width is also the parameter's first dimension, stored in one byte, so a text may have at
  // most 255 characters.
  const std::size_t width = longest(texts);
  return writeEntries(out, name, group, ParameterType::Character,
                      {static_cast<std::uint8_t>(width)}, fixedWidthTexts(texts, width), width,
                      description);
}

// Whole minutes and the seconds after them, worked out in double precision so that the
// seconds of an hour's event lose nothing that the time had.
std::string timeEntries(std::span<const Event> events) {
  std::string data;
  for (const Event& event : events) {
    // A time of 125.5 s becomes 2 and 5.5. The subtraction comes before the narrowing to float.
    const double minutes = std::floor(event.time / kSecondsPerMinute);
    std::uint8_t entry[kTimeFloats * sizeof(float)];
    storeFloat(entry, static_cast<float>(minutes));
    storeFloat(entry + sizeof(float),
               static_cast<float>(static_cast<double>(event.time) - minutes * kSecondsPerMinute));
    data.append(reinterpret_cast<const char*>(entry), sizeof entry);
  }
  return data;
}

std::string wordEntries(std::size_t count, std::int16_t value) {
  std::string data;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t entry[2];
    storeU16(entry, static_cast<std::uint16_t>(value));
    data.append(reinterpret_cast<const char*>(entry), sizeof entry);
  }
  return data;
}

std::int32_t writeGroupOf(std::vector<std::uint8_t>& out, std::span<const Event> events,
                          bool hubSources, int group) {
  std::vector<std::string> contexts;
  std::vector<std::string> labels;
  std::vector<std::string> descriptions;
  for (const Event& event : events) {
    // One pass in event order fills the three lists, which keeps them in step with the times
    // written below.
    EventTexts texts = eventTexts(event, hubSources);
    contexts.push_back(std::move(texts.context));
    labels.push_back(std::move(texts.label));
    descriptions.push_back(std::move(texts.description));
  }
  const auto used = static_cast<std::int16_t>(events.size());
  std::int32_t total = writeGroup(out, "EVENT", "Events", group);
  total += writeParameter(out, "USED", "Number of events", group, sizeof used, &used);
  total +=
      writeEntries(out, "TIMES", group, ParameterType::Float, {kTimeFloats}, timeEntries(events),
                   kTimeFloats * sizeof(float), "Event times: minutes, then seconds");
  total += writeTexts(out, "CONTEXTS", group, contexts, "What the event happened to");
  total += writeTexts(out, "LABELS", group, labels, "Event labels");
  total += writeTexts(out, "DESCRIPTIONS", group, descriptions, "Event descriptions");
  total += writeEntries(out, "ICON_IDS", group, ParameterType::Integer, {},
                        wordEntries(events.size(), kNoIcon), sizeof kNoIcon, "Event icons");
  total += writeEntries(out, "GENERIC_FLAGS", group, ParameterType::Integer, {},
                        wordEntries(events.size(), kNoFlag), sizeof kNoFlag, "Event flags");
  return total;
}

}  // namespace

EventTexts eventTexts(const Event& event, bool hubSources) {
  // The kind is the index into the table, so the two must keep the same order.
  const KindTexts& kind = kKindTexts[static_cast<std::size_t>(event.kind)];
  // The texts of a sync change name no button, so the event's source is not used.
  if (event.kind == EventKind::SyncChanged) {
    return {"Sync", std::string(kind.label),
            std::string("External sync input ").append(kind.change)};
  }
  // A press from source 2 gives "Stylus 2", "Press" and "Stylus of sensor 2 pressed"; with hub
  // sources the context is "Stylus hub 2" and the description "Stylus of hub 2 pressed".
  const std::string button = buttonName(event, hubSources);
  return {std::string("Stylus ").append(button), std::string(kind.label),
          std::string("Stylus of ")
              .append(hubSources ? "" : "sensor ")
              .append(button)
              .append(" ")
              .append(kind.change)};
}

// Events past what USED counts, or past the room, stay in the CSV events table alone: the
// first as many as fit, found by shrinking the count in proportion until the group fits.
EventGroupWritten writeEventGroup(std::vector<std::uint8_t>& out, const Analysis& analysis,
                                  int group, std::size_t room) {
  const bool hubSources = analysis.layout.form == RecordForm::Hub;
  std::size_t events = std::min<std::size_t>(analysis.events.size(), kMostGroupEvents);
  const std::size_t start = out.size();
  while (events > 0) {
    const std::span<const Event> held(analysis.events.data(), events);
    const auto size = static_cast<std::size_t>(writeGroupOf(out, held, hubSources, group));
    if (size <= room) {
      return {static_cast<std::int32_t>(size), events};
    }
    // Takes back the trial group, so that the next one starts at the same place and giving up
    // leaves the buffer as it was.
    out.resize(start);
    // With 100 events, 5000 bytes and a room of 3000 this tries 60 next. Names and descriptions of
    // the parameters do not shrink with the count, so that can still be too large; events - 1
    // guarantees that the count falls each time and the loop ends.
    events = std::min(events - 1, events * room / size);
  }
  // No group was written: there were no events, or not even one fitted.
  return {0, 0};
}

}  // namespace vantrel
