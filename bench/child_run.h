// Runs of another program, timed, with the program's own peak memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::bench {

struct ChildRun {
  bool ok = false;
  double seconds = 0;
  std::uint64_t peakBytes = 0;
};

// Runs `args` (the program first) with its output discarded. It is started from a small helper
// process, this program run with kPeakOfFlag: a program started straight from a large process
// is charged with that process's resident memory as its starting peak.
ChildRun runMeasured(const std::vector<std::string>& args);

inline constexpr const char* kPeakOfFlag = "--peak-of";

// The helper's side: runs the program that argv names and prints "status seconds peak-bytes".
int peakOfMain(int argc, char** argv);

}  // namespace vantrel::bench
