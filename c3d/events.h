// The EVENT parameter group: every event of a recording with a context, a label and a
// description that a person can read, where the header holds 18 events at most, each with a
// label of four characters alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/analysis.h"

namespace vantrel {

// The most events the header holds.
inline constexpr std::size_t kHeaderEvents = 18;

// The most events the group's USED, a signed 16-bit integer, counts.
inline constexpr std::size_t kMostGroupEvents = 32767;

// How readers show an event.
struct EventTexts {
  // What changed: "Stylus 1" (sensor 1's button), "Stylus hub 0" (hub 0's button) or "Sync".
  std::string context;
  // How it changed: "Press", "Release" or "Sync".
  std::string label;
  std::string description;
};

// `hubSources`: the recording's buttons are numbered by hub, not by sensor.
EventTexts eventTexts(const Event& event, bool hubSources);

struct EventGroupWritten {
  // Bytes appended.
  std::int32_t size;
  // The events it holds: the first this many, all of them unless `room` was too small.
  std::size_t events;
};

// Appends the group as group number `group` when the recording has events, in no more than
// `room` bytes: with too little room for every event, it holds as many of the first as fit.
EventGroupWritten writeEventGroup(std::vector<std::uint8_t>& out, const Analysis& analysis,
                                  int group, std::size_t room);

}  // namespace vantrel
