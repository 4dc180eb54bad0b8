/*
 * Ties each output format to the functions that write it and describe its limits. A caller picks a
 * row of kOutputKinds, by format or from the whole list, and calls through its pointers. The
 * writers pass a request's stream and analysis on to the C3D or table writing, with a sink that
 * feeds the same frames to the picture. The warnings and the events' place come from the analysis
 * alone, so they can be asked for without writing a file.
 */
#include "conversion/outputs.h"

#include <algorithm>

#include "base/counted.h"
#include "c3d/events.h"
#include "c3d/labels.h"
#include "c3d/output_bytes.h"
#include "conversion/saving.h"
#include "table/table_writer.h"

namespace vantrel {

namespace {

// The picture takes the frames that the file's writer takes, in the same walk.
struct PictureSink {
  TrajectoryPicture* picture;
  void add(const SensorFrame& frame) const {
    // The request's picture is optional; testing here lets the writers pass a sink either way.
    if (picture != nullptr) {
      picture->add(frame);
    }
  }
};

Outcome writeC3DFile(const OutputRequest& request, OutputFile& file, const ProgressHook& progress) {
  PictureSink picture{request.picture};
  // The factor converts from the recording's own unit to the one asked for, and the symbol names
  // the latter.
  const PointUnits units{unitSymbol(request.unit),
                         unitFactor(recordingUnit(request.analysis), request.unit)};
  return writeC3D(request.stream, request.analysis, units, file, progress, picture);
}

// The EVENT group's events: its parameter section, written aside, says how many it holds.
std::size_t c3dGroupEvents(const Analysis& analysis) {
  // The section is thrown away and only its event count is kept, so the answer comes from the same
  // code that writes the file. kBlockSize takes the place of the header size that writeParameters
  // expects. Each call writes the whole section again.
  std::vector<std::uint8_t> section;
  return writeParameters(section, analysis, static_cast<std::int32_t>(kBlockSize)).groupEvents;
}

std::string eventCount(std::size_t events) {
  return counted(static_cast<std::int64_t>(events), "event");
}

std::vector<std::string> c3dWarnings(const Analysis& analysis) {
  std::vector<std::string> warnings;
  const std::size_t width = pointLabelWidth(analysis);
  // Wider labels are no error, only a departure from the shortest width, so the text shows one:
  // the label of the last sensor in the list.
  if (width > kShortestLabelWidth) {
    std::string warning = "sensor numbers from 100 up: the C3D file's point labels are ";
    warning.append(std::to_string(width)).append(" characters wide, not ");
    warning.append(std::to_string(kShortestLabelWidth)).append(", so that no two are alike (");
    warnings.push_back(warning.append(pointLabel(analysis.sensorNumbers.back(), 0)).append(")"));
  }
  const std::size_t held = c3dGroupEvents(analysis);
  // Equal counts mean that nothing was left out, and no warning is given.
  if (held < analysis.events.size()) {
    std::string warning = "the C3D file's EVENT parameters hold the first ";
    warning.append(eventCount(held)).append(" of ");
    warning.append(std::to_string(analysis.events.size()));
    warnings.push_back(
        warning.append(", as many as its parameter section has room for; a CSV "
                       "table's events table holds them all"));
  }
  return warnings;
}

// Past what the header holds, the events are in the EVENT parameters.
std::string c3dEventsPlace(const Analysis& analysis) {
  if (analysis.events.size() <= kHeaderEvents) {
    return {};
  }
  const std::size_t held = c3dGroupEvents(analysis);
  std::string place = "the first ";
  place.append(std::to_string(kHeaderEvents)).append(" in the C3D header, ");
  // With 250 events, more than the header holds, this reads "all" when the group has 250 and "200"
  // when it has 200.
  place.append(held == analysis.events.size() ? std::string("all") : std::to_string(held));
  return place.append(" in its EVENT parameters");
}

// The format is a template argument so that each table format gives a plain function with
// OutputWriter's signature, which a row can point to.
template <TableFormat format>
Outcome writeTable(const OutputRequest& request, OutputFile& file, const ProgressHook& progress) {
  PictureSink picture{request.picture};
  const TableSettings settings{format, request.unit, request.fileName};
  return writeFile(
      request.stream, request.analysis, file, progress,
      [&](TableWriter::Receiver receiver) {
        // writeFile calls this with the receiver for the table's text, so the table writer is made
        // inside that call, while settings is still alive.
        return TableWriter(request.analysis, settings, std::move(receiver));
      },
      picture);
}

// Null marks what a kind does not have. outputWarnings and eventsPlace test for it, but companion
// has no such helper here, so its callers test it themselves. The table lasts as long as the
// program, and so do the references and spans handed out from it.
constexpr OutputKind kOutputKinds[] = {
    {.format = OutputFormat::C3D,
     .name = "c3d",
     .title = "C3D file",
     .write = writeC3DFile,
     .companionName = {},
     .companionExtension = {},
     .companion = nullptr,
     .warnings = c3dWarnings,
     .eventsPlace = c3dEventsPlace},
    {.format = OutputFormat::Csv,
     .name = "csv",
     .title = "CSV table",
     .write = writeTable<TableFormat::Csv>,
     .companionName = "events table",
     .companionExtension = "events.csv",
     .companion = eventsTable,
     .warnings = nullptr,
     .eventsPlace = nullptr},
    {.format = OutputFormat::Trc,
     .name = "trc",
     .title = "TRC table",
     .write = writeTable<TableFormat::Trc>,
     .companionName = {},
     .companionExtension = {},
     .companion = nullptr,
     .warnings = nullptr,
     .eventsPlace = nullptr},
};

}  // namespace

std::span<const OutputKind> outputKinds() {
  return kOutputKinds;
}

std::vector<std::string> outputWarnings(const OutputKind& kind, const Analysis& analysis) {
  return kind.warnings != nullptr ? kind.warnings(analysis) : std::vector<std::string>();
}

std::string eventsPlace(const OutputKind& kind, const Analysis& analysis) {
  return kind.eventsPlace != nullptr ? kind.eventsPlace(analysis) : std::string();
}

// Searches by format, so the order of the rows does not matter here. The result is used without a
// test for the end: each value of OutputFormat needs its row, and a new value must come with one.
const OutputKind& outputKind(OutputFormat format) {
  return *std::find_if(std::begin(kOutputKinds), std::end(kOutputKinds),
                       [format](const OutputKind& kind) { return kind.format == format; });
}

}  // namespace vantrel
