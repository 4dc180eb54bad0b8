// The whole conversion of the hour-long recordings by vantrel-convert, next to reading the same
// input and writing an output of the same length with plain I/O, and the converter's peak
// memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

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

// Reads the input whole and writes `output` as one piece: the least any conversion must do.
bool plainInputOutput(const std::string& input, const std::vector<std::uint8_t>& output,
                      const std::string& outputPath) {
  std::FILE* file = std::fopen(input.c_str(), "rb");
  if (file == nullptr) {
    return false;
  }
  const std::size_t length = std::filesystem::file_size(input);
  const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(length);
  const bool read = std::fread(bytes.get(), 1, length, file) == length;
  std::fclose(file);
  benchmark::DoNotOptimize(bytes.get());
  return read && writeFile(outputPath, output);
}

struct HourFiles {
  std::string input;
  std::size_t outputLength = 0;
};

// The recording written into the scratch folder and the length of its C3D file, made once per
// orientation; an empty input when either failed.
const HourFiles& hourFiles(Orientation orientation, const std::filesystem::path& scratch,
                           const std::string& output) {
  static std::map<Orientation, HourFiles> made;
  if (!made.contains(orientation)) {
    HourFiles& files = made[orientation];
    const std::string input =
        (scratch / ("hour-" + std::string(orientationName(orientation)) + ".tmot")).string();
    if (writeFile(input, makeRecording(orientation, kHourFrames)) &&
        runConverter(input, output).ok) {
      files = {input, std::filesystem::file_size(output)};
    }
  }
  return made[orientation];
}

// Each iteration reads the input and writes an output of the same length with plain I/O, then
// runs the conversion; the conversion's time is the benchmark's, the plain I/O's a counter.
void convertHour(benchmark::State& state, Orientation orientation, std::filesystem::path scratch) {
  const std::string output = (scratch / "hour.c3d").string();
  const std::string plainOutput = (scratch / "plain.c3d").string();
  const HourFiles& files = hourFiles(orientation, scratch, output);
  if (files.input.empty()) {
    state.SkipWithError("cannot convert the hour-long recording");
    return;
  }
  // The content does not matter to plain I/O.
  const std::vector<std::uint8_t> plainBytes(files.outputLength, 0x5A);
  std::uint64_t peak = 0;
  double plainSeconds = 0;
  // Each output is removed before the next write, so that neither write starts with the
  // other's unwritten pages in the page cache.
  for (auto _ : state) {
    ::unlink(output.c_str());
    const Clock::time_point start = Clock::now();
    if (!plainInputOutput(files.input, plainBytes, plainOutput)) {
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

}  // namespace

void registerConvertBenchmarks(const BenchSetup& setup) {
  if (!setup.hour) {
    return;
  }
  for (Orientation orientation : kOrientations) {
    benchmark::RegisterBenchmark(benchName("convert", orientation, kHourFrames).c_str(),
                                 convertHour, orientation, setup.scratch)
        ->Repetitions(setup.repetitions)
        ->ReportAggregatesOnly()
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace vantrel::bench
