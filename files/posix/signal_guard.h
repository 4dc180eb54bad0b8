// What the file layer does when a signal strikes in the middle of its work.
//
// A read from a mapped file that has shrunk since it was mapped raises SIGBUS. Within a
// guarded mapping the page is replaced by zeros and the mapping marked as faulted, so the
// read goes on and the conversion fails cleanly afterwards instead of ending the program.
//
// SIGINT, SIGTERM and SIGHUP remove every guarded temporary file before the program ends as
// the signal says; SIGXFSZ is ignored, so that a file-size limit fails the write instead.
#pragma once

#include <signal.h>

#include <cstddef>

namespace vantrel {

class MappingGuard {
 public:
  MappingGuard() = default;
  MappingGuard(const void* begin, std::size_t length);
  ~MappingGuard();
  MappingGuard(const MappingGuard&) = delete;
  MappingGuard& operator=(const MappingGuard&) = delete;

  // False when every guard is in use.
  bool active() const { return slot_ >= 0; }
  bool faulted() const;

 private:
  int slot_ = -1;
};

class TemporaryFileGuard {
 public:
  TemporaryFileGuard() = default;
  explicit TemporaryFileGuard(const char* path);
  ~TemporaryFileGuard() { release(); }
  TemporaryFileGuard(const TemporaryFileGuard&) = delete;
  TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

  // False when every guard is in use or the path is too long to keep.
  bool active() const { return slot_ >= 0; }
  // The file is no longer this program's to remove.
  void release();

 private:
  int slot_ = -1;
};

// Holds the termination signals back on the calling thread while it lives, so that a file is
// never created without its guard.
class TerminationSignalsHeld {
 public:
  TerminationSignalsHeld();
  ~TerminationSignalsHeld();
  TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
  TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace vantrel
