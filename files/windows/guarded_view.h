// A view of a mapped file that survives the file becoming unreadable.
//
// A read from a mapped file that the system can no longer read (a network drive gone, a disk
// failing) raises an in-page error. Within a guarded view the whole view is replaced by zeros
// and marked as faulted, so the read goes on and the conversion fails cleanly afterwards
// instead of ending the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vantrel {

class GuardedView {
 public:
  // Takes over a view made by MapViewOfFile; nothing to guard for an empty file.
  GuardedView(const void* address, std::size_t length);
  ~GuardedView();
  GuardedView(const GuardedView&) = delete;
  GuardedView& operator=(const GuardedView&) = delete;

  std::span<const std::uint8_t> bytes() const {
    return {static_cast<const std::uint8_t*>(address_), length_};
  }
  // False when every guard is in use.
  bool active() const { return address_ == nullptr || slot_ >= 0; }
  bool faulted() const;

 private:
  const void* address_;
  std::size_t length_;
  int slot_ = -1;
};

}  // namespace vantrel
