#include "conversion/outputs.h"

#include <algorithm>

#include "conversion/saving.h"
#include "table/table_writer.h"

namespace vantrel {

namespace {

// The picture takes the frames that the file's writer takes, in the same walk.
struct PictureSink {
  TrajectoryPicture* picture;
  void add(const SensorFrame& frame) const {
    if (picture != nullptr) {
      picture->add(frame);
    }
  }
};

Outcome writeC3DFile(const OutputRequest& request, OutputFile& file, const ProgressHook& progress) {
  PictureSink picture{request.picture};
  return writeC3D(request.stream, request.analysis, file, progress, picture);
}

template <TableFormat format>
Outcome writeTable(const OutputRequest& request, OutputFile& file, const ProgressHook& progress) {
  PictureSink picture{request.picture};
  const TableSettings settings{format, request.unit, request.fileName};
  return writeFile(
      request.stream, request.analysis, file, progress,
      [&](TableWriter::Receiver receiver) {
        return TableWriter(request.analysis, settings, std::move(receiver));
      },
      picture);
}

constexpr OutputKind kOutputKinds[] = {
    {.format = OutputFormat::C3D,
     .name = "c3d",
     .takesUnits = false,
     .write = writeC3DFile,
     .companionName = {},
     .companionExtension = {},
     .companion = nullptr},
    {.format = OutputFormat::Csv,
     .name = "csv",
     .takesUnits = true,
     .write = writeTable<TableFormat::Csv>,
     .companionName = "events table",
     .companionExtension = "events.csv",
     .companion = eventsTable},
    {.format = OutputFormat::Trc,
     .name = "trc",
     .takesUnits = true,
     .write = writeTable<TableFormat::Trc>,
     .companionName = {},
     .companionExtension = {},
     .companion = nullptr},
};

}  // namespace

std::span<const OutputKind> outputKinds() {
  return kOutputKinds;
}

const OutputKind& outputKind(OutputFormat format) {
  return *std::find_if(std::begin(kOutputKinds), std::end(kOutputKinds),
                       [format](const OutputKind& kind) { return kind.format == format; });
}

}  // namespace vantrel
