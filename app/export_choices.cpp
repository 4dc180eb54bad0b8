/*
 * Builds the save dialog's filter from one table and turns the file type and name that the user
 * picked back into a format and a unit. A type's position in the table is its filter index,
 * counted from zero, so the filter text and the lookups share the table's order.
 */
#include "app/export_choices.h"

#include <algorithm>
#include <iterator>

#include "app/file_names.h"
#include "base/names.h"

namespace vantrel {

namespace {

using enum OutputFormat;

// The descriptions also serve as keys: exportFilterIndex finds the kept choice by its exact text,
// so a reworded one falls back to the first entry.
constexpr ExportChoice kExportChoices[] = {
    {"C3D Files (*.c3d)", C3D, std::nullopt},
    {"C3D Files in millimetres (*.c3d)", C3D, DistanceUnit::Millimetres},
    {"CSV Tables, distances as recorded (*.csv)", Csv, std::nullopt},
    {"CSV Tables in millimetres (*.csv)", Csv, DistanceUnit::Millimetres},
    {"CSV Tables in metres (*.csv)", Csv, DistanceUnit::Metres},
    {"TRC Tables, distances as recorded (*.trc)", Trc, std::nullopt},
    {"TRC Tables in millimetres (*.trc)", Trc, DistanceUnit::Millimetres},
    {"TRC Tables in metres (*.trc)", Trc, DistanceUnit::Metres},
};
constexpr std::string_view kAllFiles = "All Files (*.*)|*.*|";

// Where a description's pattern begins.
constexpr std::string_view kPatternStart = " (";

std::string buildFilter() {
  std::string filter;
  for (const ExportChoice& choice : kExportChoices) {
    filter.append(choice.description).append("|*.").append(outputKind(choice.format).name);
    filter.append("|");
  }
  // kAllFiles already ends in '|', so this second one makes the closing "||".
  return filter.append(kAllFiles).append("|");
}

// The format whose files end in the extension, in any case.
std::optional<OutputFormat> formatOfExtension(std::string_view extension) {
  for (const OutputKind& kind : outputKinds()) {
    if (sameName(kind.name, extension)) {
      return kind.format;
    }
  }
  return std::nullopt;
}

}  // namespace

std::span<const ExportChoice> exportChoices() {
  return kExportChoices;
}

std::string_view exportFilter() {
  // Static, since the returned view points into it.
  static const std::string filter = buildFilter();
  return filter;
}

int exportFilterIndex(std::optional<std::string_view> kept) {
  const auto found = std::ranges::find(kExportChoices, kept.value_or(std::string_view()),
                                       &ExportChoice::description);
  return found == std::end(kExportChoices)
             ? 0
             : static_cast<int>(std::distance(std::begin(kExportChoices), found));
}

const ExportChoice& exportChoice(int filterIndex) {
  // Index 8, "All Files", lies just past the table and so takes the first entry, as does a
  // negative index.
  const bool listed = filterIndex >= 0 && filterIndex < std::ssize(kExportChoices);
  return kExportChoices[listed ? static_cast<std::size_t>(filterIndex) : 0];
}

ExportChoice exportChoiceFor(std::string_view path, int filterIndex) {
  const ExportChoice& shown = exportChoice(filterIndex);
  const std::optional<OutputFormat> named = formatOfExtension(extensionOf(path));
  if (!named || *named == shown.format) {
    return shown;
  }
  // The unit goes with the format it was listed for: "walk.trc" saved under CSV in metres becomes
  // TRC with distances as recorded.
  return {shown.description, *named, std::nullopt};
}

std::string_view exportTypeName(const ExportChoice& choice) {
  return choice.description.substr(0, choice.description.find(kPatternStart));
}

std::vector<std::string> exportedPaths(const std::string& path, OutputFormat format) {
  std::vector<std::string> paths{path};
  const OutputKind& kind = outputKind(format);
  if (kind.companion != nullptr) {
    paths.push_back(withExtension(path, kind.companionExtension));
  }
  return paths;
}

}  // namespace vantrel
