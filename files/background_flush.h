// Flushes a file that is being written to disk from a thread of its own, every few tens of
// megabytes. Flushing waits for the device, and on a virtual disk that keeps a cache of its
// own a single flush at the end can take as long as making the whole file did; done as the
// file grows, it overlaps the making, and the last flush has little left to do.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vantrel {

class BackgroundFlush {
 public:
  explicit BackgroundFlush(int fd);
  ~BackgroundFlush() { finish(); }
  BackgroundFlush(const BackgroundFlush&) = delete;
  BackgroundFlush& operator=(const BackgroundFlush&) = delete;

  // The file's first `end` bytes are written.
  void written(std::uint64_t end);
  // Waits for a flush in progress and stops; what is left is for the caller's fsync. Returns
  // the errno of the first flush that failed, or 0: the system reports a failed write-back
  // once, to whichever flush comes first, so the caller's fsync may no longer see it.
  int finish();

 private:
  void run();

  int fd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t written_ = 0;
  bool stopping_ = false;
  int error_ = 0;
  std::thread thread_;
};

}  // namespace vantrel
