#include "files/posix/signal_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>

#include "files/ending_held.h"
#include "files/paths.h"

namespace vantrel {

namespace {

// Enough for every conversion that runs at once, and the recording a window holds.
constexpr int kSlots = 256;
// Every signal whose default action ends the program, but for the faults that a crash raises
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS), which leave no state to trust, and
// SIGPIPE and SIGXFSZ, which the program ignores so that a write fails with a reason. The
// real-time signals end it too, and their numbers are known only at run time.
constexpr int kTerminationSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGALRM,
                                       SIGUSR1, SIGUSR2,   SIGXCPU, SIGPOLL, SIGVTALRM,
                                       SIGPROF, SIGSTKFLT, SIGPWR};
// A handler waits this long at most for a file that another thread is creating: the creation
// is one call, but the system may be slow to answer it.
constexpr int kCreationWaitSteps = 5000;
constexpr long kCreationWaitStepNanoseconds = 1'000'000;

// A signal handler may read these at any moment, so a slot's fields are atomics, and a slot
// is taken and given back through its `taken` flag alone.
struct MappingSlot {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> faulted{false};
};

// A temporary file's slot passes from free to creating (a thread holds the termination signals
// back while it creates the file), then to armed once the file exists, and back to free when
// the file is removed or has taken its target's place. A handler removes armed files and
// waits for files being created; one it has taken over stays removing until the program ends.
enum class TemporaryState { Free, Creating, Armed, Removing };

struct TemporarySlot {
  std::atomic<TemporaryState> state{TemporaryState::Free};
  // Written while the slot is creating, read by a handler once it is armed.
  int folder = -1;
  char name[NAME_MAX + 1];
};

MappingSlot mappingSlots[kSlots];
TemporarySlot temporarySlots[kSlots];
// Set by the first termination handler: no temporary file is created or put in place after it.
std::atomic<bool> terminating{false};
// Threads putting files that belong together in place: a handler waits for them.
std::atomic<int> placing{0};
// The signals that got the termination handler, which threads hold back while they create a
// file or put files in place.
sigset_t handledSignals;
// The mask of a thread that holds the ending back, to restore when it lets go.
thread_local sigset_t maskBeforeHold;
struct sigaction previousBusAction;
std::uintptr_t pageSize = 4096;

template <typename Slot>
int takeSlot(Slot (&slots)[kSlots]) {
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (slots[i].taken.compare_exchange_strong(expected, true)) {
      return i;
    }
  }
  return -1;
}

int takeTemporarySlot() {
  for (int i = 0; i < kSlots; ++i) {
    TemporaryState expected = TemporaryState::Free;
    if (temporarySlots[i].state.compare_exchange_strong(expected, TemporaryState::Creating)) {
      return i;
    }
  }
  return -1;
}

void onBusError(int, siginfo_t* info, void*) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (MappingSlot& slot : mappingSlots) {
    if (slot.begin.load() <= address && address < slot.end.load()) {
      void* page = reinterpret_cast<void*>(address & ~(pageSize - 1));
      if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
          MAP_FAILED) {
        slot.faulted.store(true);
        return;
      }
    }
  }
  // Not a read of a guarded mapping: the fault takes its course when the read runs again.
  ::sigaction(SIGBUS, &previousBusAction, nullptr);
}

// The creating thread holds the termination signals back, so it runs on while a handler on
// another thread waits for it.
void waitWhileCreating(const TemporarySlot& slot) {
  const timespec step{0, kCreationWaitStepNanoseconds};
  for (int waited = 0; waited < kCreationWaitSteps && slot.state.load() == TemporaryState::Creating;
       ++waited) {
    ::nanosleep(&step, nullptr);
  }
}

// Files being put in place together go in place together: the threads doing it hold the
// signals back, so one of them ends its short run of moves while a handler on another thread
// waits.
void waitWhilePlacing() {
  const timespec step{0, kCreationWaitStepNanoseconds};
  for (int waited = 0; waited < kCreationWaitSteps && placing.load() > 0; ++waited) {
    ::nanosleep(&step, nullptr);
  }
}

void onTermination(int signal) {
  terminating.store(true);
  waitWhilePlacing();
  for (TemporarySlot& slot : temporarySlots) {
    waitWhileCreating(slot);
    TemporaryState armed = TemporaryState::Armed;
    if (slot.state.compare_exchange_strong(armed, TemporaryState::Removing)) {
      ::unlinkat(slot.folder, slot.name, 0);
    }
  }
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  ::sigaction(signal, &standard, nullptr);
  ::raise(signal);
}

void installBusHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previousBusAction);
  });
}

// Only signals whose default action ends the program get the handler: one the program set
// itself, or ignores (nohup's SIGHUP), stays as it is.
template <typename Each>
void forEachTerminationSignal(Each each) {
  for (int signal : kTerminationSignals) {
    each(signal);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    each(signal);
  }
}

void installTerminationHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    forEachTerminationSignal([&](int signal) { sigaddset(&action.sa_mask, signal); });
    sigemptyset(&handledSignals);
    struct sigaction current {};
    forEachTerminationSignal([&](int signal) {
      if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
          ::sigaction(signal, &action, nullptr) == 0) {
        sigaddset(&handledSignals, signal);
      }
    });
  });
}

// Holds the termination signals back on the calling thread while it lives, so that a handler
// never runs on a thread in the middle of creating a file.
class TerminationSignalsHeld {
 public:
  TerminationSignalsHeld() { ::pthread_sigmask(SIG_BLOCK, &handledSignals, &previous_); }
  ~TerminationSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
  TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Makes the file named in the slot, which is creating; the slot is armed when the file
// exists and free again when it does not. Nothing here allocates, so a handler that waits for
// it never waits for a lock that the thread it interrupted holds.
int createInSlot(TemporarySlot& slot, int folder, mode_t mode) {
  slot.folder = folder;
  const int fd =
      terminating.load()
          ? (errno = EINTR, -1)
          : ::openat(folder, slot.name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
  slot.state.store(fd >= 0 ? TemporaryState::Armed : TemporaryState::Free);
  return fd;
}

}  // namespace

MappingGuard::MappingGuard(const void* begin, std::size_t length) {
  installBusHandler();
  slot_ = takeSlot(mappingSlots);
  if (slot_ < 0) {
    return;
  }
  MappingSlot& slot = mappingSlots[slot_];
  const auto first = reinterpret_cast<std::uintptr_t>(begin);
  slot.faulted.store(false);
  // The beginning first: while the end is still 0, no address falls inside.
  slot.begin.store(first);
  slot.end.store(first + length);
}

MappingGuard::~MappingGuard() {
  if (slot_ < 0) {
    return;
  }
  MappingSlot& slot = mappingSlots[slot_];
  slot.end.store(0);
  slot.begin.store(0);
  slot.taken.store(false);
}

bool MappingGuard::faulted() const {
  return slot_ >= 0 && mappingSlots[slot_].faulted.load();
}

EndingHeld::EndingHeld() {
  installTerminationHandlers();
  ::pthread_sigmask(SIG_BLOCK, &handledSignals, &maskBeforeHold);
  // Counted before `terminating` is read, as a handler sets that before it reads the count:
  // either this thread sees the handler, or the handler waits for this thread.
  placing.fetch_add(1);
  held_ = !terminating.load();
  if (!held_) {
    placing.fetch_sub(1);
    ::pthread_sigmask(SIG_SETMASK, &maskBeforeHold, nullptr);
  }
}

EndingHeld::~EndingHeld() {
  if (held_) {
    placing.fetch_sub(1);
    ::pthread_sigmask(SIG_SETMASK, &maskBeforeHold, nullptr);
  }
}

Expected<TemporaryFile> TemporaryFile::create(FileDescriptor folder, std::string target,
                                              mode_t mode) {
  installTerminationHandlers();
  std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    const std::string name = temporaryNameBeside(target, random);
    if (name.size() >= sizeof(TemporarySlot::name)) {
      return systemFailure(ENAMETOOLONG);
    }
    const TerminationSignalsHeld held;
    const int slot = takeTemporarySlot();
    if (slot < 0) {
      return systemFailure(EMFILE);
    }
    std::memcpy(temporarySlots[slot].name, name.c_str(), name.size() + 1);
    FileDescriptor file(createInSlot(temporarySlots[slot], folder.get(), mode));
    if (file.valid()) {
      return TemporaryFile(slot, std::move(folder), std::move(file), std::move(target));
    }
    if (errno != EEXIST) {
      return systemFailure(errno);
    }
  }
  return systemFailure(EEXIST);
}

TemporaryFile::TemporaryFile(int slot, FileDescriptor folder, FileDescriptor file,
                             std::string target)
    : slot_(slot), folder_(std::move(folder)), file_(std::move(file)), target_(std::move(target)) {}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : slot_(std::exchange(other.slot_, -1)),
      folder_(std::move(other.folder_)),
      file_(std::move(other.file_)),
      target_(std::move(other.target_)),
      placement_(std::exchange(other.placement_, Placement::None)),
      placed_(other.placed_),
      aside_(std::move(other.aside_)) {}

bool TemporaryFile::moveToTarget(bool replace) {
  const char* name = temporarySlots[slot_].name;
  const bool moved = replace ? ::renameat(folder_.get(), name, folder_.get(), target_.c_str()) == 0
                             : moveBesideNothing(name);
  if (!moved) {
    return false;
  }
  releaseSlot();
  return true;
}

// File systems that cannot rename without replacing still link only where no file is.
bool TemporaryFile::moveBesideNothing(const char* name) {
  if (::renameat2(folder_.get(), name, folder_.get(), target_.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL || ::linkat(folder_.get(), name, folder_.get(), target_.c_str(), 0) != 0) {
    return false;
  }
  ::unlinkat(folder_.get(), name, 0);
  return true;
}

bool TemporaryFile::moveToTargetUndoably(bool replace) {
  const char* name = temporarySlots[slot_].name;
  if (::fstatat(folder_.get(), name, &placed_, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  if (!replace) {
    return moveWhereNothingWas(false);
  }
  if (swapWithTarget(name)) {
    return true;
  }
  if (errno == ENOENT) {
    return moveWhereNothingWas(true);
  }
  return errno == EINVAL && moveTargetAside();
}

bool TemporaryFile::moveWhereNothingWas(bool replace) {
  if (!moveToTarget(replace)) {
    return false;
  }
  placement_ = Placement::Fresh;
  return true;
}

// The target never goes missing: the two names swap in one step, and the replaced file takes
// the temporary name, still this program's to remove. A folder that has taken the target's
// place since the save began is no file to replace.
bool TemporaryFile::swapWithTarget(const char* name) {
  const int folder = folder_.get();
  if (::renameat2(folder, name, folder, target_.c_str(), RENAME_EXCHANGE) != 0) {
    return false;
  }
  struct stat replaced;
  if (::fstatat(folder, name, &replaced, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(replaced.st_mode)) {
    ::renameat2(folder, name, folder, target_.c_str(), RENAME_EXCHANGE);
    errno = EISDIR;
    return false;
  }
  placement_ = Placement::Swapped;
  return true;
}

// File systems that cannot swap two names: the target is moved aside first.
bool TemporaryFile::moveTargetAside() {
  const int folder = folder_.get();
  std::mt19937_64 random{std::random_device{}()};
  aside_ = temporaryNameBeside(target_, random);
  if (::renameat(folder, target_.c_str(), folder, aside_.c_str()) != 0) {
    return errno == ENOENT && moveWhereNothingWas(true);
  }
  if (!moveToTarget(true)) {
    const int error = errno;
    ::renameat(folder, aside_.c_str(), folder, target_.c_str());
    errno = error;
    return false;
  }
  placement_ = Placement::Aside;
  return true;
}

bool TemporaryFile::takeBack() {
  const int folder = folder_.get();
  switch (std::exchange(placement_, Placement::None)) {
    case Placement::Fresh: {
      // Only the file put there: one that has taken its place since is someone else's.
      struct stat now;
      if (::fstatat(folder, target_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
          now.st_dev != placed_.st_dev || now.st_ino != placed_.st_ino) {
        return true;
      }
      return ::unlinkat(folder, target_.c_str(), 0) == 0;
    }
    case Placement::Swapped:
      if (::renameat2(folder, temporarySlots[slot_].name, folder, target_.c_str(),
                      RENAME_EXCHANGE) != 0) {
        return false;
      }
      remove();
      return true;
    case Placement::Aside:
      return ::renameat(folder, aside_.c_str(), folder, target_.c_str()) == 0;
    case Placement::None:
      break;
  }
  return true;
}

bool TemporaryFile::dropReplaced() {
  switch (std::exchange(placement_, Placement::None)) {
    case Placement::Swapped: {
      const bool removed = removeEntry(temporarySlots[slot_].name);
      const int error = errno;
      releaseSlot();
      errno = error;
      return removed;
    }
    case Placement::Aside:
      return removeEntry(aside_.c_str());
    case Placement::Fresh:
    case Placement::None:
      break;
  }
  return true;
}

// The save is done by then; a failure to remove what it replaced is more likely passing than
// the moves that just succeeded in the same folder.
bool TemporaryFile::removeEntry(const char* name) {
  return ::unlinkat(folder_.get(), name, 0) == 0 || ::unlinkat(folder_.get(), name, 0) == 0;
}

void TemporaryFile::remove() {
  if (slot_ < 0) {
    return;
  }
  file_.reset();
  ::unlinkat(folder_.get(), temporarySlots[slot_].name, 0);
  releaseSlot();
}

void TemporaryFile::releaseSlot() {
  TemporaryState armed = TemporaryState::Armed;
  // A handler that took the file over still needs its folder until the program ends.
  if (!temporarySlots[slot_].state.compare_exchange_strong(armed, TemporaryState::Free)) {
    folder_.release();
  }
  slot_ = -1;
}

}  // namespace vantrel
