/*
 * Holds the conversion dialog as constant tables and derives from them the smallest window size,
 * the names read out for controls and the shortcut texts. A window size is turned into text to be
 * kept and checked again when read back, so that damaged text is refused and a size that is too
 * small is raised.
 */
#include "app/dialog_template.h"

#include <algorithm>
#include <charconv>

namespace vantrel {

namespace {

using enum ControlKind;

constexpr ControlTemplate kControls[] = {
    {IDC_OPEN, PushButton, "&Open", 7, 5, 40, 14},
    {IDC_EXPORT, PushButton, "&Export", 49, 5, 40, 14},
    {IDC_EXIT, PushButton, "E&xit", 167, 5, 36, 14},
    {IDC_PROMPT, Prompt, "", 7, 23, 196, 28},
    {IDC_TRACKER_GROUP, GroupBox, "Tracker", 6, 53, 93, 86},
    {IDC_TRACKER_LIST, ListBox, "", 12, 64, 81, 52},
    {IDC_STATIC, Label, "Frame Ra&te", 10, 124, 38, 8},
    {IDC_FRAME_RATE, EditBox, "", 49, 122, 45, 13},
    {IDC_STATIC, GroupBox, "Analysis", 6, 141, 93, 60},
    {IDC_STATIC, Label, "Sensors", 16, 152, 25, 8},
    {IDC_SENSORS, ReadOnlyEditBox, "", 44, 150, 43, 13},
    {IDC_STATIC, Label, "Events", 16, 167, 23, 8},
    {IDC_EVENTS, ReadOnlyEditBox, "", 44, 166, 43, 13},
    {IDC_STATIC, Label, "Frames", 16, 183, 23, 8},
    {IDC_FRAMES, ReadOnlyEditBox, "", 44, 182, 43, 13},
    {IDC_OUTPUT_GROUP, GroupBox, "Output Data List", 103, 53, 102, 148},
    {IDC_ITEM_CATALOGUE, ListBox, "", 109, 64, 90, 49},
    {IDC_ADD, PushButton, "&Add", 110, 114, 31, 14},
    {IDC_REMOVE, PushButton, "&Remove", 167, 121, 31, 14},
    {IDC_OUTPUT_LIST, ListBox, "", 109, 136, 90, 35},
    {IDC_STATIC, Label, "Ra&dians", 112, 177, 26, 8},
    {IDC_RADIANS, ThreeStateCheckBox, "Check1", 140, 177, 8, 8},
    {IDC_STATIC, Label, "&Metric", 112, 188, 20, 8},
    {IDC_METRIC, CheckBox, "Check1", 140, 188, 8, 8},
    {IDC_PROCESS, PushButton, "&Process", 158, 181, 40, 14},
};

constexpr DialogTemplate kConversionDialog = {
    "Vantrel", "DejaVu Sans Condensed", 8, 211, 206, kControls,
};

struct NamedControl {
  ControlId id;
  std::string_view name;
};

// The lists and edit boxes have no text of their own and the check boxes hold only "Check1", so a
// name is given here by id. IDC_STATIC must stay out of this table, because several controls share
// it and would all get the same name.
constexpr NamedControl kAccessibleNames[] = {
    {IDC_TRACKER_LIST, "Tracker"},
    {IDC_ITEM_CATALOGUE, "Output items"},
    {IDC_OUTPUT_LIST, "Output data list"},
    {IDC_FRAME_RATE, "Frame Rate"},
    {IDC_SENSORS, "Sensors"},
    {IDC_EVENTS, "Events"},
    {IDC_FRAMES, "Frames"},
    {IDC_RADIANS, "Radians"},
    {IDC_METRIC, "Metric"},
    {IDC_PROMPT, "Prompt"},
};

}  // namespace

const DialogTemplate& conversionDialogTemplate() {
  return kConversionDialog;
}

WindowSize smallestWindow() {
  return {kWindowWidth, kConversionDialog.height};
}

std::string windowSizeText(WindowSize size) {
  return std::to_string(size.width) + " " + std::to_string(size.height);
}

// Accepts two numbers with exactly one space between them, the form that windowSizeText writes. A
// missing number, one out of range or trailing text gives nullopt.
std::optional<WindowSize> keptWindowSize(std::string_view text) {
  WindowSize size{};
  const char* const end = text.data() + text.size();
  const auto width = std::from_chars(text.data(), end, size.width);
  // The test against end must come before the dereference, since a string_view need not have a
  // character after its last one.
  if (width.ec != std::errc() || width.ptr == end || *width.ptr != ' ') {
    return std::nullopt;
  }
  // from_chars skips no white space, so a second space makes this fail.
  const auto height = std::from_chars(width.ptr + 1, end, size.height);
  if (height.ec != std::errc() || height.ptr != end) {
    return std::nullopt;
  }
  // Each side is raised on its own: a kept height of 1 comes back as the template's height while a
  // large width stays.
  const WindowSize smallest = smallestWindow();
  return WindowSize{std::max(size.width, smallest.width), std::max(size.height, smallest.height)};
}

std::string accessibleName(const ControlTemplate& control) {
  for (const NamedControl& named : kAccessibleNames) {
    if (named.id == control.id) {
      return std::string(named.name);
    }
  }
  // Controls outside the table are named by their own text, so "E&xit" becomes "Exit".
  return withoutMnemonic(control.text);
}

std::string shortcutText(ControlId command) {
  const auto found = std::ranges::find(kShortcuts, command, &Shortcut::button);
  return found == std::end(kShortcuts) ? std::string() : std::string("Ctrl+") + found->letter;
}

std::string withoutMnemonic(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "&&" stands for one '&'.
    if (text[i] == kMnemonicMark && i + 1 < text.size()) {
      // Only the mark is skipped and the character after it is added untested, which is how the
      // second of two marks survives. A mark at the very end has nothing to underline and is kept.
      ++i;
    }
    shown += text[i];
  }
  return shown;
}

}  // namespace vantrel
