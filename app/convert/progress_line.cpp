/*
 * Keeps one share per conversion, averages them into a single per cent and draws that over the
 * previous line. One mutex guards the shares and the drawn state; percentDone and clear do not
 * lock, so their callers must hold it.
 */
#include "app/convert/progress_line.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ostream>

namespace vantrel {

namespace {

// Back to the start of the line, and the end of the line cleared.
constexpr std::string_view kLineStart = "\r";
constexpr std::string_view kClearToEnd = "\x1b[K";

}  // namespace

ProgressLine::ProgressLine(const ProgressDisplay& display, std::string subject,
                           std::size_t conversions)
    : display_(display),
      subject_(std::move(subject)),
      start_(std::chrono::steady_clock::now()),
      shares_(conversions, 0.0) {}

ProgressLine::~ProgressLine() {
  const std::lock_guard lock(mutex_);
  clear();
}

int ProgressLine::percentDone() const {
  // Conversions weigh the same whatever their size: shares of 1, 1, 0.5 and 0 average to 62.5,
  // shown as 63.
  const double done = std::accumulate(shares_.begin(), shares_.end(), 0.0);
  const double percent = 100.0 * done / static_cast<double>(shares_.size());
  return static_cast<int>(std::lround(std::clamp(percent, 0.0, 100.0)));
}

void ProgressLine::update(std::size_t index, double share) {
  if (display_.terminal == nullptr) {
    return;
  }
  const std::lock_guard lock(mutex_);
  shares_[index] = share;
  const int percent = percentDone();
  // The share is already stored, so progress made during the delay counts in the first line drawn.
  if (percent == shown_ || std::chrono::steady_clock::now() - start_ < display_.delay) {
    return;
  }
  *display_.terminal << kLineStart << "converting " << subject_ << ": " << percent << "%"
                     << kClearToEnd << std::flush;
  shown_ = percent;
}

void ProgressLine::printAbove(const std::function<void()>& print) {
  // The lock is held while print runs, so print must not call back into this object.
  const std::lock_guard lock(mutex_);
  clear();
  print();
}

void ProgressLine::clear() {
  if (shown_ >= 0) {
    *display_.terminal << kLineStart << kClearToEnd << std::flush;
    shown_ = -1;
  }
}

}  // namespace vantrel
