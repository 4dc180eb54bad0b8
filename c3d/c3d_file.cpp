#include "c3d/c3d_file.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "base/bytes.h"
#include "c3d/format.h"
#include "c3d/output_bytes.h"

namespace vantrel {

namespace {

constexpr std::size_t kMostPadding = kBlockSize - 1;
// The block number of the data start counts from 1.
constexpr int kFirstBlock = 1;

// Room for the point data: a group per sensor for every complete frame and for the unfinished
// one the stream may end in, then the padding. Taking it at once keeps the peak memory of a
// long recording at the file's size instead of up to twice that while the vector grows.
std::size_t pointDataRoom(const Analysis& analysis) {
  return (static_cast<std::size_t>(analysis.frameCount) + 1) * analysis.pointCount() * kPointBytes +
         kMostPadding;
}

#ifdef __linux__
// Asks for 2 MiB pages over the vector's room: written in 4 KiB pages, a file of hundreds of
// megabytes costs hundreds of thousands of page faults, which on a virtual machine take longer
// than the writing.
void adviseLargePages(const std::vector<std::uint8_t>& bytes) {
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const auto first = reinterpret_cast<std::uintptr_t>(bytes.data());
  const std::uintptr_t begin = (first + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (first + bytes.capacity()) & ~(kLargePage - 1);
  if (end > begin) {
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
}
#else
// Elsewhere large pages are given only to programs that may lock memory, and only on request
// at allocation: the vector keeps the system's usual pages.
void adviseLargePages(const std::vector<std::uint8_t>&) {}
#endif

}  // namespace

C3DFileWriter::C3DFileWriter(const Analysis& analysis, std::vector<std::uint8_t>& out,
                             Receiver receiver)
    : C3DFileWriter(analysis, out, std::move(receiver), recordingPointUnits(analysis)) {}

C3DFileWriter::C3DFileWriter(const Analysis& analysis, std::vector<std::uint8_t>& out,
                             Receiver receiver, const PointUnits& units)
    : out_(out),
      receiver_(std::move(receiver)),
      header_(writeHeader(out, analysis)),
      parameters_(writeParameters(out, analysis, header_.size, units)),
      points_(analysis, out, receiver_, kHandOverBytes, units.factor) {
  const auto dataStart = static_cast<std::uint16_t>(
      ((header_.size + parameters_.size) / static_cast<std::int32_t>(kBlockSize)) + kFirstBlock);
  for (std::int32_t position : {header_.dataStartWordPos, parameters_.dataStartValuePos}) {
    storeU16(&out_[static_cast<std::size_t>(position)], dataStart);
  }
  out_.reserve(out_.size() + (receiver_ ? kHandOverBytes : pointDataRoom(analysis)));
  adviseLargePages(out_);
}

void C3DFileWriter::finish() {
  points_.finish();
  if (receiver_) {
    receiver_(out_);
    out_.clear();
  }
}

}  // namespace vantrel
