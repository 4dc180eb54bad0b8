// What the file layer does when a signal strikes in the middle of its work.
//
// A read from a mapped file that has shrunk since it was mapped raises SIGBUS. Within a
// guarded mapping the page is replaced by zeros and the mapping marked as faulted, so the
// read goes on and the conversion fails cleanly afterwards instead of ending the program.
//
// SIGINT, SIGTERM and SIGHUP remove every temporary file before the program ends as the
// signal says, whichever thread they strike.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "files/posix/file_descriptor.h"
#include "files/result.h"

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

// A new file under a temporary name beside its target, removed again unless it takes the
// target's place: when it is dropped, and when a termination signal ends the program, even one
// that strikes another thread while this one is creating the file.
class TemporaryFile {
 public:
  // Creates the file in the open `folder`, beside the entry `target`, with the permission bits
  // `mode`.
  static Expected<TemporaryFile> create(FileDescriptor folder, std::string target, mode_t mode);

  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  ~TemporaryFile() { remove(); }

  int descriptor() const { return file_.get(); }
  // Closes the file; false with errno set when closing reported an error.
  bool close() { return file_.reset(); }
  // Puts the file in its target's place, or with `replace` false only where no file is;
  // false with errno set when that failed, EEXIST for a target that is there.
  bool moveToTarget(bool replace);
  // As moveToTarget, but what the file replaced stays until dropReplaced(), so that takeBack()
  // can put it back: swapped with the file where the file system can swap two names, or else
  // moved aside under a temporary name. False with errno set when that failed.
  bool moveToTargetUndoably(bool replace);
  // Puts back what the file replaced, or removes the file where nothing was; false with errno
  // set when that failed.
  bool takeBack();
  // Removes what the file replaced; false with errno set when it is still there.
  bool dropReplaced();
  // Closes and removes the file when it is still this program's.
  void remove();

 private:
  // Where an undoable move left the file and what it replaced.
  enum class Placement { None, Fresh, Swapped, Aside };

  TemporaryFile(int slot, FileDescriptor folder, FileDescriptor file, std::string target);
  // The file is no longer this program's to remove.
  void releaseSlot();
  bool moveBesideNothing(const char* name);
  bool moveWhereNothingWas(bool replace);
  bool swapWithTarget(const char* name);
  bool moveTargetAside();
  // Removes an entry of the folder, trying once more when the first try fails.
  bool removeEntry(const char* name);

  int slot_;
  FileDescriptor folder_;
  FileDescriptor file_;
  std::string target_;
  Placement placement_ = Placement::None;
  // The file as it was put where nothing was, to know it again before taking it back.
  struct stat placed_ {};
  // The name the replaced file was moved aside to.
  std::string aside_;
};

}  // namespace vantrel
