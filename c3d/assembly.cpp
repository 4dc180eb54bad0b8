#include "input/c3d_stream.h"

namespace vantrel {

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
    outputBytes[position] = static_cast<std::uint8_t>(dataStart & 0xFF);
    outputBytes[position + 1] = static_cast<std::uint8_t>(dataStart >> 8);
  }
  writePointData();
  openReadRange();
  return true;
}

}  // namespace vantrel
