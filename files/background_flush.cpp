/*
 * The writing thread reports how far the file has come, and a worker, started on the first report
 * of 32 MiB or more, flushes as it grows. They share the written length, the stop flag and the
 * first failure under one mutex. The flush runs unlocked, so writing goes on meanwhile.
 */
#include "files/background_flush.h"

#include <system_error>

namespace vantrel {

namespace {

// Shorter files are flushed by the last flush alone.
constexpr std::uint64_t kStart = std::uint64_t{32} << 20;
// Each flush waits for the device, so fewer, larger ones keep the device busiest.
constexpr std::uint64_t kFlushStep = std::uint64_t{32} << 20;

}  // namespace

BackgroundFlush::BackgroundFlush(Flush flush) : flush_(std::move(flush)) {}

std::optional<Failure> BackgroundFlush::finish() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) {
    thread_.join();
  }
  // Read without the lock: the worker has been joined or was not started.
  return failure_;
}

void BackgroundFlush::written(std::uint64_t end) {
  if (!thread_.joinable()) {
    if (end < kStart || noThread_) {
      return;
    }
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      noThread_ = true;
      return;
    }
  }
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
    // Taken before the flush, which may miss later bytes: after one at 40 MiB, the next is due at
    // 72 MiB.
    const std::uint64_t end = written_;
    lock.unlock();
    std::optional<Failure> failure = flush_();
    flushed = end;
    lock.lock();
    if (!failure_) {
      failure_ = std::move(failure);
    }
  }
}

}  // namespace vantrel
