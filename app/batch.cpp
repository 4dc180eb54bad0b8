/*
 * Turns the paths a user drops or picks into one batch, and gathers the report of it while
 * convertBatch does the converting. The question about files to replace and the conversion both
 * start from the options of batchOptions, so they speak of the same folder and format. Settings
 * for raw streams are settled once, before the first conversion, from the request or from the data
 * of the first raw stream. Each result then passes through one callback, which feeds both the
 * counts and the rows.
 */
#include "app/batch.h"

#include <algorithm>
#include <sstream>
#include <thread>

#include "app/convert/convert_command.h"
#include "app/convert/recording.h"
#include "app/file_names.h"
#include "base/counted.h"
#include "base/names.h"
#include "base/printable.h"
#include "files/paths.h"
#include "input/detection.h"

namespace vantrel {

namespace {

// The window's words for the settings, where a reason asks the user to give one.
constexpr SettingNames kWindowNames{.tracker = "the Tracker list",
                                    .items = "the Output list",
                                    .rate = "the Frame Rate box",
                                    .angleUnit = "the Radians box",
                                    .detect = "opening it alone",
                                    .output = "the folder chosen",
                                    .format = "the file type",
                                    .noClobber = "the answer not to replace files"};

// Conversions at once: each holds a recording in memory, and more than the processor runs at
// once only wait for the disk.
constexpr unsigned kMostBatchJobs = 4;
constexpr unsigned kBatchJobsWhenUnknown = 2;

constexpr std::string_view kIndent = "    ";
// replaceQuestion writes the first path alone by name, so this count only splits the named file
// from the "more files"; a larger value here would not name more of them.
constexpr std::size_t kExistingNamed = 1;

bool isRecordingName(std::string_view name) {
  const std::string_view extension = extensionOf(name);
  return sameName(extension, kTmotExtension) || sameName(extension, kRawStreamExtension);
}

// Wider than isRecordingName: a path chosen by itself may have any extension, so whatever is not
// .tmot counts as raw, a name without an extension included.
bool isRawStream(std::string_view path) {
  return !sameName(extensionOf(fileNameOf(path)), kTmotExtension);
}

// The standard library answers 0 when it cannot tell the processors: 0 gives 2 jobs, 2 gives 2 and
// 16 gives 4.
unsigned batchJobs() {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? kBatchJobsWhenUnknown : std::min(processors, kMostBatchJobs);
}

// Leaves the raw stream settings out; convertInBatch adds them with useRawSettings, while
// existingOutputs does without.
ConvertOptions batchOptions(const BatchRequest& request) {
  ConvertOptions options;
  options.names = &kWindowNames;
  options.inputs = request.inputs;
  options.output = request.folder;
  // Set outright, since the path of a chosen folder need not end in a separator, and with one
  // input it could be taken for a file's name.
  options.outputIsFolder = true;
  options.format = request.choice.format;
  options.units = request.choice.unit;
  options.noClobber = request.keepExisting;
  options.keepStoredSettings = true;
  options.jobs = batchJobs();
  return options;
}

void useRawSettings(ConvertOptions& options, const RawStreamSettings& raw) {
  options.tracker = raw.tracker;
  options.items = raw.items;
  options.rate = raw.rate;
  options.degrees = raw.anglesInDegrees;
  options.metric = raw.metric;
}

// The proposal carries the tracker and items alone; rate, distance unit and angle unit are added
// here. At 29.97 with metric set and no angle unit, the end reads ", 29.97 Hz, centimetres".
std::string rawSettingsText(const RawStreamSettings& raw) {
  SettingsProposal named;
  named.tracker = raw.tracker;
  named.items = raw.items;
  std::string text = proposalText(named);
  std::ostringstream rate;
  // The 0 that stands in for a missing rate is never shown, as this text is used only when there
  // is a rate.
  rate << ", " << raw.rate.value_or(0.0f) << " Hz";
  text.append(raw.rate ? rate.str() : std::string(", the rate from the records"));
  text.append(raw.metric ? ", centimetres" : ", inches");
  if (raw.anglesInDegrees) {
    text.append(*raw.anglesInDegrees ? ", degrees" : ", radians");
  }
  return text;
}

// What raw streams are read with, as the report's first row says it.
struct SessionSettings {
  // Both members empty means that the batch has no raw streams; words without settings mean that
  // it has some and tell why their settings are unknown.
  std::optional<RawStreamSettings> raw;
  std::string said;
};

// The settings that the first raw stream's data suggest, for every raw stream; none, and why,
// when its data cannot tell them.
SessionSettings detectedInFirstRaw(const std::vector<std::string>& inputs, FileSystem& files) {
  const auto first = std::ranges::find_if(inputs, isRawStream);
  if (first == inputs.end()) {
    return {};
  }
  const std::string name = printableName(fileNameOf(*first));
  const Expected<InputBuffer> read = files.readWholeFile(*first);
  // Neither this failure nor unclear data ends the batch: convertInBatch reports the reason as a
  // row and goes on without raw settings.
  if (!read) {
    return {std::nullopt, "Raw streams not converted: cannot read " + name + ": " + read.reason()};
  }
  const Detection detection = detectSettings({read->data(), read->length()}, {});
  // A first proposal is not enough by itself, because its settings would go for every raw stream
  // of the batch.
  if (detection.proposals.empty() || !detection.clear) {
    return {std::nullopt, "Raw streams not converted: the data of " + name +
                              " do not tell its settings.  Open it, choose its tracker and "
                              "items, then convert the batch again."};
  }
  const SettingsProposal& best = detection.proposals.front();
  RawStreamSettings raw{
      .tracker = best.tracker,
      .items = best.items,
      .rate = best.rate,
      .anglesInDegrees = best.angleUnitTold ? std::optional(best.anglesInDegrees) : std::nullopt,
      .metric = !best.inchUnits};
  return {std::move(raw), "Raw streams read with the settings detected in " + name + ": " +
                              detectedText(detection) + "."};
}

// Settings on screen win over detection, so no file is read for them. Without a raw stream nothing
// is said, even if the request carries settings.
SessionSettings sessionSettings(const BatchRequest& request, FileSystem& files) {
  if (std::ranges::none_of(request.inputs, isRawStream)) {
    return {};
  }
  if (request.raw) {
    return {request.raw,
            "Raw streams read with the settings on screen: " + rawSettingsText(*request.raw) + "."};
  }
  return detectedInFirstRaw(request.inputs, files);
}

// A recording's rows: what it became or why not, then each of its warnings.
void addRows(const BatchResult& result, std::vector<std::string>& rows) {
  const std::string name = printableName(fileNameOf(result.input));
  // Tested in the same order as in Tally::add, so that a recording's row and its count agree.
  if (result.kept) {
    rows.push_back(name + ": skipped, since its file exists and is kept");
  } else if (result.failure) {
    rows.push_back(name + ": failed: " + *result.failure);
  } else {
    // A result that is neither kept nor failed must name at least one written file, or front() has
    // nothing to return.
    rows.push_back(name + " -> " + printableName(fileNameOf(result.written.front())) + ": " +
                   result.summary);
  }
  for (const std::string& warning : result.warnings) {
    rows.push_back(std::string(kIndent) + "warning: " + warning);
  }
}

// Each result counts once as converted, failed or skipped; warned overlaps these, so it is not
// part of their sum.
struct Tally {
  std::size_t converted = 0;
  std::size_t failed = 0;
  std::size_t skipped = 0;
  std::size_t warned = 0;

  void add(const BatchResult& result) {
    if (result.kept) {
      ++skipped;
    } else if (result.failure) {
      ++failed;
    } else {
      ++converted;
    }
    if (!result.warnings.empty()) {
      ++warned;
    }
  }
};

// `recordings` is the number of inputs, not of results. With 1 failed, 0 skipped and 2 warned, the
// end reads ": 1 failed, 2 with warnings.", and with none of them the sentence ends after the file
// type.
std::string summaryOf(const Tally& tally, std::size_t recordings, const BatchRequest& request,
                      bool stopped) {
  std::string summary = stopped ? "Stopped: converted " : "Converted ";
  summary.append(std::to_string(tally.converted))
      .append(" of ")
      .append(counted(static_cast<std::int64_t>(recordings), "recording"))
      .append(" into ")
      .append(printableName(request.folder))
      .append(" as ")
      .append(exportTypeName(request.choice));
  std::vector<std::string> parts;
  if (tally.failed > 0) {
    parts.push_back(std::to_string(tally.failed) + " failed");
  }
  if (tally.skipped > 0) {
    parts.push_back(std::to_string(tally.skipped) + " skipped");
  }
  if (tally.warned > 0) {
    parts.push_back(std::to_string(tally.warned) + " with warnings");
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    summary.append(i == 0 ? ": " : ", ").append(parts[i]);
  }
  return summary.append(".");
}

}  // namespace

std::vector<std::string> recordingsAmong(std::span<const std::string> paths, FileSystem& files) {
  std::vector<std::string> recordings;
  for (const std::string& path : paths) {
    Expected<std::vector<std::string>> names = files.filesInFolder(path);
    // A path that cannot be listed as a folder is taken for a file and stays in the batch, so it
    // is not dropped without a word.
    if (!names) {
      recordings.push_back(path);
      continue;
    }
    // Plain string order puts walk10 before walk2. The order matters beyond looks: it decides
    // which raw stream is the first, whose data may set the settings for the others.
    std::ranges::sort(*names);
    for (const std::string& name : *names) {
      if (isRecordingName(name)) {
        recordings.push_back(inFolder(path, name));
      }
    }
  }
  return recordings;
}

std::vector<std::string> existingOutputs(const BatchRequest& request, FileSystem& files) {
  const ConvertOptions options = batchOptions(request);
  std::vector<std::string> existing;
  for (const std::string& input : request.inputs) {
    // One recording can have several files, such as a CSV table and its events table, and each
    // that exists is listed.
    for (const std::string& path :
         exportedPaths(outputFor(options, input), request.choice.format)) {
      if (files.identify(path)) {
        existing.push_back(path);
      }
    }
  }
  return existing;
}

// Needs at least one path in `existing`. With 3 files, the first is named and 3 - 1 = 2 are
// counted as more.
std::string replaceQuestion(std::span<const std::string> existing, std::string_view folder) {
  std::string question = printableName(fileNameOf(existing.front()));
  if (existing.size() > kExistingNamed) {
    question.append(" and ").append(
        counted(static_cast<std::int64_t>(existing.size() - kExistingNamed), "more file"));
  }
  const bool one = existing.size() == 1;
  return question.append(one ? " exists in " : " exist in ")
      .append(printableName(folder))
      .append(one ? ".  Replace it?  No keeps it" : ".  Replace them?  No keeps them")
      .append(" and converts the rest.");
}

BatchOutcome convertInBatch(const BatchRequest& request, FileSystem& files,
                            const std::function<bool()>& keepGoing,
                            const std::function<void(double share)>& progress) {
  ConvertOptions options = batchOptions(request);
  BatchOutcome outcome;
  Report& report = outcome.report;
  const SessionSettings session = sessionSettings(request, files);
  if (!session.said.empty()) {
    report.rows.push_back(session.said);
  }
  if (session.raw) {
    useRawSettings(options, *session.raw);
  }
  Tally tally;
  // The callback changes the tally, the rows and firstWritten without a lock, so it relies on
  // being called for one result at a time and not after convertBatch returns.
  convertBatch(options, files, {.keepGoing = keepGoing, .warned = {}}, progress,
               [&](const BatchResult& result) {
                 tally.add(result);
                 addRows(result, report.rows);
                 if (!outcome.firstWritten && !result.written.empty()) {
                   outcome.firstWritten = result.written.front();
                 }
               });
  // keepGoing is asked once more here, so after a stop it has to go on answering false for the
  // summary to begin with "Stopped".
  report.summary = summaryOf(tally, request.inputs.size(), request, !keepGoing());
  report.title = "Converted Recordings";
  report.rows.push_back(report.summary);
  return outcome;
}

}  // namespace vantrel
