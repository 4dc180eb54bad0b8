#ifdef __linux__
#include <sys/mman.h>
#endif

#include <cstdint>

#include "input/bytes.h"
#include "input/c3d_stream.h"

namespace vantrel {

namespace {

constexpr std::size_t kMostPadding = 511;

// Room for the point data: a group per sensor for every complete frame and for the unfinished
// one the stream may end in, then the padding. Taking it at once keeps the peak memory of a
// long recording at the file's size instead of up to twice that while the vector grows.
std::size_t pointDataRoom(const C3DStream& converter) {
  return (static_cast<std::size_t>(converter.frameCount) + 1) * converter.pointCount() *
             kPointBytes +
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

bool C3DStream::buildC3D() {
  if (currentPositions.empty()) {
    return false;
  }
  readBegin = readPos = readEnd = nullptr;
  outputBytes.clear();
  headerSize = writeHeader();
  parameterSize = writeParameters();
  const auto dataStart = static_cast<std::uint16_t>(((headerSize + parameterSize) >> 9) + 1);
  for (std::int32_t position : {dataStartWordPos, dataStartValuePos}) {
    storeU16(&outputBytes[static_cast<std::size_t>(position)], dataStart);
  }
  outputBytes.reserve(outputBytes.size() + (finishedBytes ? kHandOverBytes : pointDataRoom(*this)));
  adviseLargePages(outputBytes);
  if (!writePointData()) {
    discardBuild();
    return false;
  }
  openReadRange();
  return true;
}

void C3DStream::discardBuild() {
  // Gives the memory back, which clear() would keep.
  outputBytes = std::vector<std::uint8_t>();
  readBegin = readPos = readEnd = nullptr;
  headerSize = parameterSize = dataStartWordPos = dataStartValuePos = 0;
  currentPositions.assign(currentPositions.size(), nullptr);
  currentOrientations.assign(currentOrientations.size(), nullptr);
}

}  // namespace vantrel
