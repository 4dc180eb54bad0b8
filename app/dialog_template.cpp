#include "app/dialog_template.h"

namespace vantrel {

namespace {

using enum ControlKind;

constexpr ControlTemplate kControls[] = {
    {IDC_OPEN, PushButton, "Open", 7, 5, 40, 14},
    {IDC_OUTPUT_GROUP, GroupBox, "Output Data List", 103, 53, 102, 148},
    {IDC_TRACKER_GROUP, GroupBox, "Tracker", 6, 53, 93, 86},
    {IDC_TRACKER_LIST, ListBox, "", 12, 64, 81, 52},
    {IDC_EXPORT, PushButton, "Export", 49, 5, 40, 14},
    {IDC_EXIT, PushButton, "Exit", 167, 5, 36, 14},
    {IDC_ITEM_CATALOGUE, ListBox, "", 109, 64, 90, 49},
    {IDC_FRAME_RATE, EditBox, "", 49, 122, 45, 13},
    {IDC_SENSORS, ReadOnlyEditBox, "", 44, 150, 43, 13},
    {IDC_FRAMES, ReadOnlyEditBox, "", 44, 182, 43, 13},
    {IDC_STATIC, GroupBox, "Analysis", 6, 141, 93, 60},
    {IDC_EVENTS, ReadOnlyEditBox, "", 44, 166, 43, 13},
    {IDC_RADIANS, ThreeStateCheckBox, "Check1", 140, 177, 8, 8},
    {IDC_STATIC, Label, "Radians", 112, 177, 26, 8},
    {IDC_OUTPUT_LIST, ListBox, "", 109, 136, 90, 35},
    {IDC_METRIC, CheckBox, "Check1", 140, 188, 8, 8},
    {IDC_STATIC, Label, "Metric", 112, 188, 20, 8},
    {IDC_PROCESS, PushButton, "Process", 158, 181, 40, 14},
    {IDC_ADD, PushButton, "Add", 110, 114, 31, 14},
    {IDC_REMOVE, PushButton, "Remove", 167, 121, 31, 14},
    {IDC_STATIC, Label, "Sensors", 16, 152, 25, 8},
    {IDC_STATIC, Label, "Events", 16, 167, 23, 8},
    {IDC_STATIC, Label, "Frame Rate", 10, 124, 38, 8},
    {IDC_STATIC, Label, "Frames", 16, 183, 23, 8},
    {IDC_PROMPT, Prompt, "", 7, 23, 196, 28},
};

constexpr DialogTemplate kConversionDialog = {
    "Vantrel", "DejaVu Sans Condensed", 8, 211, 206, kControls,
};

struct NamedControl {
  ControlId id;
  std::string_view name;
};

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

std::string_view accessibleName(const ControlTemplate& control) {
  for (const NamedControl& named : kAccessibleNames) {
    if (named.id == control.id) {
      return named.name;
    }
  }
  return control.text;
}

}  // namespace vantrel
