// What a benchmark run covers, and the registration of its benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <vector>

namespace vantrel::bench {

struct BenchSetup {
  // Folder for every file the benchmarks write, the baselines' files included.
  std::filesystem::path scratch;
  std::vector<std::int64_t> frameCounts;
  int repetitions = 5;
  // Whether to time the whole conversion of the hour-long recordings too.
  bool hour = true;
};

void registerStageBenchmarks(const BenchSetup& setup);
void registerConvertBenchmarks(const BenchSetup& setup);
void registerDetectionBenchmarks(const BenchSetup& setup);
// The table of how often detection is right over the whole corpus.
void printDetectionCorpus(std::ostream& out);
// The lengths of the recordings whose whole conversion is timed.
std::vector<std::int64_t> convertedFrameCounts(const BenchSetup& setup);

}  // namespace vantrel::bench
