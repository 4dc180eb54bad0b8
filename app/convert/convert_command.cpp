#include "app/convert/convert_command.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <ostream>
#include <sstream>
#include <system_error>
#include <thread>

#include "app/convert/clash_check.h"
#include "app/convert/listing.h"
#include "app/convert/probe.h"
#include "app/convert/progress_line.h"
#include "app/convert/recording.h"
#include "app/convert/trajectory_plot.h"
#include "app/file_names.h"
#include "base/counted.h"
#include "base/names.h"
#include "conversion/saving.h"
#include "files/paths.h"
#include "input/frame_source.h"
#include "input/rate_text.h"
#include "input/record_layout.h"
#include "table/table_writer.h"

namespace vantrel {

namespace {

// Shares of a conversion's work, as an hour-long recording takes its time: processing, then
// building, then the rest of the save, of which the file's last flush tells nothing.
constexpr double kProcessingShare = 0.3;
constexpr double kBuildingShare = 0.6;

// Told how far a conversion has come; false stops it.
using Progress = std::function<bool(double share)>;

// What a finished conversion tells about the recording.
struct Summary {
  float frameRate;
  // " (Orvanta's usual: give --rate)" for a rate that nothing gave, or nothing.
  std::string rateNote;
  // The unit of the file's distances, and whether the recording's own.
  DistanceUnit distances;
  bool recordingsUnit;
  std::int16_t sensors;
  std::int32_t events;
  // Where the file keeps them, when its format says.
  std::string eventsPlace;
  std::int32_t frames;
  std::string angles;
  // With --detect, the settings that the data suggested and what they could not tell.
  std::string detected;
};

// What a conversion ends with: its summary or why it failed, and where its samples look wrong
// for its settings, which is told whether it fails or not.
struct Conversion {
  Expected<Summary> outcome;
  std::vector<std::string> warnings;
  // Refused before any work, since --no-clobber keeps a file it would replace.
  bool kept = false;
};

// Why a job is not run at all.
struct Refusal {
  std::string reason;
  bool kept = false;
};

// Whether the output names the folder of the files rather than the file.
bool intoFolder(const ConvertOptions& options) {
  return options.inputs.size() > 1 || options.outputIsFolder;
}

bool isStandardOutput(std::string_view output) {
  return output == kStandardOutputName;
}

Job jobFor(const ConvertOptions& options, const std::string& input, FileSystem& files) {
  Job job{.input = input,
          .output = outputFor(options, input),
          .straight = false,
          .plot = options.plot,
          .companion = std::nullopt,
          .companionName = {},
          .keepExisting = options.noClobber,
          .names = options.names};
  job.straight = isStandardOutput(job.output) || files.writesStraightInto(job.output);
  if (options.plot && (options.inputs.size() > 1 || options.plotIsFolder)) {
    job.plot = inFolder(*options.plot, withExtension(fileNameOf(input), "svg"));
  }
  const OutputKind& kind = outputKind(outputFormat(options));
  if (kind.companion != nullptr && !job.straight) {
    job.companion = withExtension(job.output, kind.companionExtension);
    job.companionName = kind.companionName;
  }
  return job;
}

// Whether the file goes where standard output does, by "-" or by a name such as /dev/stdout:
// the summary then goes to standard error, so as not to be mixed into the file.
bool goesToStandardOutput(const std::string& output, FileSystem& files) {
  if (isStandardOutput(output)) {
    return true;
  }
  const std::optional<FileIdentity> standardOutput = files.identifyStandardOutput();
  return standardOutput && files.identify(output) == standardOutput;
}

// Where a table with no room beside it goes, as the warning of its events says.
std::string straightPlace(const Job& job, FileSystem& files) {
  if (goesToStandardOutput(job.output, files)) {
    return "on standard output";
  }
  return "written into " + quotedName(job.output) + ", which is no regular file,";
}

std::string outputName(std::string_view output) {
  return isStandardOutput(output) ? "standard output" : quotedName(output);
}

Expected<std::unique_ptr<OutputFile>> createOutput(const std::string& output, FileSystem& files,
                                                   const IsInput& isInput) {
  if (isStandardOutput(output)) {
    return files.standardOutput(isInput);
  }
  return files.createForWriting(output, isInput);
}

// Tells `progress` how far a step has come, as a part of the whole conversion that begins at
// `start` and takes `share`.
ProgressHook stepProgress(const Progress& progress, double start, double share) {
  return [&progress, start, share](double done) { return progress(start + share * done); };
}

constexpr std::string_view kStoppedReason = "stopped";

// Why a file that --no-clobber keeps was not written.
std::string keptByNoClobber(std::string_view name, const Job& job) {
  return std::string(name) + " exists, and " + std::string(job.names->noClobber) + " keeps it";
}

// Why a file of the job could not be written; `name` as messages quote it.
std::string cannotWrite(std::string_view name, std::string_view reason, const Job& job) {
  if (reason == kExistsReason) {
    return keptByNoClobber(name, job);
  }
  return "cannot write " + std::string(name) + ": " + std::string(reason);
}

// The files of one conversion, which take their targets' places together, and their names as
// messages quote them.
struct SavedFiles {
  std::vector<std::unique_ptr<OutputFile>> files;
  std::vector<std::string> names;

  void add(std::unique_ptr<OutputFile> file, std::string name) {
    files.push_back(std::move(file));
    names.push_back(std::move(name));
  }
};

// Writes a file that is small enough to be made whole first, the picture or the events table,
// into a new file that takes its target's place with the conversion's other files.
std::optional<std::string> writeCompanion(const std::string& path, const std::string& text,
                                          const Job& job, FileSystem& files, const IsInput& isInput,
                                          SavedFiles& saved) {
  Expected<std::unique_ptr<OutputFile>> file = files.createForWriting(path, isInput);
  if (!file) {
    return cannotWrite(quotedName(path), file.reason(), job);
  }
  if (job.keepExisting) {
    (*file)->keepExisting();
  }
  if (!(*file)->write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) {
    return cannotWrite(quotedName(path), (*file)->failure(), job);
  }
  saved.add(std::move(*file), quotedName(path));
  return std::nullopt;
}

// Puts every file in its target's place, or none: why not, with the targets that could not be
// put back after all. What the files replaced and is still there is a warning.
std::optional<std::string> putInPlace(SavedFiles& saved, const Job& job,
                                      std::vector<std::string>& warnings) {
  std::vector<OutputFile*> files;
  for (const std::unique_ptr<OutputFile>& file : saved.files) {
    files.push_back(file.get());
  }
  const ClosedTogether closed = closeTogether(files);
  for (const auto& [file, left] : closed.leftBehind) {
    warnings.push_back(
        "what " + saved.names[file] +
        " replaced is still beside it, in a hidden file ending in .tmp: " + left.reason);
  }
  if (!closed.failed) {
    return std::nullopt;
  }
  std::string reason = cannotWrite(saved.names[*closed.failed], closed.reason, job);
  for (const auto& [file, kept] : closed.notPutBack) {
    reason += "; " + saved.names[file] + " is new and could not be put back: " + kept.reason;
  }
  return reason;
}

// The name a TRC table gives itself: its file's, or the recording's when it has none.
std::string tableName(const Job& job) {
  return std::string(fileNameOf(job.straight ? job.input : job.output));
}

// The file is written while it is built, and the picture takes the same frames. The picture
// and the events table are made whole beside it, and all take their targets' places together,
// so a failure of any leaves every target as it was.
std::optional<std::string> buildAndSave(const ConvertOptions& options,
                                        const OpenedRecording& opened, const Job& job,
                                        FileSystem& files, const IsInput& isInput,
                                        const Progress& progress, TrajectoryPlot* plot,
                                        std::vector<std::string>& warnings) {
  const Analysis& analysis = opened.analysis;
  Expected<std::unique_ptr<OutputFile>> file = createOutput(job.output, files, isInput);
  if (!file) {
    return cannotWrite(outputName(job.output), file.reason(), job);
  }
  if (job.keepExisting) {
    (*file)->keepExisting();
  }
  const OutputKind& kind = outputKind(outputFormat(options));
  const OutputRequest request{.stream = opened.stream,
                              .analysis = analysis,
                              .unit = options.units.value_or(recordingUnit(analysis)),
                              .fileName = tableName(job),
                              .picture = plot != nullptr ? &plot->picture() : nullptr};
  const Outcome written =
      kind.write(request, **file, stepProgress(progress, kProcessingShare, kBuildingShare));
  if (const std::optional<Failure> damage = opened.input.damage()) {
    return "cannot read " + quotedName(job.input) + ": " + damage->reason;
  }
  // The walk reports where each stretch of the stream begins, never its end; asked once more
  // here, a caller that stops the conversion still finds every target as it was.
  if (!progress(kProcessingShare + kBuildingShare) || written.kind == OutcomeKind::Stopped) {
    return std::string(kStoppedReason);
  }
  if (!written) {
    return cannotWrite(outputName(job.output), written.reason, job);
  }
  SavedFiles saved;
  if (plot != nullptr) {
    if (std::optional<std::string> failed =
            writeCompanion(*job.plot, plot->svg(), job, files, isInput, saved)) {
      return failed;
    }
  }
  if (job.companion) {
    if (std::optional<std::string> failed =
            writeCompanion(*job.companion, kind.companion(analysis), job, files, isInput, saved)) {
      return failed;
    }
  }
  saved.add(std::move(*file), outputName(job.output));
  return putInPlace(saved, job, warnings);
}

// With --strict, samples that look wrong for the settings fail the recording.
std::string strictFailure(std::string_view input, const std::vector<std::string>& warnings) {
  std::string reason = quotedName(input) + " looks wrong for its settings: ";
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    reason += (i == 0 ? "" : "; ") + warnings[i];
  }
  return reason;
}

// Tells the hook each warning from `first` on; false when it stops the recording.
bool tellWarnings(const ConvertHooks& hooks, const std::vector<std::string>& warnings,
                  std::size_t first) {
  for (std::size_t i = first; i < warnings.size(); ++i) {
    if (hooks.warned && !hooks.warned(warnings[i])) {
      return false;
    }
  }
  return true;
}

// A rate that nothing gave, neither the recording, the user nor the data, is said as what it is:
// the tracker's usual one.
std::string rateNote(const Settings& settings, const Analysis& analysis,
                     const ConvertOptions& options) {
  if (settings.rateFrom != SettingSource::Default || analysis.frameRate != settings.rate ||
      isCharacterHeaderTracker(settings.tracker)) {
    return {};
  }
  std::string note = " (";
  return note.append(trackerOf(settings.tracker).name)
      .append("'s usual: give ")
      .append(options.names->rate)
      .append(")");
}

// Fills in `warnings` once processing succeeded.
Expected<Summary> convertRecording(const ConvertOptions& options, const Job& job, FileSystem& files,
                                   const IsInput& otherInputs, const Progress& progress,
                                   const ConvertHooks& hooks, std::vector<std::string>& warnings) {
  OpenedRecording opened;
  if (const std::optional<std::string> failed = openRecording(
          options, job.input, files, opened, stepProgress(progress, 0, kProcessingShare))) {
    return Failure{*failed};
  }
  const Analysis& analysis = opened.analysis;
  // Before anything is written, so that a strict run leaves no file behind.
  if (options.strict && !analysis.warnings.empty()) {
    return Failure{strictFailure(job.input, analysis.warnings)};
  }
  warnings = analysis.warnings;
  const OutputKind& kind = outputKind(outputFormat(options));
  for (std::string& warning : outputWarnings(kind, analysis)) {
    warnings.push_back(std::move(warning));
  }
  if (kind.companion != nullptr && !job.companion && !analysis.events.empty()) {
    warnings.push_back(counted(static_cast<std::int64_t>(analysis.events.size()), "event") +
                       " not written: a table " + straightPlace(job, files) + " has no " +
                       std::string(kind.companionName) + " beside it; name a file with " +
                       std::string(options.names->output) + " to get one");
  }
  std::optional<TrajectoryPlot> plot;
  if (job.plot) {
    plot.emplace(analysis, printableName(fileNameOf(job.input)));
  }
  if (!tellWarnings(hooks, warnings, 0)) {
    return Failure{std::string(kStoppedReason)};
  }
  // The recording as it was opened is the file no save may touch, whatever its path names now.
  const IsInput isInput = [&](const FileIdentity& file) {
    return file == opened.input.identity() || otherInputs(file);
  };
  const std::size_t warnedBefore = warnings.size();
  const std::optional<std::string> failed = buildAndSave(
      options, opened, job, files, isInput, progress, plot ? &*plot : nullptr, warnings);
  // Saved or not, the recording is through: what the hook says now stops nothing.
  tellWarnings(hooks, warnings, warnedBefore);
  if (failed) {
    return Failure{*failed};
  }
  const DistanceUnit recorded = recordingUnit(analysis);
  return Summary{analysis.frameRate,
                 rateNote(opened.settings, analysis, options),
                 options.units.value_or(recorded),
                 !options.units || *options.units == recorded,
                 static_cast<std::int16_t>(analysis.sensorNumbers.size()),
                 static_cast<std::int32_t>(analysis.events.size()),
                 eventsPlace(kind, analysis),
                 analysis.frameCount,
                 angleUnit(analysis, opened.settings),
                 opened.detection ? detectedText(*opened.detection) : std::string()};
}

// A thread that cannot start is one more way of running out of memory.
Conversion convertOne(const ConvertOptions& options, const Job& job, FileSystem& files,
                      const IsInput& otherInputs, const Progress& progress,
                      const ConvertHooks& hooks) {
  std::vector<std::string> warnings;
  try {
    Expected<Summary> outcome =
        convertRecording(options, job, files, otherInputs, progress, hooks, warnings);
    return {std::move(outcome), std::move(warnings)};
  } catch (const std::bad_alloc&) {
  } catch (const std::system_error&) {
  }
  return {Failure{"not enough memory to convert " + quotedName(job.input)}, std::move(warnings)};
}

void printWarnings(const Conversion& conversion, const Job& job, std::ostream& err) {
  for (const std::string& warning : conversion.warnings) {
    err << "vantrel-convert: warning: " << printableName(job.input) << ": " << warning << "\n";
  }
}

int reportFailure(std::ostream& err, const std::string& message) {
  err << "vantrel-convert: " << message << "\n";
  return kConvertFailed;
}

int reportSkipped(std::ostream& err, const std::string& message) {
  err << "vantrel-convert: " << message << "; nothing converted\n";
  return kConvertOk;
}

// A single file whose name says another kind of file than it holds: "out.txt" for a C3D file.
std::optional<std::string> misnamedOutput(const ConvertOptions& options, const Job& job) {
  if (job.straight || options.outputIsFolder || options.output.empty()) {
    return std::nullopt;
  }
  const std::string_view extension = extensionOf(fileNameOf(job.output));
  const OutputKind& kind = outputKind(outputFormat(options));
  if (sameName(extension, kind.name)) {
    return std::nullopt;
  }
  std::string warning = quotedName(job.output);
  return warning.append(" holds a ")
      .append(kind.title)
      .append(", whatever its name says; end its name in .")
      .append(kind.name)
      .append(", or give ")
      .append(options.names->format);
}

// " (the first 18 in the C3D header, all in its EVENT parameters)", or nothing.
std::string eventsPlaceText(const Summary& summary) {
  if (summary.eventsPlace.empty()) {
    return {};
  }
  return std::string(" (").append(summary.eventsPlace).append(")");
}

void printSummary(const Summary& summary, const Job& job, std::ostream& out) {
  if (!summary.detected.empty()) {
    out << "detected: " << summary.detected << "\n";
  }
  out << "frame rate: " << summary.frameRate << " Hz" << summary.rateNote << "\n"
      << "distances: " << unitName(summary.distances)
      << (summary.recordingsUnit ? " (the recording's)" : "") << "\n"
      << "sensors: " << summary.sensors << "\n"
      << "events: " << summary.events << eventsPlaceText(summary) << "\n"
      << "frames: " << summary.frames << "\n"
      << "angles: " << summary.angles << "\n"
      << "written: "
      << (isStandardOutput(job.output) ? "standard output" : printableName(job.output)) << "\n";
  if (job.companion) {
    out << job.companionName << ": " << printableName(*job.companion) << "\n";
  }
  if (job.plot) {
    out << "plot: " << printableName(*job.plot) << "\n";
  }
}

// A file that --no-clobber keeps, said before the conversion is spent on it; the save itself
// still refuses one that appears meanwhile.
std::optional<std::string> keptFile(const Job& job, FileSystem& files) {
  if (!job.keepExisting) {
    return std::nullopt;
  }
  if (!isStandardOutput(job.output) && files.identify(job.output)) {
    return keptByNoClobber(quotedName(job.output), job);
  }
  for (const std::optional<std::string>& other : {job.plot, job.companion}) {
    if (other && files.identify(*other)) {
      return keptByNoClobber(quotedName(*other), job);
    }
  }
  return std::nullopt;
}

// The clash check only for what is a recording at all, and would be written.
std::optional<Refusal> refusal(const ConvertOptions& options, const std::vector<Job>& jobs,
                               std::size_t job, ClashCheck& clashes, FileSystem& files) {
  if (std::optional<std::string> refused = notARecording(options, jobs[job].input)) {
    return Refusal{std::move(*refused)};
  }
  if (std::optional<std::string> kept = keptFile(jobs[job], files)) {
    return Refusal{std::move(*kept), true};
  }
  if (std::optional<std::string> clash = clashes.refusal(job)) {
    return Refusal{std::move(*clash)};
  }
  return std::nullopt;
}

// Whether the hooks let the conversions go on.
bool keepGoing(const ConvertHooks& hooks) {
  return !hooks.keepGoing || hooks.keepGoing();
}

// The folders that the output and the plot name, made when missing.
std::optional<std::string> makeFolders(const ConvertOptions& options, FileSystem& files) {
  const bool several = options.inputs.size() > 1;
  const std::optional<std::string> output =
      options.output.empty() || !(several || options.outputIsFolder)
          ? std::nullopt
          : std::optional(options.output);
  const std::optional<std::string> plot =
      several || options.plotIsFolder ? options.plot : std::nullopt;
  for (const std::optional<std::string>& folder : {output, plot}) {
    if (!folder) {
      continue;
    }
    if (const std::optional<Failure> failed = files.makeFolder(*folder)) {
      return "cannot make the folder " + quotedName(*folder) + ": " + failed->reason;
    }
  }
  return std::nullopt;
}

}  // namespace

ConvertOptions withFoldersSeen(ConvertOptions options, FileSystem& files) {
  const auto isFolder = [&files](const std::string& path) {
    return static_cast<bool>(files.filesInFolder(path));
  };
  if (!options.output.empty() && !isStandardOutput(options.output) && isFolder(options.output)) {
    options.outputIsFolder = true;
  }
  if (options.plot && isFolder(*options.plot)) {
    options.plotIsFolder = true;
  }
  return options;
}

std::optional<std::string> convertRecording(const ConvertOptions& options, FileSystem& files,
                                            const ConvertHooks& hooks) {
  const ConvertOptions seen = withFoldersSeen(options, files);
  if (const std::optional<std::string> failed = makeFolders(seen, files)) {
    return failed;
  }
  const std::vector<Job> jobs = {jobFor(seen, seen.inputs.front(), files)};
  ClashCheck clashes(jobs, files);
  if (std::optional<Refusal> refused = refusal(seen, jobs, 0, clashes, files)) {
    return refused->reason;
  }
  if (const std::optional<std::string> misnamed = misnamedOutput(seen, jobs.front());
      misnamed && hooks.warned && !hooks.warned(*misnamed)) {
    return std::string(kStoppedReason);
  }
  const Conversion conversion = convertOne(
      seen, jobs.front(), files, clashes.inputs(), [&](double) { return keepGoing(hooks); }, hooks);
  return conversion.outcome ? std::nullopt : std::optional(conversion.outcome.reason());
}

namespace {

int convertSingle(const ConvertOptions& options, FileSystem& files, std::ostream& out,
                  std::ostream& err, const ProgressDisplay& display, const ConvertHooks& hooks) {
  if (isStandardOutput(options.output) && files.standardOutputIsTerminal()) {
    err << "vantrel-convert: standard output is a terminal: redirect it or give -o FILE\n";
    return kConvertUsage;
  }
  if (const std::optional<std::string> failed = makeFolders(options, files)) {
    return reportFailure(err, *failed);
  }
  const std::vector<Job> jobs = {jobFor(options, options.inputs.front(), files)};
  ClashCheck clashes(jobs, files);
  if (const std::optional<Refusal> refused = refusal(options, jobs, 0, clashes, files)) {
    // A file that --no-clobber keeps is what was asked for: nothing failed.
    return refused->kept ? reportSkipped(err, refused->reason)
                         : reportFailure(err, refused->reason);
  }
  const Job& job = jobs.front();
  if (const std::optional<std::string> misnamed = misnamedOutput(options, job)) {
    err << "vantrel-convert: warning: " << *misnamed << "\n";
  }
  // Asked before the save, which may replace the file that standard output is open on.
  std::ostream& summary = goesToStandardOutput(job.output, files) ? err : out;
  ProgressLine progress(display, quotedName(job.input), 1);
  const Conversion conversion = convertOne(
      options, job, files, clashes.inputs(),
      [&](double share) {
        progress.update(0, share);
        return keepGoing(hooks);
      },
      hooks);
  int status = kConvertOk;
  progress.printAbove([&] {
    printWarnings(conversion, job, err);
    if (!conversion.outcome) {
      status = reportFailure(err, conversion.outcome.reason());
    } else {
      printSummary(*conversion.outcome, job, summary);
    }
  });
  return status;
}

// What was converted, in one line.
std::string summaryLine(const Summary& summary) {
  std::ostringstream line;
  line << counted(summary.frames, "frame") << ", " << counted(summary.sensors, "sensor") << ", "
       << counted(summary.events, "event") << eventsPlaceText(summary) << ", " << summary.frameRate
       << " Hz" << summary.rateNote << ", " << unitName(summary.distances)
       << ", angles: " << summary.angles;
  if (!summary.detected.empty()) {
    line << ", detected: " << summary.detected;
  }
  return line.str();
}

// One line for a recording among several.
void printLine(const Summary& summary, const Job& job, std::ostream& out) {
  out << printableName(job.input) << " -> " << printableName(job.output) << ": "
      << summaryLine(summary);
  if (job.companion) {
    out << ", " << job.companionName << " " << printableName(*job.companion);
  }
  if (job.plot) {
    out << ", plot " << printableName(*job.plot);
  }
  out << "\n";
}

// Runs the jobs on up to options.jobs threads and hands each outcome to `report` in the
// order of the jobs, as soon as it and all before it are done. `update` hears from any thread
// how far job `index` has come, from 0 to 1. Once the hooks stop the work, no job begins.
void runJobs(const ConvertOptions& options, const std::vector<Job>& jobs, FileSystem& files,
             const std::function<void(std::size_t index, double share)>& update,
             const ConvertHooks& hooks,
             const std::function<void(std::size_t, const Conversion&)>& report) {
  ClashCheck clashes(jobs, files);
  std::vector<std::optional<Refusal>> refused;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    refused.push_back(refusal(options, jobs, i, clashes, files));
  }
  const auto convert = [&](std::size_t i, const Progress& share) {
    if (refused[i]) {
      return Conversion{Failure{refused[i]->reason}, {}, refused[i]->kept};
    }
    if (!keepGoing(hooks)) {
      return Conversion{Failure{std::string(kStoppedReason)}, {}};
    }
    return convertOne(options, jobs[i], files, clashes.inputs(), share, hooks);
  };
  std::vector<std::optional<Conversion>> outcomes(jobs.size());
  std::mutex mutex;
  std::condition_variable finished;
  std::atomic<std::size_t> next = 0;
  const auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      const Progress share = [&update, &hooks, i](double done) {
        update(i, done);
        return keepGoing(hooks);
      };
      Conversion outcome = convert(i, share);
      update(i, 1.0);
      const std::lock_guard lock(mutex);
      outcomes[i] = std::move(outcome);
      finished.notify_all();
    }
  };
  // As many workers as can start; with none, the conversions run here one after the other.
  const std::size_t wanted = std::min<std::size_t>(options.jobs, jobs.size());
  std::vector<std::jthread> workers;
  workers.reserve(wanted);
  try {
    while (workers.size() < wanted) {
      workers.emplace_back(work);
    }
  } catch (const std::system_error&) {
  }
  if (workers.empty()) {
    work();
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return outcomes[i].has_value(); });
    lock.unlock();
    report(i, *outcomes[i]);
  }
}

int convertSeveral(const ConvertOptions& options, FileSystem& files, std::ostream& out,
                   std::ostream& err, const ProgressDisplay& display, const ConvertHooks& hooks) {
  if (const std::optional<std::string> failed = makeFolders(options, files)) {
    return reportFailure(err, *failed);
  }
  std::vector<Job> jobs;
  for (const std::string& input : options.inputs) {
    jobs.push_back(jobFor(options, input, files));
  }
  const std::string recordings = counted(static_cast<std::int64_t>(jobs.size()), "recording");
  ProgressLine progress(display, recordings, jobs.size());
  std::size_t converted = 0;
  std::size_t skipped = 0;
  const auto update = [&progress](std::size_t i, double share) { progress.update(i, share); };
  runJobs(options, jobs, files, update, hooks, [&](std::size_t i, const Conversion& conversion) {
    progress.printAbove([&] {
      printWarnings(conversion, jobs[i], err);
      if (conversion.outcome) {
        printLine(*conversion.outcome, jobs[i], out);
        ++converted;
      } else if (conversion.kept) {
        err << "vantrel-convert: " << quotedName(jobs[i].input)
            << " skipped: " << conversion.outcome.reason() << "\n";
        ++skipped;
      } else {
        err << "vantrel-convert: " << quotedName(jobs[i].input)
            << " failed: " << conversion.outcome.reason() << "\n";
      }
    });
  });
  out << "converted " << converted << " of " << recordings;
  if (skipped > 0) {
    out << ", " << skipped << " skipped";
  }
  out << "\n";
  return converted + skipped == jobs.size() ? kConvertOk : kConvertFailed;
}

// The files a converted job wrote, the main one first.
std::vector<std::string> writtenFiles(const Job& job) {
  std::vector<std::string> written{job.output};
  for (const std::optional<std::string>& other : {job.companion, job.plot}) {
    if (other) {
      written.push_back(*other);
    }
  }
  return written;
}

BatchResult batchResult(const Job& job, const Conversion& conversion) {
  BatchResult result;
  result.input = job.input;
  result.kept = conversion.kept;
  result.warnings = conversion.warnings;
  if (conversion.outcome) {
    result.written = writtenFiles(job);
    result.summary = summaryLine(*conversion.outcome);
  } else {
    result.failure = conversion.outcome.reason();
  }
  return result;
}

}  // namespace

void convertBatch(const ConvertOptions& options, FileSystem& files, const ConvertHooks& hooks,
                  const std::function<void(double share)>& progress,
                  const std::function<void(const BatchResult&)>& report) {
  std::vector<Job> jobs;
  for (const std::string& input : options.inputs) {
    jobs.push_back(jobFor(options, input, files));
  }
  std::mutex mutex;
  std::vector<double> shares(jobs.size(), 0.0);
  double done = 0.0;
  const auto update = [&](std::size_t i, double share) {
    const std::lock_guard lock(mutex);
    done += share - shares[i];
    shares[i] = share;
    progress(done / static_cast<double>(jobs.size()));
  };
  runJobs(options, jobs, files, update, hooks, [&](std::size_t i, const Conversion& conversion) {
    report(batchResult(jobs[i], conversion));
  });
}

OutputFormat outputFormat(const ConvertOptions& options) {
  return options.format.value_or(OutputFormat::C3D);
}

std::string outputFor(const ConvertOptions& options, std::string_view input) {
  const std::string_view extension = outputKind(outputFormat(options)).name;
  if (options.output.empty()) {
    return withExtension(input, extension);
  }
  if (intoFolder(options)) {
    return inFolder(options.output, withExtension(fileNameOf(input), extension));
  }
  return options.output;
}

namespace {}  // namespace

int runConvert(const ConvertOptions& options, FileSystem& files, std::ostream& out,
               std::ostream& err, const ProgressDisplay& progress, const ConvertHooks& hooks) {
  switch (options.action) {
    case ConvertAction::ListTrackers:
      printTrackers(out);
      return kConvertOk;
    case ConvertAction::ListItems:
      printItems(out);
      return kConvertOk;
    case ConvertAction::Help:
      out << helpText();
      return kConvertOk;
    case ConvertAction::Version:
      out << versionText();
      return kConvertOk;
    case ConvertAction::Info:
      return runProbe(options, files, out, err);
    case ConvertAction::Convert:
      break;
  }
  return options.inputs.size() > 1
             ? convertSeveral(options, files, out, err, progress, hooks)
             : convertSingle(withFoldersSeen(options, files), files, out, err, progress, hooks);
}

}  // namespace vantrel
