#include "conversion/legacy/archive.h"

#include <new>

namespace vantrel {

// The read range is one run of memory, so the file gets it in long runs rather than through
// the stream a byte or a buffer at a time; between two runs the converter's progress hook
// learns how far the copy has come, and may stop it.
BufferedWriter& copyToArchive(BufferedWriter& archive, C3DStream& converter) {
  const auto total = static_cast<double>(converter.in_avail());
  double copied = 0;
  while (converter.in_avail() > 0 && converter.reportProgress(copied / total)) {
    const std::span<const std::uint8_t> run = converter.takeUnread(kProgressStride);
    archive.write(run);
    copied += static_cast<double>(run.size());
  }
  return archive;
}

namespace {

Outcome save(C3DStream& converter, FileSystem& files, const std::string& path,
             const IsInput& isInput) {
  Expected<std::unique_ptr<OutputFile>> file = files.createForWriting(path, isInput);
  if (!file) {
    return {OutcomeKind::FileFailure, file.reason()};
  }
  BufferedWriter writer(**file);
  copyToArchive(writer, converter);
  // Stopped before the file was whole: dropped unclosed, the new file is removed.
  if (converter.in_avail() > 0 || !converter.reportProgress(1.0)) {
    return {OutcomeKind::Stopped};
  }
  if (!writer.close()) {
    return {OutcomeKind::FileFailure, (*file)->failure()};
  }
  return {};
}

}  // namespace

Outcome saveC3D(C3DStream& converter, FileSystem& files, const std::string& path,
                const IsInput& isInput) {
  Outcome outcome;
  try {
    outcome = save(converter, files, path, isInput);
  } catch (const std::bad_alloc&) {
    outcome = {OutcomeKind::OutOfMemory};
  }
  if (!outcome) {
    converter.rewindReadRange();
  }
  return outcome;
}

}  // namespace vantrel
