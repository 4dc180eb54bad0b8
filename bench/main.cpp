// vantrel-bench: times the conversion's stages and the whole conversion, then prints every
// median as a ratio to the memcpy, fwrite and plain I/O baselines measured in the same run.
// Own flags: --max-frames=N (largest recording, default 1000000), --repetitions=N (default 5),
// --no-hour (skip the hour-long conversions), --scratch=DIR (default ./vantrel-bench-files).
#include <benchmark/benchmark.h>

#include <charconv>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/child_run.h"
#include "bench/ratio_report.h"
#include "bench/setup.h"

namespace {

using vantrel::bench::BenchSetup;

constexpr std::int64_t kFrameCounts[] = {1'000, 10'000, 100'000, 1'000'000};

std::int64_t numberAfter(std::string_view arg, std::string_view flag, std::int64_t otherwise) {
  std::int64_t value = otherwise;
  std::from_chars(arg.data() + flag.size(), arg.data() + arg.size(), value);
  return value;
}

// Reads the flags that Google Benchmark left; false on one it does not know either.
bool readSetup(int argc, char** argv, BenchSetup& setup) {
  std::int64_t maxFrames = kFrameCounts[std::size(kFrameCounts) - 1];
  setup.scratch = "vantrel-bench-files";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--max-frames=")) {
      maxFrames = numberAfter(arg, "--max-frames=", maxFrames);
    } else if (arg.starts_with("--repetitions=")) {
      setup.repetitions = static_cast<int>(numberAfter(arg, "--repetitions=", 5));
    } else if (arg == "--no-hour") {
      setup.hour = false;
    } else if (arg.starts_with("--scratch=")) {
      setup.scratch = arg.substr(std::string_view("--scratch=").size());
    } else {
      std::cerr << "vantrel-bench: unknown flag " << arg << "\n";
      return false;
    }
  }
  for (std::int64_t frames : kFrameCounts) {
    if (frames <= maxFrames) {
      setup.frameCounts.push_back(frames);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == vantrel::bench::kPeakOfFlag) {
    return vantrel::bench::peakOfMain(argc - 2, argv + 2);
  }
  // Repetitions of all benchmarks run in a random order, so that a busy spell on a shared
  // machine falls on some repetitions of each rather than on all of one; a flag given later
  // overrides this.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  BenchSetup setup;
  if (!readSetup(count, args.data(), setup)) {
    return 2;
  }
  std::filesystem::create_directories(setup.scratch);
  vantrel::bench::registerStageBenchmarks(setup);
  vantrel::bench::registerConvertBenchmarks(setup);
  vantrel::bench::registerDetectionBenchmarks(setup);
  vantrel::bench::MedianCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  vantrel::bench::printRatios(collector.medians(), setup.frameCounts,
                              vantrel::bench::convertedFrameCounts(setup), std::cout);
  vantrel::bench::printDetectionCorpus(std::cout);
  std::filesystem::remove_all(setup.scratch);
  benchmark::Shutdown();
  return 0;
}
