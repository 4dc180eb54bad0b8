// How far a step that runs off the interface thread has come, and whether the user asked it to
// stop: written on the step's thread, read on the interface thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>

namespace vantrel {

class WorkProgress {
 public:
  // Ready for the next step.
  void reset() {
    percent_ = 0;
    stopRequested_ = false;
    stopped_ = false;
  }

  // For the step: notes the share done, from 0 to 1; false, and the step stops, once the user
  // has asked for that.
  bool report(double done) {
    percent_ = static_cast<int>(std::clamp(std::floor(done * 100.0), 0.0, 100.0));
    const bool stop = stopRequested_;
    if (stop) {
      stopped_ = true;
    }
    return !stop;
  }

  int percentDone() const { return percent_; }
  void requestStop() { stopRequested_ = true; }
  bool stopRequested() const { return stopRequested_; }
  // Whether the step was told to stop, and so ended short.
  bool stopped() const { return stopped_; }

 private:
  std::atomic<int> percent_{0};
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> stopped_{false};
};

}  // namespace vantrel
