// A recording's points read into memory of the caller's, as the Python module hands them on:
// frame by frame, every point's X, Y and Z, in a unit of the caller's choice.
#pragma once

#include <optional>
#include <string>

#include "app/convert/convert_command.h"
#include "app/convert/recording.h"
#include "files/file_system.h"
#include "input/analysis.h"
#include "input/detection.h"
#include "input/progress.h"

namespace vantrel {

class PointReading {
 public:
  // Reads and processes the recording at `path` as the options say; the reason on failure, as
  // the command line words it.
  std::optional<std::string> open(const ConvertOptions& options, const std::string& path,
                                  FileSystem& files, const ProgressHook& progress = {});

  const Analysis& analysis() const { return opened_.analysis; }
  // With the options' detect: what the data suggested.
  const std::optional<Detection>& detection() const { return opened_.detection; }

  // Fills `points`, room for analysis().frameCount × analysis().pointCount() × 3 floats, with
  // every complete frame's points, each distance times `factor`. The reason when `progress`
  // stopped it or the file changed while it was read: the points are then not to be trusted.
  std::optional<std::string> fill(float* points, double factor,
                                  const ProgressHook& progress = {}) const;

 private:
  std::string path_;
  OpenedRecording opened_;
};

}  // namespace vantrel
