// Collects the median of every benchmark and prints them as ratios to the baselines measured
// in the same run, with the speed and memory targets.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace vantrel::bench {

struct Median {
  double seconds = 0;
  std::map<std::string, double> counters;
};

using Medians = std::map<std::string, Median>;

class MedianCollector : public benchmark::ConsoleReporter {
 public:
  // Colours only for a terminal.
  MedianCollector();
  void ReportRuns(const std::vector<Run>& runs) override;
  const Medians& medians() const { return medians_; }

 private:
  Medians medians_;
};

void printRatios(const Medians& medians, const std::vector<std::int64_t>& frameCounts,
                 const std::vector<std::int64_t>& convertedFrames, std::ostream& out);

}  // namespace vantrel::bench
