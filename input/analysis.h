// What processing found in a recording, under the settings it read the recording with: a value
// that every output of the recording is made from.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/catalogue.h"
#include "input/record_layout.h"

namespace vantrel {

// Source number of an external-sync event; any other number names a stylus button.
inline constexpr std::int32_t kSyncEventSource = 255;

enum class EventKind : std::uint8_t { Pressed, Released, SyncChanged };

// The kind's name, as the command line's outputs write it.
inline std::string_view eventKindName(EventKind kind) {
  constexpr std::string_view kNames[] = {"press", "release", "sync"};
  return kNames[static_cast<std::size_t>(kind)];
}

struct Event {
  // Seconds from the first frame.
  float time;
  // The sensor or hub whose button changed, or kSyncEventSource.
  std::int32_t source;
  EventKind kind;
};

// Each button's events alternate, a press first: the kinds of events with these sources.
std::vector<EventKind> eventKinds(std::span<const std::int32_t> sources);

// How every front end names an angle unit.
inline std::string_view angleUnitName(bool degrees) {
  return degrees ? "degrees" : "radians";
}

struct Analysis {
  // The settings.
  TrackerCode tracker = kUnknownTracker;
  std::vector<OutputItemCode> items;
  RecordLayout layout{};
  // Frames per second, as processing ends with it.
  float frameRate = 0.0f;
  bool anglesInDegrees = true;
  bool inchUnits = true;

  // What the records say.
  // The distinct sensor numbers, ascending; a sensor's index is its place here.
  std::vector<std::uint32_t> sensorNumbers;
  // Frames in which every sensor has a record.
  std::int32_t frameCount = 0;
  std::vector<Event> events;
  // Where the samples look wrong for the settings, one line each (input/plausibility.h).
  std::vector<std::string> warnings;

  // An origin per sensor, and three axis tips when the records carry an orientation.
  int pointsPerSensor() const { return layout.hasOrientation() ? 4 : 1; }
  std::uint16_t pointCount() const {
    return static_cast<std::uint16_t>(static_cast<int>(sensorNumbers.size()) * pointsPerSensor());
  }
};

}  // namespace vantrel
