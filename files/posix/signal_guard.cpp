#include "files/posix/signal_guard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace vantrel {

namespace {

// Enough for every conversion that runs at once, and the recording a window holds.
constexpr int kSlots = 256;
constexpr std::size_t kMaxTemporaryPath = 4096;
constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A signal handler may read these at any moment, so a slot's fields are atomics, and a slot
// is taken and given back through its `taken` flag alone.
struct MappingSlot {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> faulted{false};
};

struct TemporarySlot {
  std::atomic<bool> taken{false};
  std::atomic<bool> armed{false};
  char path[kMaxTemporaryPath];
};

MappingSlot mappingSlots[kSlots];
TemporarySlot temporarySlots[kSlots];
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

void onTermination(int signal) {
  for (TemporarySlot& slot : temporarySlots) {
    if (slot.armed.load()) {
      ::unlink(slot.path);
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
void installTerminationHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    for (int signal : kTerminationSignals) {
      sigaddset(&action.sa_mask, signal);
    }
    struct sigaction current {};
    for (int signal : kTerminationSignals) {
      if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        ::sigaction(signal, &action, nullptr);
      }
    }
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      ::sigaction(SIGXFSZ, &ignore, nullptr);
    }
  });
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

TemporaryFileGuard::TemporaryFileGuard(const char* path) {
  installTerminationHandlers();
  if (std::strlen(path) >= kMaxTemporaryPath) {
    return;
  }
  slot_ = takeSlot(temporarySlots);
  if (slot_ < 0) {
    return;
  }
  TemporarySlot& slot = temporarySlots[slot_];
  std::strcpy(slot.path, path);
  slot.armed.store(true);
}

void TemporaryFileGuard::release() {
  if (slot_ < 0) {
    return;
  }
  TemporarySlot& slot = temporarySlots[slot_];
  slot.armed.store(false);
  slot.taken.store(false);
  slot_ = -1;
}

TerminationSignalsHeld::TerminationSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : kTerminationSignals) {
    sigaddset(&held, signal);
  }
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

TerminationSignalsHeld::~TerminationSignalsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace vantrel
