// Flushes a file that is being written to disk from a thread of its own, every few tens of
// megabytes. Flushing waits for the device, and on a virtual disk that keeps a cache of its
// own a single flush at the end can take as long as making the whole file did; done as the
// file grows, it overlaps the making, and the last flush has little left to do.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "files/result.h"

namespace vantrel {

// The thread starts once the file is long enough to gain from it: a shorter file is flushed
// once at the end, since a thread would cost more than it saves.
class BackgroundFlush {
 public:
  // `flush` puts what the file holds so far on disk, as the system does it.
  using Flush = std::function<std::optional<Failure>()>;

  explicit BackgroundFlush(Flush flush);
  ~BackgroundFlush() { finish(); }
  BackgroundFlush(const BackgroundFlush&) = delete;
  BackgroundFlush& operator=(const BackgroundFlush&) = delete;

  // The file's first `end` bytes are written. Called by the thread that writes the file.
  void written(std::uint64_t end);
  // Waits for a flush in progress and stops; what is left is for the caller's last flush.
  // Returns why the first flush that failed did: the system reports a failed write-back once,
  // to whichever flush comes first, so the caller's last flush may no longer see it.
  std::optional<Failure> finish();

 private:
  void run();

  Flush flush_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t written_ = 0;
  bool stopping_ = false;
  std::optional<Failure> failure_;
  // No thread could be started: the last flush does it all, as for a short file.
  bool noThread_ = false;
  std::thread thread_;
};

}  // namespace vantrel
