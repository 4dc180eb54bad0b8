#include "files/background_flush.h"

#include <unistd.h>

#include <cerrno>

namespace vantrel {

namespace {

// Each flush waits for the device, so fewer, larger ones keep the device busiest.
constexpr std::uint64_t kFlushStep = std::uint64_t{32} << 20;

}  // namespace

BackgroundFlush::BackgroundFlush(int fd) : fd_(fd), thread_([this] { run(); }) {}

int BackgroundFlush::finish() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) {
    thread_.join();
  }
  return error_;
}

void BackgroundFlush::written(std::uint64_t end) {
  {
    const std::lock_guard lock(mutex_);
    written_ = end;
  }
  wake_.notify_one();
}

void BackgroundFlush::run() {
  std::uint64_t flushed = 0;
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stopping_ || written_ >= flushed + kFlushStep; });
    if (stopping_) {
      return;
    }
    const std::uint64_t end = written_;
    lock.unlock();
    const int error = ::fdatasync(fd_) == 0 ? 0 : errno;
    flushed = end;
    lock.lock();
    error_ = error_ != 0 ? error_ : error;
  }
}

}  // namespace vantrel
