// The one recipe that turns a record stream and its settings into an analysis: the record layout
// from the tracker and the output items, the decoding of the records, the frame rate settled
// once, and the checks of the samples against the settings. The converter, detection and every
// front end call it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "input/analysis.h"
#include "input/catalogue.h"
#include "input/outcome.h"
#include "input/plausibility.h"
#include "input/progress.h"
#include "input/tmot_reader.h"

namespace vantrel {

// Where a setting came from, so that a front end can say what was assumed.
enum class SettingSource : std::uint8_t {
  // Nothing said it: the tracker's default.
  Default,
  // A .tmot recording stores it.
  Stored,
  // The user named it.
  Given,
  // The data suggested it.
  Detected,
};

struct Settings {
  TrackerCode tracker = kUnknownTracker;
  std::vector<OutputItemCode> items;
  // Frames per second before the tracker's own rule: trackers that share one rate among their
  // sensors take theirs from the sensor count.
  float rate = 0.0f;
  bool inchUnits = true;
  // Degrees or radians; unset, the first samples of the sensors decide.
  std::optional<bool> anglesInDegrees = std::nullopt;
  SettingSource trackerFrom = SettingSource::Default;
  SettingSource itemsFrom = SettingSource::Default;
  SettingSource rateFrom = SettingSource::Default;
  SettingSource distanceFrom = SettingSource::Default;
  SettingSource anglesFrom = SettingSource::Default;
};

struct Analysed {
  // Done, NoRecordLayout, NoCompleteFrame, Stopped or OutOfMemory.
  Outcome outcome;
  // The settings as read and what the records say: what decoding found stays when it found no
  // complete frame; nothing stays when it was stopped or ran out of memory. The warnings are
  // those of a successful analysis.
  Analysis analysis;
  // The checks of the samples, whose failures the warnings name; empty unless Done.
  PlausibilityReport checks;
};

Analysed analyse(std::span<const std::uint8_t> stream, const Settings& settings,
                 const ProgressHook& progress = {});

// The settings a .tmot recording stores; the first samples decide the angle unit.
Settings storedSettingsOf(const StoredSettings& stored);

}  // namespace vantrel
