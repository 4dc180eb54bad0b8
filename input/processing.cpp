/*
 * Turns a stream and its settings into one result that carries the outcome, the settings as read
 * and whatever was found. The layout comes first because decoding reads through it, and the
 * plausibility checks come last because they need decoded samples, so they run only on a done
 * outcome.
 */
#include "input/processing.h"

#include <new>

#include "input/decoding.h"
#include "input/record_layout.h"

namespace vantrel {

namespace {

Analysis settingsOf(const Settings& settings) {
  Analysis analysis;
  analysis.tracker = settings.tracker;
  analysis.items = settings.items;
  analysis.frameRate = settings.rate;
  analysis.inchUnits = settings.inchUnits;
  // An unset unit counts as degrees here; decoded() also hands the optional itself to
  // decodeRecords, where unset can still be told from chosen.
  analysis.anglesInDegrees = settings.anglesInDegrees.value_or(true);
  return analysis;
}

// What the records say, with the settings they were read with, or why they say nothing.
Analysed decoded(std::span<const std::uint8_t> stream, const Settings& settings,
                 const ProgressHook& progress) {
  Analysed analysed{{}, settingsOf(settings), {}};
  Analysis& analysis = analysed.analysis;
  const std::optional<RecordLayout> layout =
      recordLayoutFor(settings.tracker, settings.items, stream.data());
  if (!layout) {
    analysed.outcome = {OutcomeKind::NoRecordLayout};
    return analysed;
  }
  // The layout holds a bare pointer into the stream, so the stream's bytes must outlive its use.
  analysis.layout = *layout;
  analysed.outcome = decodeRecords(stream, analysis, settings.anglesInDegrees, progress);
  if (analysed.outcome.kind == OutcomeKind::Stopped) {
    // Starting again from the settings drops the layout and anything decoded before the stop.
    analysis = settingsOf(settings);
  }
  return analysed;
}

}  // namespace

Analysed analyse(std::span<const std::uint8_t> stream, const Settings& settings,
                 const ProgressHook& progress) {
  try {
    Analysed analysed = decoded(stream, settings, progress);
    if (analysed.outcome.done()) {
      Analysis& analysis = analysed.analysis;
      analysed.checks = checkPlausibility(stream, analysis);
      analysis.warnings = plausibilityWarnings(analysed.checks, analysis);
    }
    return analysed;
  } catch (const std::bad_alloc&) {
    return {{OutcomeKind::OutOfMemory}, settingsOf(settings), {}};
  }
}

Settings storedSettingsOf(const StoredSettings& stored) {
  // The angle unit is left out, so anglesInDegrees stays empty and anglesFrom stays Default.
  return {.tracker = stored.trackerCode,
          .items = stored.items,
          .rate = stored.frameRate,
          .inchUnits = stored.inchUnits,
          .trackerFrom = SettingSource::Stored,
          .itemsFrom = SettingSource::Stored,
          .rateFrom = SettingSource::Stored,
          .distanceFrom = SettingSource::Stored};
}

}  // namespace vantrel
