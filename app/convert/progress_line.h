// A line on the terminal that tells how far the conversions have come, drawn over itself.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/convert/convert_command.h"

namespace vantrel {

// Shows nothing until the conversions have run for the display's delay, so short runs leave
// no trace, and draws again only when the per cent done changes.
class ProgressLine {
 public:
  // `subject` names what is converted, such as 'walk.tmot' or 12 recordings.
  ProgressLine(const ProgressDisplay& display, std::string subject, std::size_t conversions);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Conversion `index` has done `share` of its work, from 0 to 1. Any thread may call it.
  void update(std::size_t index, double share);
  // Takes the line away while `print` writes a result; the next update draws it again.
  void printAbove(const std::function<void()>& print);

 private:
  int percentDone() const;
  void clear();

  const ProgressDisplay display_;
  const std::string subject_;
  const std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
  std::vector<double> shares_;
  // The per cent on the terminal, or -1 while the line is not shown.
  int shown_ = -1;
};

}  // namespace vantrel
