#include "files/windows/guarded_view.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>

namespace vantrel {

namespace {

// Enough for every conversion that runs at once, and the recording a window holds.
constexpr int kSlots = 256;
// An exception handler may read these at any moment, so a slot's fields are atomics, and a
// slot is taken and given back through its `taken` flag alone.
struct ViewSlot {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> faulted{false};
};

ViewSlot viewSlots[kSlots];

// The records of both faults name what was tried and the address.
constexpr DWORD kFaultKindParameter = 0;
constexpr DWORD kFaultAddressParameter = 1;
constexpr ULONG_PTR kReadFault = 0;
// Windows raises an in-page error for a page of a view that it cannot read; Wine raises an
// access violation for the same, which a read of a readable view meets for no other reason.
constexpr DWORD kLostPageFaults[] = {EXCEPTION_IN_PAGE_ERROR, EXCEPTION_ACCESS_VIOLATION};

// Gives the view's addresses to zero pages, which a view cannot share with a mapping of its
// own: true when the view now reads as zeros.
bool replaceWithZeros(ViewSlot& slot) {
  void* begin = reinterpret_cast<void*>(slot.begin.load());
  const std::size_t length = slot.end.load() - slot.begin.load();
  return ::UnmapViewOfFile(begin) &&
         ::VirtualAlloc(begin, length, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY) == begin;
}

LONG CALLBACK onLostPage(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  if (std::ranges::find(kLostPageFaults, record.ExceptionCode) == std::end(kLostPageFaults) ||
      record.NumberParameters <= kFaultAddressParameter ||
      record.ExceptionInformation[kFaultKindParameter] != kReadFault) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const std::uintptr_t address = record.ExceptionInformation[kFaultAddressParameter];
  for (ViewSlot& slot : viewSlots) {
    if (slot.taken.load() && slot.begin.load() <= address && address < slot.end.load() &&
        !slot.faulted.load() && replaceWithZeros(slot)) {
      slot.faulted.store(true);
      return EXCEPTION_CONTINUE_EXECUTION;
    }
  }
  // Not a read of a guarded view: the program ends as it would have without the guard.
  return EXCEPTION_CONTINUE_SEARCH;
}

int takeSlot() {
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (viewSlots[i].taken.compare_exchange_strong(expected, true)) {
      return i;
    }
  }
  return -1;
}

}  // namespace

GuardedView::GuardedView(const void* address, std::size_t length)
    : address_(address), length_(length) {
  if (address_ == nullptr) {
    return;
  }
  static std::once_flag once;
  std::call_once(once, [] { ::AddVectoredExceptionHandler(1, onLostPage); });
  slot_ = takeSlot();
  if (slot_ < 0) {
    return;
  }
  ViewSlot& slot = viewSlots[slot_];
  slot.faulted.store(false);
  slot.begin.store(reinterpret_cast<std::uintptr_t>(address_));
  slot.end.store(reinterpret_cast<std::uintptr_t>(address_) + length_);
}

GuardedView::~GuardedView() {
  if (address_ == nullptr) {
    return;
  }
  const bool zeros = faulted();
  if (slot_ >= 0) {
    ViewSlot& slot = viewSlots[slot_];
    slot.begin.store(0);
    slot.end.store(0);
    slot.taken.store(false);
  }
  void* address = const_cast<void*>(address_);
  if (zeros) {
    ::VirtualFree(address, 0, MEM_RELEASE);
  } else {
    ::UnmapViewOfFile(address);
  }
}

bool GuardedView::faulted() const {
  return slot_ >= 0 && viewSlots[slot_].faulted.load();
}

}  // namespace vantrel
