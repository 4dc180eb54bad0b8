// The conversion dialog's template: its controls with their IDs, texts, kinds and places, in
// template order, which is also the tab order. Places and sizes are in dialog units.
#pragma once

#include <span>
#include <string_view>

namespace vantrel {

using ControlId = int;

inline constexpr ControlId IDC_STATIC = -1;
// The commands of keys and of the window's frame: Enter, Esc and the close button. Windows'
// own headers name them as macros of the same values, which stand again after these lines.
#pragma push_macro("IDOK")
#pragma push_macro("IDCANCEL")
#pragma push_macro("IDCLOSE")
#undef IDOK
#undef IDCANCEL
#undef IDCLOSE
inline constexpr ControlId IDOK = 1;
inline constexpr ControlId IDCANCEL = 2;
inline constexpr ControlId IDCLOSE = 8;
#pragma pop_macro("IDCLOSE")
#pragma pop_macro("IDCANCEL")
#pragma pop_macro("IDOK")
inline constexpr ControlId IDC_OPEN = 1002;
inline constexpr ControlId IDC_PROCESS = 1003;
inline constexpr ControlId IDC_EXPORT = 1004;
inline constexpr ControlId IDC_ITEM_CATALOGUE = 1009;
inline constexpr ControlId IDC_OUTPUT_LIST = 1010;
inline constexpr ControlId IDC_TRACKER_LIST = 1015;
inline constexpr ControlId IDC_EXIT = 1017;
inline constexpr ControlId IDC_TRACKER_GROUP = 1020;
inline constexpr ControlId IDC_OUTPUT_GROUP = 1021;
inline constexpr ControlId IDC_FRAME_RATE = 1023;
inline constexpr ControlId IDC_SENSORS = 1024;
inline constexpr ControlId IDC_FRAMES = 1025;
inline constexpr ControlId IDC_EVENTS = 1026;
inline constexpr ControlId IDC_RADIANS = 1027;
inline constexpr ControlId IDC_METRIC = 1029;
inline constexpr ControlId IDC_ADD = 1030;
inline constexpr ControlId IDC_REMOVE = 1031;
inline constexpr ControlId IDC_PROMPT = 1032;

enum class ControlKind {
  PushButton,
  GroupBox,
  ListBox,
  EditBox,
  ReadOnlyEditBox,
  CheckBox,
  Label,
  // The bordered, sunken line through which the dialog guides the user.
  Prompt,
};

struct ControlTemplate {
  ControlId id;
  ControlKind kind;
  std::string_view text;
  int x;
  int y;
  int width;
  int height;
};

struct DialogTemplate {
  std::string_view caption;
  std::string_view fontFamily;
  int fontPointSize;
  int width;
  int height;
  std::span<const ControlTemplate> controls;
};

const DialogTemplate& conversionDialogTemplate();

}  // namespace vantrel
