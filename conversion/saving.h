// A buffered byte writer over an output file, and the writing of a file while its frames are
// walked: the C3D file of an analysis, or any other writer's.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "c3d/c3d_file.h"
#include "files/file_system.h"
#include "files/write_behind.h"
#include "input/frame_source.h"
#include "input/outcome.h"
#include "input/progress.h"

namespace vantrel {

// Collects small writes in a buffer and writes it out whenever it is full. A run of a buffer
// or more goes to the file as it is, in one write, since the buffer would only cut it up.
class BufferedWriter {
 public:
  static constexpr std::size_t kBufferSize = 4096;

  explicit BufferedWriter(OutputFile& file);
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  void write(std::span<const std::uint8_t> bytes);

  // Write out what the buffer holds and make the file whole or close it; false when any write
  // failed.
  bool makeWhole();
  bool close();

 private:
  std::span<const std::uint8_t> store(std::span<const std::uint8_t> bytes);
  void writeOut(std::span<const std::uint8_t> bytes);
  void flush();

  OutputFile& file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

// Writes the file that `makeWriter` makes of the analysis of `stream` into `file` while the frame
// source hands out the frames: the system copies each piece into the file while the next is
// worked out, and the whole file is never in memory. makeWriter(receiver) returns a writer with
// add(const SensorFrame&) and finish() that hands its bytes to the receiver. Each sensor frame
// goes to the other sinks too, each with add(const SensorFrame&). Done once the file is whole,
// but not yet in its target's place: the caller closes it. Stopped when `progress` stopped it,
// or a FileFailure with the system's reason; dropped unclosed, the file then leaves its target
// as it was.
template <typename MakeWriter, typename... Sinks>
Outcome writeFile(std::span<const std::uint8_t> stream, const Analysis& analysis, OutputFile& file,
                  const ProgressHook& progress, MakeWriter makeWriter, Sinks&... sinks) {
  WriteBehindFile behind(file);
  BufferedWriter writer(behind);
  auto made = makeWriter([&](std::span<const std::uint8_t> bytes) { writer.write(bytes); });
  const bool walked = FrameSource(stream, analysis)
                          .walk(
                              [&](const SensorFrame& frame) {
                                made.add(frame);
                                (sinks.add(frame), ...);
                              },
                              progress);
  if (!walked) {
    return {OutcomeKind::Stopped};
  }
  made.finish();
  if (!writer.makeWhole()) {
    return {OutcomeKind::FileFailure, behind.failure()};
  }
  return {};
}

// writeFile for the C3D file of the analysis, with distances in `units`.
template <typename... Sinks>
Outcome writeC3D(std::span<const std::uint8_t> stream, const Analysis& analysis,
                 const PointUnits& units, OutputFile& file, const ProgressHook& progress,
                 Sinks&... sinks) {
  std::vector<std::uint8_t> piece;
  return writeFile(
      stream, analysis, file, progress,
      [&](C3DFileWriter::Receiver receiver) {
        return C3DFileWriter(analysis, piece, std::move(receiver), units);
      },
      sinks...);
}

// writeC3D with distances in the recording's own unit.
template <typename... Sinks>
Outcome writeC3D(std::span<const std::uint8_t> stream, const Analysis& analysis, OutputFile& file,
                 const ProgressHook& progress, Sinks&... sinks) {
  return writeC3D(stream, analysis, recordingPointUnits(analysis), file, progress, sinks...);
}

}  // namespace vantrel
