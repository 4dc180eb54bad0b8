#include "app/dialog_template.h"

namespace vantrel {

namespace {

using enum ControlKind;

constexpr ControlTemplate kControls[] = {
    {IDC_OPEN, PushButton, "Open", 7, 5, 40, 14},
    {IDC_OUTPUT_GROUP, GroupBox, "Output Data List", 103, 45, 102, 148},
    {IDC_TRACKER_GROUP, GroupBox, "Tracker", 6, 45, 93, 86},
    {IDC_TRACKER_LIST, ListBox, "", 12, 56, 81, 52},
    {IDC_EXPORT, PushButton, "Export", 49, 5, 40, 14},
    {IDC_EXIT, PushButton, "Exit", 167, 5, 36, 14},
    {IDC_ITEM_CATALOGUE, ListBox, "", 109, 56, 90, 49},
    {IDC_FRAME_RATE, EditBox, "", 49, 114, 45, 13},
    {IDC_SENSORS, ReadOnlyEditBox, "", 44, 142, 43, 13},
    {IDC_FRAMES, ReadOnlyEditBox, "", 44, 174, 43, 13},
    {IDC_STATIC, GroupBox, "Analysis", 6, 133, 93, 60},
    {IDC_EVENTS, ReadOnlyEditBox, "", 44, 158, 43, 13},
    {IDC_RADIANS, CheckBox, "Check1", 140, 169, 8, 8},
    {IDC_STATIC, Label, "Radians", 112, 169, 26, 8},
    {IDC_OUTPUT_LIST, ListBox, "", 109, 128, 90, 35},
    {IDC_METRIC, CheckBox, "Check1", 140, 180, 8, 8},
    {IDC_STATIC, Label, "Metric", 112, 180, 20, 8},
    {IDC_PROCESS, PushButton, "Process", 158, 173, 40, 14},
    {IDC_ADD, PushButton, "Add", 110, 106, 31, 14},
    {IDC_REMOVE, PushButton, "Remove", 167, 113, 31, 14},
    {IDC_STATIC, Label, "Sensors", 16, 144, 25, 8},
    {IDC_STATIC, Label, "Events", 16, 159, 23, 8},
    {IDC_STATIC, Label, "Frame Rate", 10, 116, 38, 8},
    {IDC_STATIC, Label, "Frames", 16, 175, 23, 8},
    {IDC_PROMPT, Prompt, "", 7, 23, 196, 20},
};

constexpr DialogTemplate kConversionDialog = {
    "Vantrel", "DejaVu Sans Condensed", 8, 211, 198, kControls,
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
