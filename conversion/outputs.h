// The kinds of file a conversion makes, one row each: its name, the companion file it makes
// beside its main file, and its writer. A new output is one more writer and one more row; the
// row is chosen once per conversion, and the writer's walk over the frames is compiled for it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files/file_system.h"
#include "input/analysis.h"
#include "input/outcome.h"
#include "input/progress.h"
#include "picture/trajectory_picture.h"
#include "table/distance_unit.h"

namespace vantrel {

enum class OutputFormat : std::uint8_t { C3D, Csv, Trc };

// What a writer is given besides the file.
struct OutputRequest {
  std::span<const std::uint8_t> stream;
  const Analysis& analysis;
  // Where a format takes distances in a unit of the user's; else the recording's own.
  DistanceUnit unit;
  // The name a file that names itself (TRC) gives itself.
  std::string fileName;
  // Takes every frame of the walk too, when given.
  TrajectoryPicture* picture = nullptr;
};

// Writes the main file while the frame source walks the frames: Done once the file is whole,
// but not yet in its target's place; Stopped, or a FileFailure with the system's reason.
using OutputWriter = Outcome (*)(const OutputRequest& request, OutputFile& file,
                                 const ProgressHook& progress);

struct OutputKind {
  OutputFormat format;
  // As --format takes it, and the extension of its files.
  std::string_view name;
  // Whether it takes distances in a unit of the user's.
  bool takesUnits;
  OutputWriter write;
  // The second file beside the main one, when the format has one: what it is called, its
  // second extension ("walk.csv", "walk.events.csv"), and its text.
  std::string_view companionName;
  std::string_view companionExtension;
  std::string (*companion)(const Analysis& analysis);
};

std::span<const OutputKind> outputKinds();
const OutputKind& outputKind(OutputFormat format);

}  // namespace vantrel
