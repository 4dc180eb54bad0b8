// The kinds of file a conversion makes, one row each: its name, the companion file it makes
// beside its main file, and its writer. A new output is one more writer and one more row; the
// row is chosen once per conversion, and the writer's walk over the frames is compiled for it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  // The unit of the file's distances: the user's, or else the recording's own.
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
  // What one of its files is, in running text: "C3D file".
  std::string_view title;
  OutputWriter write;
  // The second file beside the main one, when the format has one: what it is called, its
  // second extension ("walk.csv", "walk.events.csv"), and its text.
  std::string_view companionName;
  std::string_view companionExtension;
  std::string (*companion)(const Analysis& analysis);
  // What its files cannot keep as the recording has it, a warning each; none when null.
  std::vector<std::string> (*warnings)(const Analysis& analysis);
  // Where its files keep the events, when a summary should say so beside their count; nothing
  // when null or empty.
  std::string (*eventsPlace)(const Analysis& analysis);
};

// The kind's warnings for the analysis: none for a kind without any.
std::vector<std::string> outputWarnings(const OutputKind& kind, const Analysis& analysis);
// The kind's place of the events, or nothing.
std::string eventsPlace(const OutputKind& kind, const Analysis& analysis);

std::span<const OutputKind> outputKinds();
const OutputKind& outputKind(OutputFormat format);

}  // namespace vantrel
