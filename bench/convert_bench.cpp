// The whole conversion by vantrel-convert, of 10^5-frame and hour-long recordings, next to
// plain I/O of the same input and an output of the same length, and the converter's peak
// memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

#include "bench/child_run.h"
#include "bench/files.h"
#include "bench/names.h"
#include "bench/recordings.h"
#include "bench/setup.h"

namespace vantrel::bench {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

ChildRun runConverter(const std::string& input, const std::string& output) {
  return runMeasured({VANTREL_CONVERT_PATH, "-o", output, input});
}

// The least any converter must do: read the input through one reused buffer, then write
// `output`, whose memory is already touched, and fsync it as a save does.
class PlainInputOutput {
 public:
  bool run(const std::string& input, const std::vector<std::uint8_t>& output,
           const std::string& outputPath) {
    const int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      return false;
    }
    ssize_t n = 0;
    while ((n = ::read(in, buffer_.data(), buffer_.size())) > 0) {
      benchmark::DoNotOptimize(buffer_.data());
    }
    ::close(in);
    return n == 0 && writeFileToDisk(outputPath, output);
  }

 private:
  std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(std::size_t{1} << 20, 0x5A);
};

struct ConvertFiles {
  std::string input;
  std::size_t outputLength = 0;
};

// The recording written into the scratch folder and the length of its C3D file, made once per
// orientation and length; an empty input when either failed.
const ConvertFiles& convertFiles(Orientation orientation, std::int64_t frames,
                                 const std::filesystem::path& scratch, const std::string& output) {
  static std::map<std::pair<Orientation, std::int64_t>, ConvertFiles> made;
  const auto key = std::pair(orientation, frames);
  if (!made.contains(key)) {
    ConvertFiles& files = made[key];
    const std::string input = (scratch / (std::string(orientationName(orientation)) + "-" +
                                          std::to_string(frames) + ".tmot"))
                                  .string();
    if (writeFile(input, makeRecording(orientation, frames)) && runConverter(input, output).ok) {
      files = {input, std::filesystem::file_size(output)};
    }
  }
  return made[key];
}

// Each iteration does plain I/O of the input and an output of the same length, then runs the
// conversion; the conversion's time is the benchmark's, the plain I/O's a counter.
void convert(benchmark::State& state, Orientation orientation, std::int64_t frames,
             std::filesystem::path scratch) {
  const std::string output = (scratch / "converted.c3d").string();
  const std::string plainOutput = (scratch / "plain.c3d").string();
  const ConvertFiles& files = convertFiles(orientation, frames, scratch, output);
  if (files.input.empty()) {
    state.SkipWithError("cannot convert the recording");
    return;
  }
  // The content does not matter to plain I/O.
  const std::vector<std::uint8_t> plainBytes(files.outputLength, 0x5A);
  PlainInputOutput plain;
  std::uint64_t peak = 0;
  double plainSeconds = 0;
  // Each output is removed before the next write, so that neither write starts with the
  // other's unwritten pages in the page cache.
  for (auto _ : state) {
    ::unlink(output.c_str());
    const Clock::time_point start = Clock::now();
    if (!plain.run(files.input, plainBytes, plainOutput)) {
      state.SkipWithError("cannot read or write with plain I/O");
      break;
    }
    plainSeconds += secondsSince(start);
    ::unlink(plainOutput.c_str());
    const ChildRun run = runConverter(files.input, output);
    if (!run.ok) {
      state.SkipWithError("vantrel-convert failed");
      break;
    }
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakBytes);
  }
  const auto inOut = std::filesystem::file_size(files.input) + files.outputLength;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(inOut));
  state.counters[kBytesCounter] = static_cast<double>(inOut);
  state.counters[kPlainCounter] =
      plainSeconds / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters[kPeakCounter] = static_cast<double>(peak);
  state.counters[kAllowedCounter] = static_cast<double>(inOut) * 1.1;
}

// The window's Export of the recording, driven through the dialog's logic, with
// vantrel-convert's conversion of it in the same iteration, in turns that alternate which runs
// first: the window's time is the benchmark's, the command line's a counter.
void windowExport(benchmark::State& state, Orientation orientation, std::int64_t frames,
                  std::filesystem::path scratch) {
  const std::string output = (scratch / "exported.c3d").string();
  const ConvertFiles& files = convertFiles(orientation, frames, scratch, output);
  if (files.input.empty()) {
    state.SkipWithError("cannot convert the recording");
    return;
  }
  double commandLineSeconds = 0;
  std::uint64_t peak = 0;
  std::uint64_t commandLinePeak = 0;
  bool windowFirst = false;
  for (auto _ : state) {
    ChildRun runs[2];
    for (int turn = 0; turn < 2; ++turn) {
      ::unlink(output.c_str());
      const bool window = (turn == 0) == windowFirst;
      runs[window ? 0 : 1] = window ? runMeasured({VANTREL_DIALOG_EXPORT_PATH, files.input, output})
                                    : runConverter(files.input, output);
    }
    windowFirst = !windowFirst;
    if (!runs[0].ok || !runs[1].ok) {
      state.SkipWithError("an export failed");
      break;
    }
    state.SetIterationTime(runs[0].seconds);
    commandLineSeconds += runs[1].seconds;
    peak = std::max(peak, runs[0].peakBytes);
    commandLinePeak = std::max(commandLinePeak, runs[1].peakBytes);
  }
  state.counters[kCommandLineCounter] =
      commandLineSeconds / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters[kPeakCounter] = static_cast<double>(peak);
  state.counters[kCommandLinePeakCounter] = static_cast<double>(commandLinePeak);
}

// vantrel-convert's CSV or TRC table of the recording, with its C3D conversion in the same
// iteration, in turns that alternate which runs first: the table's time is the benchmark's, the
// C3D file's a counter.
void tableExport(benchmark::State& state, Orientation orientation, std::int64_t frames,
                 std::filesystem::path scratch, std::string_view format) {
  const std::string c3dOutput = (scratch / "converted.c3d").string();
  const std::string output = (scratch / ("table." + std::string(format))).string();
  const ConvertFiles& files = convertFiles(orientation, frames, scratch, c3dOutput);
  if (files.input.empty()) {
    state.SkipWithError("cannot convert the recording");
    return;
  }
  double commandLineSeconds = 0;
  bool tableFirst = false;
  for (auto _ : state) {
    ChildRun runs[2];
    for (int turn = 0; turn < 2; ++turn) {
      const bool table = (turn == 0) == tableFirst;
      // Neither write starts with the other's unwritten pages in the page cache.
      ::unlink(output.c_str());
      ::unlink(c3dOutput.c_str());
      runs[table ? 0 : 1] = runConverter(files.input, table ? output : c3dOutput);
    }
    tableFirst = !tableFirst;
    if (!runs[0].ok || !runs[1].ok) {
      state.SkipWithError("a conversion failed");
      break;
    }
    state.SetIterationTime(runs[0].seconds);
    commandLineSeconds += runs[1].seconds;
  }
  ::unlink(output.c_str());
  state.counters[kCommandLineCounter] =
      commandLineSeconds / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

// The recordings of a batch: copies of one, under names of their own, with a folder for the
// files made of them; none when they cannot be written.
std::vector<std::string> batchInputs(const std::filesystem::path& scratch) {
  const std::vector<std::uint8_t> recording = makeRecording(Orientation::Quaternion, kBatchFrames);
  std::vector<std::string> inputs;
  for (int i = 0; i < kBatchRecordings; ++i) {
    const std::string input = (scratch / ("session-" + std::to_string(i) + ".tmot")).string();
    if (!writeFile(input, recording)) {
      return {};
    }
    inputs.push_back(input);
  }
  std::error_code ignored;
  std::filesystem::create_directory(scratch / "batch", ignored);
  return inputs;
}

// The window's Convert Several of the recordings next to vantrel-convert -j 2 of them, in turns
// that alternate which runs first: the window's time is the benchmark's, the command line's a
// counter.
void windowBatch(benchmark::State& state, std::filesystem::path scratch) {
  const std::vector<std::string> inputs = batchInputs(scratch);
  if (inputs.empty()) {
    state.SkipWithError("cannot write the recordings");
    return;
  }
  const std::string folder = (scratch / "batch").string();
  std::vector<std::string> window = {VANTREL_DIALOG_BATCH_PATH, folder};
  std::vector<std::string> commandLine = {VANTREL_CONVERT_PATH, "-j", std::to_string(kBatchJobs),
                                          "-o", folder};
  window.insert(window.end(), inputs.begin(), inputs.end());
  commandLine.insert(commandLine.end(), inputs.begin(), inputs.end());
  double commandLineSeconds = 0;
  bool windowFirst = false;
  for (auto _ : state) {
    ChildRun runs[2];
    for (int turn = 0; turn < 2; ++turn) {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
      std::filesystem::create_directory(folder, ignored);
      const bool first = (turn == 0) == windowFirst;
      runs[first ? 0 : 1] = runMeasured(first ? window : commandLine);
    }
    windowFirst = !windowFirst;
    if (!runs[0].ok || !runs[1].ok) {
      state.SkipWithError("a batch failed");
      break;
    }
    state.SetIterationTime(runs[0].seconds);
    commandLineSeconds += runs[1].seconds;
  }
  state.counters[kCommandLineCounter] =
      commandLineSeconds / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

}  // namespace

void registerConvertBenchmarks(const BenchSetup& setup) {
  benchmark::RegisterBenchmark(benchName(kWindowBatchStage, kBatchFrames).c_str(), windowBatch,
                               setup.scratch)
      ->Repetitions(setup.repetitions)
      ->ReportAggregatesOnly()
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  for (std::int64_t frames : convertedFrameCounts(setup)) {
    for (Orientation orientation : kOrientations) {
      benchmark::RegisterBenchmark(benchName("convert", orientation, frames).c_str(), convert,
                                   orientation, frames, setup.scratch)
          ->Repetitions(setup.repetitions)
          ->ReportAggregatesOnly()
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(benchName("window-export", orientation, frames).c_str(),
                                   windowExport, orientation, frames, setup.scratch)
          ->Repetitions(setup.repetitions)
          ->ReportAggregatesOnly()
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
      for (const std::string_view format : kTableFormats) {
        benchmark::RegisterBenchmark(benchName(format, orientation, frames).c_str(), tableExport,
                                     orientation, frames, setup.scratch, format)
            ->Repetitions(setup.repetitions)
            ->ReportAggregatesOnly()
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
}

std::vector<std::int64_t> convertedFrameCounts(const BenchSetup& setup) {
  std::vector<std::int64_t> counts;
  if (std::find(setup.frameCounts.begin(), setup.frameCounts.end(), kShortConvertFrames) !=
      setup.frameCounts.end()) {
    counts.push_back(kShortConvertFrames);
  }
  if (setup.hour) {
    counts.push_back(kHourFrames);
  }
  return counts;
}

}  // namespace vantrel::bench
