// The disk's files for the windows' tests, with a gate at which a step's thread can be held.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "files/file_system.h"

namespace vantrel::test {

// Reads wait at the gate when asked to, and so does one chosen write of each file made.
class GatedFiles : public FileSystem {
 public:
  // Neither this nor holdWrite is guarded by the mutex, so set both before another thread uses the
  // object.
  bool holdReads = false;
  // The write, counted from 1, that waits; 0 for none.
  int holdWrite = 0;

  // The gate starts open; a thread already past it is not stopped.
  void close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  void open() {
    const std::lock_guard lock(mutex_);
    closed_ = false;
    opened_.notify_all();
  }
  void pass() {
    std::unique_lock lock(mutex_);
    // Checked before sleeping and after each wake, so an open gate passes at once and one closed
    // again keeps holding.
    opened_.wait(lock, [this] { return !closed_; });
  }

  Expected<InputBuffer> readWholeFile(const std::string& path) override {
    if (holdReads) {
      // Waiting before the disk is touched lets the read see a change made to the file while it
      // was held.
      pass();
    }
    return diskFileSystem().readWholeFile(path);
  }
  Expected<std::unique_ptr<OutputFile>> createForWriting(const std::string& path,
                                                         const IsInput& isInput) override {
    Expected<std::unique_ptr<OutputFile>> file = diskFileSystem().createForWriting(path, isInput);
    // A file created while holdWrite is 0 is the disk's own and is never gated, even if holdWrite
    // is set later.
    if (!file || holdWrite == 0) {
      return file;
    }
    return std::unique_ptr<OutputFile>(std::make_unique<GatedOutput>(*this, std::move(*file)));
  }
  bool writesStraightInto(const std::string& path) override {
    return diskFileSystem().writesStraightInto(path);
  }
  Expected<std::unique_ptr<OutputFile>> standardOutput(const IsInput& isInput) override {
    return diskFileSystem().standardOutput(isInput);
  }
  std::optional<FileIdentity> identify(const std::string& path) override {
    return diskFileSystem().identify(path);
  }
  std::optional<FileIdentity> identifyStandardOutput() override {
    return diskFileSystem().identifyStandardOutput();
  }
  std::optional<Failure> makeFolder(const std::string& path) override {
    return diskFileSystem().makeFolder(path);
  }
  bool standardOutputIsTerminal() override { return diskFileSystem().standardOutputIsTerminal(); }
  Expected<std::vector<std::string>> filesInFolder(const std::string& path) override {
    return diskFileSystem().filesInFolder(path);
  }

 private:
  // Holds a reference to the GatedFiles that made it, so that object must outlive it.
  struct GatedOutput : OutputFile {
    GatedFiles& gate;
    std::unique_ptr<OutputFile> file;
    int writes = 0;
    GatedOutput(GatedFiles& g, std::unique_ptr<OutputFile> f) : gate(g), file(std::move(f)) {}
    bool write(const std::uint8_t* bytes, std::size_t count) override {
      // With holdWrite 2, the second write waits before its bytes reach the disk file; the first
      // and third go straight through.
      if (++writes == gate.holdWrite) {
        gate.pass();
      }
      // The caller asks this wrapper for failure(), so the wrapped file's reason is copied here.
      return file->write(bytes, count) || fail({file->failure()});
    }
    bool makeWhole() override { return file->makeWhole() || fail({file->failure()}); }
    bool close() override { return file->close() || fail({file->failure()}); }
  };

  std::mutex mutex_;
  std::condition_variable opened_;
  bool closed_ = false;
};

}  // namespace vantrel::test
