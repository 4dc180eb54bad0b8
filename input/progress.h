// How a long step tells its caller how far it has come, and lets the caller stop it.
#pragma once

#include <cstdint>
#include <functional>

namespace vantrel {

// Called with the share of the step done so far, from 0 to 1; returning false stops the step.
using ProgressHook = std::function<bool(double done)>;

// How many bytes of the record stream a walk covers, and how many bytes of a built file a save
// writes, between two reports: often enough for a display that moves and a quick stop, rarely
// enough to cost nothing.
inline constexpr std::uint32_t kProgressStride = std::uint32_t{1} << 20;

// Tells the hook, when there is one, how far the step has come; false when it says stop.
inline bool reportProgress(const ProgressHook& progress, double done) {
  return !progress || progress(done);
}

}  // namespace vantrel
