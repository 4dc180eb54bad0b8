/*
 * Builds the C3D file in outputBytes from the analysis that the converter's fields add up to. The
 * write methods each hand one section to the function of the same name in c3d/, and keep the
 * positions it reports in the fields. tryBuild makes the whole file in one pass instead: header
 * and parameters first, then the frames as the source walks them. Only when the file is finished
 * does it open the read range, from which the stream and the saving take their bytes.
 */
#include <new>

#include "c3d/c3d_file.h"
#include "c3d/header.h"
#include "c3d/parameters.h"
#include "c3d/point_data.h"
#include "conversion/legacy/c3d_stream.h"
#include "input/frame_source.h"

namespace vantrel {

std::int32_t C3DStream::writeHeader() {
  const HeaderWritten written = vantrel::writeHeader(outputBytes, analysis());
  dataStartWordPos = written.dataStartWordPos;
  return written.size;
}

// Reads headerSize, which writeHeader returns but does not store, so a caller that writes section
// by section puts that result in the field first.
std::int32_t C3DStream::writeParameters() {
  const ParametersWritten written = vantrel::writeParameters(outputBytes, analysis(), headerSize);
  dataStartValuePos = written.dataStartValuePos;
  return written.size;
}

std::int32_t C3DStream::writeGroup(const char* name, const char* description, int group) {
  return vantrel::writeGroup(outputBytes, name, description, group);
}

std::int32_t C3DStream::writeParameter(const char* name, const char* description, int group,
                                       int elementSize, const void* value) {
  return vantrel::writeParameter(outputBytes, name, description, group, elementSize, value);
}

std::int32_t C3DStream::writeLabels() {
  return vantrel::writeLabels(outputBytes, analysis());
}

std::int32_t C3DStream::writeDescriptions() {
  return vantrel::writeDescriptions(outputBytes, analysis());
}

std::int32_t C3DStream::writeUnits(const char* units) {
  return vantrel::writeUnits(outputBytes, units);
}

bool C3DStream::writePointData() {
  const Analysis found = analysis();
  FrameSource source(stream(), found);
  PointDataWriter points(found, outputBytes);
  const bool walked = source.walk([&](const SensorFrame& frame) { points.add(frame); }, progress);
  // Runs after a stopped walk too, so the current samples are those of the last frame reached;
  // finish() is kept for a walk that came to its end.
  keepLatestSamples(source);
  if (walked) {
    points.finish();
  }
  return walked;
}

bool C3DStream::buildC3D() {
  const Outcome outcome = tryBuild();
  // A bool cannot tell why a build failed, so lack of memory goes on as the exception it began as;
  // a stop and a missing frame both come out as false.
  if (outcome.kind == OutcomeKind::OutOfMemory) {
    throw std::bad_alloc();
  }
  return outcome.done();
}

Outcome C3DStream::tryBuild() {
  // Processing sizes this list to one entry per sensor and clearResults empties it, so empty means
  // there is no sensor to write.
  if (currentPositions.empty()) {
    return {OutcomeKind::NoCompleteFrame};
  }
  // The read pointers point into outputBytes, whose storage may move as the new file grows, so
  // they go before the first byte is written.
  readBegin = readPos = readEnd = nullptr;
  outputBytes.clear();
  try {
    const Analysis found = analysis();
    C3DFileWriter file(found, outputBytes);
    headerSize = file.header().size;
    dataStartWordPos = file.header().dataStartWordPos;
    parameterSize = file.parameters().size;
    dataStartValuePos = file.parameters().dataStartValuePos;
    FrameSource source(stream(), found);
    const bool walked = source.walk([&](const SensorFrame& frame) { file.add(frame); }, progress);
    keepLatestSamples(source);
    if (!walked) {
      // Also sets the samples kept just above back to null, so a stopped build leaves none behind.
      discardBuild();
      return {OutcomeKind::Stopped};
    }
    file.finish();
  } catch (const std::bad_alloc&) {
    discardBuild();
    return {OutcomeKind::OutOfMemory};
  }
  // Comes after the last append, because a growing vector would leave these pointers on its old
  // storage.
  openReadRange();
  return {};
}

void C3DStream::discardBuild() {
  // Gives the memory back, which clear() would keep.
  outputBytes = std::vector<std::uint8_t>();
  readBegin = readPos = readEnd = nullptr;
  headerSize = parameterSize = dataStartWordPos = dataStartValuePos = 0;
  // Keeps one null entry per sensor rather than emptying the lists: tryBuild's empty test still
  // passes, and the build can be tried again.
  currentPositions.assign(currentPositions.size(), nullptr);
  currentOrientations.assign(currentOrientations.size(), nullptr);
}

}  // namespace vantrel
