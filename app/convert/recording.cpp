#include "app/convert/recording.h"

#include <cstdio>

#include "app/file_names.h"
#include "base/names.h"
#include "input/detection.h"
#include "input/rate_text.h"
#include "input/tmot_reader.h"

namespace vantrel {

namespace {

// The proposals a failure names at most.
constexpr std::size_t kListedProposals = 3;

// The settings a .tmot recording stores, with the angle unit when the options give it.
std::optional<Settings> storedSettings(const InputBuffer& input, std::string_view path,
                                       const ConvertOptions& options,
                                       std::span<const std::uint8_t>& stream) {
  if (extensionOf(path) != kTmotExtension) {
    return std::nullopt;
  }
  const std::optional<StoredSettings> stored = readStoredSettings(input.data(), input.length());
  if (!stored) {
    return std::nullopt;
  }
  stream = stored->stream;
  Settings settings = storedSettingsOf(*stored);
  if (options.degrees && !options.keepStoredSettings) {
    settings.anglesInDegrees = options.degrees;
    settings.anglesFrom = SettingSource::Given;
  }
  return settings;
}

// What the options name takes the place of the settings.
Settings withOverrides(Settings settings, const ConvertOptions& options) {
  if (options.items) {
    settings.items = *options.items;
    settings.itemsFrom = SettingSource::Given;
  }
  if (options.rate) {
    settings.rate = *options.rate;
    settings.rateFrom = SettingSource::Given;
  }
  if (options.metric) {
    settings.inchUnits = false;
    settings.distanceFrom = SettingSource::Given;
  }
  if (options.degrees) {
    settings.anglesInDegrees = options.degrees;
    settings.anglesFrom = SettingSource::Given;
  }
  return settings;
}

// As choosing a tracker in the window: its default items and rate text, in inches.
Settings trackerSettings(const ConvertOptions& options) {
  const TrackerEntry& tracker = trackerOf(*options.tracker);
  return withOverrides({.tracker = tracker.code,
                        .items = std::vector<OutputItemCode>(tracker.defaultItems.begin(),
                                                             tracker.defaultItems.end()),
                        .rate = rateOrZero(tracker.rateText.value_or(" ")),
                        .trackerFrom = SettingSource::Given},
                       options);
}

// The detected settings, with the angle unit read rather than the one a first sample would
// suggest; what the options name takes their place.
Settings detectedSettingsOf(const SettingsProposal& detected, const ConvertOptions& options) {
  return withOverrides({.tracker = detected.tracker,
                        .items = detected.items,
                        .rate = detected.rate,
                        .inchUnits = detected.inchUnits,
                        .anglesInDegrees = detected.anglesInDegrees,
                        .trackerFrom = SettingSource::Detected,
                        .itemsFrom = SettingSource::Detected,
                        .rateFrom = SettingSource::Default,
                        .distanceFrom = SettingSource::Default,
                        .anglesFrom = SettingSource::Detected},
                       options);
}

// What --detect would do with a raw stream, for the reason it fails without.
std::string detectionHint(const InputBuffer& input, const ConvertOptions& options) {
  const Detection detection =
      detectSettings({input.data(), input.length()}, knownSettings(options));
  if (detection.proposals.empty()) {
    return "";
  }
  return ", or try " + std::string(options.names->detect) +
         (detection.clear ? " (the data suggest "
                          : " (the data fit more than one reading, such as ") +
         proposalText(detection.proposals.front()) + ")";
}

std::string nameTheSettings(const ConvertOptions& options) {
  return "name the settings with " + std::string(options.names->tracker) + " and " +
         std::string(options.names->items);
}

// The proposals that can be told apart, and why the data cannot tell, in one line.
std::string proposalsText(const Detection& detection) {
  std::string text;
  for (std::size_t i = 0; i < detection.proposals.size() && i < kListedProposals; ++i) {
    char score[16];
    std::snprintf(score, sizeof score, " (%.2f)", detection.proposals[i].score);
    const SettingsProposal& proposal = detection.proposals[i];
    const std::string unit = !carriesEulerAngles(proposal.items) ? ""
                             : proposal.anglesInDegrees          ? " in degrees"
                                                                 : " in radians";
    text += (i == 0 ? "" : "; ") + proposalText(proposal) + unit + score;
  }
  return text;
}

// The settings its data suggest, or why none can be told.
Expected<SettingsProposal> clearProposal(const Detection& detection, std::string_view path,
                                         const ConvertOptions& options) {
  if (detection.proposals.empty()) {
    return Failure{quotedName(path) +
                   (detection.recordsFound
                        ? " holds records that no list of output items Vantrel knows describes; " +
                              nameTheSettings(options)
                        : std::string(" holds no records of any tracker that Vantrel knows"))};
  }
  if (!detection.clear) {
    return Failure{"the data of " + quotedName(path) + " fit more than one reading, best first: " +
                   proposalsText(detection) + "; " + nameTheSettings(options) +
                   ", and the angle unit with " + std::string(options.names->angleUnit)};
  }
  return detection.proposals.front();
}

struct ProcessingFailure {
  OutcomeKind kind;
  std::string_view words;
};

constexpr ProcessingFailure kProcessingFailures[] = {
    {OutcomeKind::NoRecordLayout, "the output item list describes no readable record in "},
    {OutcomeKind::NoCompleteFrame, "no complete frame found in "},
    {OutcomeKind::OutOfMemory, "not enough memory to convert "},
    {OutcomeKind::Stopped, "stopped while reading "},
};

// Why analysing `input` failed.
std::string processingFailure(const Outcome& outcome, std::string_view input) {
  for (const ProcessingFailure& failure : kProcessingFailures) {
    if (failure.kind == outcome.kind) {
      return std::string(failure.words) + quotedName(input);
    }
  }
  return "cannot convert " + quotedName(input);
}

// The angle unit is no override: it is read as given with the stored settings.
bool overridesGiven(const ConvertOptions& options) {
  return !options.keepStoredSettings && (options.rate || options.items || options.metric);
}

// Analyses the stream with the settings into `opened`.
Outcome analyseInto(OpenedRecording& opened, std::span<const std::uint8_t> stream,
                    Settings settings, const ProgressHook& progress) {
  Analysed analysed = analyse(stream, settings, progress);
  opened.stream = stream;
  opened.settings = std::move(settings);
  opened.analysis = std::move(analysed.analysis);
  return analysed.outcome;
}

// A .tmot recording under its stored settings: they hold, and the data only warn when they
// clearly read otherwise; what the options name takes their place.
std::optional<std::string> analyseStored(OpenedRecording& opened, const ConvertOptions& options,
                                         std::string_view path, Settings stored,
                                         std::span<const std::uint8_t> stream,
                                         const ProgressHook& progress) {
  const Outcome read = analyseInto(opened, stream, stored, progress);
  if (!read) {
    // Settings that the file stores may still be wrong for its records.
    return processingFailure(read, path) +
           (read.kind == OutcomeKind::Stopped
                ? std::string()
                : " under its stored settings; " + std::string(options.names->tracker) +
                      " reads it as a raw stream");
  }
  if (std::optional<std::string> doubt = otherReading(stream, opened.analysis)) {
    opened.analysis.warnings.push_back(std::move(*doubt));
  }
  if (!overridesGiven(options)) {
    return std::nullopt;
  }
  const Outcome overridden =
      analyseInto(opened, stream, withOverrides(std::move(stored), options), progress);
  return overridden ? std::nullopt : std::optional(processingFailure(overridden, path));
}

// A raw stream, or a .tmot recording read as one, with the settings the options name or its
// data suggest.
std::optional<std::string> analyseRaw(OpenedRecording& opened, const ConvertOptions& options,
                                      std::string_view path, std::span<const std::uint8_t> stream,
                                      const ProgressHook& progress) {
  Settings settings;
  if (options.tracker) {
    if (*options.tracker == kUnknownTracker) {
      return "the tracker 'Unknown' cannot be processed";
    }
    settings = trackerSettings(options);
  } else if (options.detect) {
    const Detection& detection =
        opened.detection.emplace(detectSettings(stream, knownSettings(options)));
    const Expected<SettingsProposal> proposal = clearProposal(detection, path, options);
    if (!proposal) {
      return proposal.reason();
    }
    settings = detectedSettingsOf(*proposal, options);
  } else {
    return quotedName(path) + " holds no usable tracker settings; name one with " +
           std::string(options.names->tracker) + detectionHint(opened.input, options);
  }
  const Outcome read = analyseInto(opened, stream, std::move(settings), progress);
  return read ? std::nullopt : std::optional(processingFailure(read, path));
}

// Reads the stored settings, or the settings of a raw stream, and analyses the records.
std::optional<std::string> analyseRecording(OpenedRecording& opened, const ConvertOptions& options,
                                            std::string_view path, const ProgressHook& progress) {
  const std::span<const std::uint8_t> whole(opened.input.data(), opened.input.length());
  std::span<const std::uint8_t> stream = whole;
  if (std::optional<Settings> stored = storedSettings(opened.input, path, options, stream)) {
    // With --tracker a .tmot recording whose settings read well is its stored stream read as
    // another tracker's, unless the tracker is for raw streams alone.
    if (!options.tracker || options.keepStoredSettings) {
      return analyseStored(opened, options, path, std::move(*stored), stream, progress);
    }
    if (!analyse(stream, *stored, progress).outcome) {
      stream = whole;
    }
  }
  return analyseRaw(opened, options, path, stream, progress);
}

}  // namespace

std::optional<std::string> openRecording(const ConvertOptions& options, const std::string& path,
                                         FileSystem& files, OpenedRecording& opened,
                                         const ProgressHook& progress) {
  if (std::optional<std::string> refused = notARecording(options, path)) {
    return refused;
  }
  Expected<InputBuffer> read = files.readWholeFile(path);
  // The system's words end the reason, as callers that tell errors apart by them expect.
  if (!read && files.filesInFolder(path)) {
    std::string reason = "cannot read " + quotedName(path);
    return reason.append(" (a folder: give the recordings in it, e.g. ")
        .append(printableName(path))
        .append("/*.tmot): ")
        .append(read.reason());
  }
  if (!read) {
    return "cannot read " + quotedName(path) + ": " + read.reason();
  }
  opened.input = std::move(*read);
  std::optional<std::string> failed = analyseRecording(opened, options, path, progress);
  // Common readers cannot open a file of 0 frames per second.
  if (!failed && !(opened.analysis.frameRate > 0.0f)) {
    failed = quotedName(path) + " has no frame rate above 0; give one with " +
             std::string(options.names->rate);
  }
  // A file that changed while it was read explains any failure best.
  if (const std::optional<Failure> damage = opened.input.damage()) {
    return "cannot read " + quotedName(path) + ": " + damage->reason;
  }
  return failed;
}

// A C3D file given as an input is most likely a slip, and the save beside it would aim at the
// file itself: it is said so before anything else. With --tracker the user insists that it holds
// a raw stream.
std::optional<std::string> notARecording(const ConvertOptions& options, std::string_view input) {
  const bool insisted = options.tracker && !options.keepStoredSettings;
  if (!insisted && sameName(extensionOf(fileNameOf(input)), kC3DExtension)) {
    return quotedName(input) + " is a C3D file, not a recording: give a .tmot recording or, " +
           "with " + std::string(options.names->tracker) + ", a raw record stream";
  }
  return std::nullopt;
}

KnownSettings knownSettings(const ConvertOptions& options) {
  return {.inchUnits = options.metric ? std::optional(false) : std::nullopt,
          .anglesInDegrees = options.degrees,
          .rate = options.rate};
}

std::string detectedText(const Detection& detection) {
  std::string text = proposalText(detection.proposals.front());
  for (const std::string& unknown : detection.unknowns) {
    text += "; " + unknown;
  }
  return text;
}

std::string angleUnit(const Analysis& analysis, const Settings& settings) {
  if (!analysis.layout.hasEuler) {
    return "no Euler angles";
  }
  return std::string(angleUnitName(analysis.anglesInDegrees)) +
         (settings.anglesFrom == SettingSource::Given ? " (as given)" : " (detected)");
}

}  // namespace vantrel
