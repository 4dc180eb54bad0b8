// A raw stream's settings kept in a file of their own, so that a lab can name them, share them
// and apply them to the next recording: the tracker, the output items, the frame rate and the
// units, one "key = value" a line, as a person would write them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/window.h"
#include "files/result.h"
#include "input/catalogue.h"

namespace vantrel {

struct SettingsFile {
  TrackerCode tracker;
  std::vector<OutputItemCode> items;
  // As the Frame Rate box shows it; blank for none.
  std::string rate;
  bool metric;
  // Undecided: the data decide.
  CheckState radians;
  bool operator==(const SettingsFile&) const = default;
};

inline constexpr std::string_view kSettingsFileExtension = ".vset";

std::string settingsFileText(const SettingsFile& settings);
// The settings, or why the text holds none: "line 3: 'ODATA_FOO' is no output item".
Expected<SettingsFile> readSettingsFile(std::string_view text);

}  // namespace vantrel
