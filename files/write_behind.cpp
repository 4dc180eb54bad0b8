/*
 * Hands copies of the caller's bytes to one writer thread through a short queue. write() fills the
 * queue, run() empties it into the target in order, and drain() waits for both to finish before
 * the caller's thread makes the target whole or closes it. One mutex guards the queue, the spare
 * buffers and the flags, and one condition variable wakes both sides.
 */
#include "files/write_behind.h"

#include <system_error>

namespace vantrel {

namespace {

// Enough to keep the writer busy while the caller makes the next piece, and little memory.
constexpr std::size_t kMostWaiting = 3;

}  // namespace

WriteBehindFile::WriteBehindFile(OutputFile& target) : target_(target) {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // Writing in the caller's thread is slower, and as right.
  }
}

WriteBehindFile::~WriteBehindFile() {
  stop();
}

// Drops the pieces still waiting, since run() looks at stopping_ first, so drain() has to wait
// before it stops. A second call finds nothing to join.
void WriteBehindFile::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) {
    thread_.join();
  }
}

bool WriteBehindFile::write(const std::uint8_t* bytes, std::size_t count) {
  if (!thread_.joinable()) {
    return target_.write(bytes, count) || fail({target_.failure()});
  }
  std::unique_lock lock(mutex_);
  // With three pieces waiting, the next write blocks until the writer takes one.
  changed_.wait(lock, [&] { return targetFailed_ || waiting_.size() < kMostWaiting; });
  if (targetFailed_) {
    return fail({target_.failure()});
  }
  std::vector<std::uint8_t> copy;
  if (!spare_.empty()) {
    copy = std::move(spare_.back());
    spare_.pop_back();
  }
  // Copying unlocked lets the writer go on. The queue can only shrink meanwhile, provided one
  // thread at a time calls write().
  lock.unlock();
  copy.assign(bytes, bytes + count);
  lock.lock();
  waiting_.push_back(std::move(copy));
  changed_.notify_all();
  return true;
}

bool WriteBehindFile::drain() {
  {
    std::unique_lock lock(mutex_);
    // writing_ covers the piece already taken from the queue. A failed writer leaves its queue
    // unemptied, so failure has to end the wait too.
    changed_.wait(lock, [&] { return targetFailed_ || (waiting_.empty() && !writing_); });
  }
  stop();
  return !targetFailed_;
}

bool WriteBehindFile::makeWhole() {
  if (!drain()) {
    return discardTarget();
  }
  return target_.makeWhole() || fail({target_.failure()});
}

bool WriteBehindFile::close() {
  if (!drain()) {
    return discardTarget();
  }
  return target_.close() || fail({target_.failure()});
}

// A file that failed is closed to be discarded, and keeps the reason of its first failure.
bool WriteBehindFile::discardTarget() {
  target_.close();
  return fail({target_.failure()});
}

void WriteBehindFile::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
    if (stopping_) {
      return;
    }
    std::vector<std::uint8_t> bytes = std::move(waiting_.front());
    waiting_.pop_front();
    writing_ = true;
    lock.unlock();
    const bool written = target_.write(bytes.data(), bytes.size());
    lock.lock();
    writing_ = false;
    targetFailed_ = !written;
    spare_.push_back(std::move(bytes));
    changed_.notify_all();
    if (targetFailed_) {
      return;
    }
  }
}

}  // namespace vantrel
