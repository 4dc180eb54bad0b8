#include "app/convert/recording.h"

#include <cstdio>

#include "app/file_names.h"
#include "base/names.h"
#include "conversion/tmot_settings.h"
#include "input/detection.h"
#include "input/rate_text.h"

namespace vantrel {

namespace {

// The proposals a failure names at most.
constexpr std::size_t kListedProposals = 3;

// As the window's Open of a .tmot file: the stored settings are read and processed.
Outcome openWithSettings(C3DStream& converter, const InputBuffer& input, std::string_view path) {
  if (extensionOf(path) != "tmot") {
    return {OutcomeKind::NoSettings};
  }
  return openWithStoredSettings(converter, input.data(), input.length());
}

// As choosing a tracker in the window and pressing Process.
Outcome processWithTracker(C3DStream& converter, const ConvertOptions& options) {
  const TrackerEntry& tracker = trackerOf(*options.tracker);
  converter.trackerCode = tracker.code;
  converter.outputItems = options.items.value_or(
      std::vector<OutputItemCode>(tracker.defaultItems.begin(), tracker.defaultItems.end()));
  const float rate = options.rate.value_or(parseRateText(tracker.rateText.value_or(" ")));
  return converter.tryProcess(options.degrees.value_or(true), !options.metric, rate);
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

// The settings its data suggest, or why none can be told; the detection goes to `detected`.
Expected<SettingsProposal> detectedSettings(std::span<const std::uint8_t> stream,
                                            std::string_view path, const ConvertOptions& options,
                                            std::optional<Detection>& detected) {
  const Detection& detection = detected.emplace(detectSettings(stream, knownSettings(options)));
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

// As choosing the detected tracker and items in the window and pressing Process; what the
// options name takes the place of what was detected. The angle unit detected is the one read,
// not the one a first sample would suggest.
Outcome processWithDetected(C3DStream& converter, const ConvertOptions& options,
                            const SettingsProposal& detected) {
  converter.trackerCode = detected.tracker;
  converter.outputItems = options.items.value_or(detected.items);
  const bool degrees = options.degrees.value_or(detected.anglesInDegrees);
  converter.forcedAnglesInDegrees = degrees;
  return converter.tryProcess(degrees, options.metric ? false : detected.inchUnits,
                              options.rate.value_or(detected.rate));
}

// The angle unit is no override: it was forced before the recording was opened.
bool overridesGiven(const ConvertOptions& options) {
  return options.rate || options.items || options.metric;
}

// The stored settings are where opening left them: processing keeps the items and the unit,
// and changes the frame rate only for trackers 7 and 8, which take it from the sensor count
// whatever rate they are given.
Outcome processWithOverrides(C3DStream& converter, const ConvertOptions& options) {
  if (options.items) {
    converter.outputItems = *options.items;
  }
  return converter.tryProcess(converter.anglesInDegrees, !options.metric && converter.inchUnits,
                              options.rate.value_or(converter.frameRate));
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

// Why processing `input` failed.
std::string processingFailure(const Outcome& outcome, std::string_view input) {
  for (const ProcessingFailure& failure : kProcessingFailures) {
    if (failure.kind == outcome.kind) {
      return std::string(failure.words) + quotedName(input);
    }
  }
  return "cannot convert " + quotedName(input);
}

}  // namespace

std::optional<std::string> processRecording(C3DStream& converter, const InputBuffer& input,
                                            const ConvertOptions& options, std::string_view path,
                                            std::optional<Detection>* detected) {
  const Outcome opened = openWithSettings(converter, input, path);
  if (opened.kind == OutcomeKind::Stopped) {
    return processingFailure(opened, path);
  }
  Outcome processed = opened;
  if (options.detect && opened.kind == OutcomeKind::NoSettings) {
    converter.loadStream(input.data(), input.length());
    std::optional<Detection> detection;
    const Expected<SettingsProposal> settings =
        detectedSettings(converter.stream(), path, options, detected ? *detected : detection);
    if (!settings) {
      return settings.reason();
    }
    processed = processWithDetected(converter, options, *settings);
  } else if (options.tracker) {
    if (!opened) {
      converter.loadStream(input.data(), input.length());
    }
    if (*options.tracker == kUnknownTracker) {
      return "the tracker 'Unknown' cannot be processed";
    }
    processed = processWithTracker(converter, options);
  } else if (opened.kind == OutcomeKind::NoSettings) {
    return quotedName(path) + " holds no usable tracker settings; name one with " +
           std::string(options.names->tracker) + detectionHint(input, options);
  } else if (!opened) {
    // Settings that the file stores may still be wrong for its records.
    return processingFailure(opened, path) + " under its stored settings; " +
           std::string(options.names->tracker) + " reads it as a raw stream";
  } else if (overridesGiven(options)) {
    processed = processWithOverrides(converter, options);
  }
  if (!processed) {
    return processingFailure(processed, path);
  }
  // Common readers cannot open a file of 0 frames per second.
  if (!(converter.frameRate > 0.0f)) {
    return quotedName(path) + " has no frame rate above 0; give one with " +
           std::string(options.names->rate);
  }
  return std::nullopt;
}

std::optional<std::string> openRecording(const ConvertOptions& options, const std::string& path,
                                         FileSystem& files, InputBuffer& input,
                                         C3DStream& converter, const ProgressHook& progress,
                                         std::optional<Detection>* detected) {
  if (std::optional<std::string> refused = notARecording(options, path)) {
    return refused;
  }
  Expected<InputBuffer> read = files.readWholeFile(path);
  if (!read) {
    return "cannot read " + quotedName(path) + ": " + read.reason();
  }
  input = std::move(*read);
  converter.forcedAnglesInDegrees = options.degrees;
  converter.progress = progress;
  const std::optional<std::string> failed =
      processRecording(converter, input, options, path, detected);
  // A file that changed while it was read explains any failure best.
  if (const std::optional<Failure> damage = input.damage()) {
    return "cannot read " + quotedName(path) + ": " + damage->reason;
  }
  return failed;
}

// A C3D file given as an input is most likely a slip, and the save beside it would aim at the
// file itself: it is said so before anything else. With --tracker the user insists that it holds
// a raw stream.
std::optional<std::string> notARecording(const ConvertOptions& options, std::string_view input) {
  if (!options.tracker && sameName(extensionOf(fileNameOf(input)), kC3DExtension)) {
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

std::string angleUnit(const C3DStream& converter, const ConvertOptions& options) {
  if (!converter.recordLayout.hasEuler) {
    return "no Euler angles";
  }
  return std::string(converter.anglesInDegrees ? "degrees" : "radians") +
         (options.degrees ? " (as given)" : " (detected)");
}

}  // namespace vantrel
