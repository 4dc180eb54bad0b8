// GDI objects that give themselves back: the system has a limited stock of them for each
// process, and a paint that leaks one on every call soon runs out.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace vantrel {

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
template <typename Handle>
using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectDeleter>;

struct MemoryDcDeleter {
  void operator()(HDC dc) const { ::DeleteDC(dc); }
};
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDcDeleter>;

// An object selected into a device context for as long as this lives; the one it replaced is
// selected back, since a context must not be deleted or released holding one of ours.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), replaced_(::SelectObject(dc, object)) {}
  ~Selection() { ::SelectObject(dc_, replaced_); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ replaced_;
};

}  // namespace vantrel
