// Writes into another file from a thread of its own, so that the caller goes on making the
// next bytes while the system copies the last ones into the file. Each write is copied
// first, which costs far less than the system's own copy; a few writes wait at most. When no
// thread can be started, the caller writes into the file itself.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "files/file_system.h"

namespace vantrel {

class WriteBehindFile : public OutputFile {
 public:
  explicit WriteBehindFile(OutputFile& target);
  // Stops after the write in progress; the target stays its owner's to close or discard.
  ~WriteBehindFile() override;
  WriteBehindFile(const WriteBehindFile&) = delete;
  WriteBehindFile& operator=(const WriteBehindFile&) = delete;

  // False once a write into the target has failed.
  bool write(const std::uint8_t* bytes, std::size_t count) override;
  // Wait for every write, then make the target whole or close it.
  bool makeWhole() override;
  bool close() override;

 private:
  void run();
  void stop();
  // Waits for every write and stops; false when one failed.
  bool drain();
  bool discardTarget();

  OutputFile& target_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<std::uint8_t>> waiting_;
  std::vector<std::vector<std::uint8_t>> spare_;
  bool writing_ = false;
  bool targetFailed_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace vantrel
