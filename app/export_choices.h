// What Export can write: the save dialog's file types, each a format and the unit of a table's
// distances, as the command line's --format and --units choose them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/outputs.h"
#include "table/distance_unit.h"

namespace vantrel {

struct ExportChoice {
  // As the save dialog lists it, with the pattern of its files.
  std::string_view description;
  OutputFormat format;
  // Nothing: the recording's own unit, which the Metric box shows.
  std::optional<DistanceUnit> unit;
};

// The save dialog's file types in their order; "All Files" follows them.
std::span<const ExportChoice> exportChoices();
// The choice of the filter's pair at `filterIndex`; under "All Files", a C3D file.
const ExportChoice& exportChoice(int filterIndex);
// The file at `path` and, when its format makes one, the companion that goes with it.
std::vector<std::string> exportedPaths(const std::string& path, OutputFormat format);

// What the files are, as a sentence names them: the description without its pattern.
std::string_view exportTypeName(const ExportChoice& choice);
// The filter of the save dialog: every choice, then "All Files".
std::string_view exportFilter();
// The file type that the save dialog shows first: the one chosen last, which `kept` names, or C3D.
int exportFilterIndex(std::optional<std::string_view> kept);
// What a file chosen with the file type at `filterIndex` is written as. An extension of one of the
// formats says what the user meant, whatever the file type showed: "walk.csv" is a CSV table.
// Under "All Files", a name of no format's extension is a C3D file.
ExportChoice exportChoiceFor(std::string_view path, int filterIndex);

}  // namespace vantrel
