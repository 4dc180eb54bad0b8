// The conversion dialog's template: its controls with their IDs, texts, kinds and places, in
// template order, which is also the tab order and follows the screen: the buttons along the
// top, then each group from top to bottom. Places and sizes are in dialog units.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/control_ids.h"

namespace vantrel {

// One of the IDC_ values of control_ids.h, or a command below.
using ControlId = int;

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

enum class ControlKind {
  PushButton,
  GroupBox,
  ListBox,
  EditBox,
  ReadOnlyEditBox,
  CheckBox,
  // Ticked, clear, or partly ticked for "let the data decide".
  ThreeStateCheckBox,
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

// The preview of the recording, beside the template's controls, in dialog units: the window is
// wider than the template by the preview and a margin, and every control keeps its place.
struct PreviewArea {
  int x;
  int y;
  int width;
  int height;
};
inline constexpr PreviewArea kPreviewArea{211, 5, 250, 196};
inline constexpr int kWindowWidth = kPreviewArea.x + kPreviewArea.width + 7;

// The window's inside in dialog units. It starts at the template's height and kWindowWidth and
// grows no smaller; what the user adds goes to the preview, and the controls keep their places.
struct WindowSize {
  int width;
  int height;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};
WindowSize smallestWindow();
// Where the window keeps its size between runs, as "WIDTH HEIGHT" in dialog units, so that it
// comes back the same on a screen of another density.
inline constexpr std::string_view kWindowSizeSetting = "windowSize";
std::string windowSizeText(WindowSize size);
// The kept size, never below smallestWindow(); nothing when the text holds no size.
std::optional<WindowSize> keptWindowSize(std::string_view text);

// Keys that stand for a button: Ctrl with the letter clicks it, when it is enabled.
struct Shortcut {
  char letter;
  ControlId button;
};
inline constexpr Shortcut kShortcuts[] = {
    {'O', IDC_OPEN},
    {'S', IDC_EXPORT},
    {'Q', IDC_EXIT},
};
// Commands of keys alone, which no control of the template carries: Alt+Up and Alt+Down move
// the output item chosen up or down the list.
inline constexpr ControlId IDM_MOVE_UP = 1101;
inline constexpr ControlId IDM_MOVE_DOWN = 1102;
enum class ArrowKey { Up, Down };
struct ListKey {
  ControlId list;
  ArrowKey key;
  ControlId command;
};
inline constexpr ListKey kListKeys[] = {
    {IDC_OUTPUT_LIST, ArrowKey::Up, IDM_MOVE_UP},
    {IDC_OUTPUT_LIST, ArrowKey::Down, IDM_MOVE_DOWN},
};

// The window's File menu. Entries of the buttons click them, when they are enabled, and show
// their shortcut; the recent recordings' entries, which the logic fills in, report
// IDM_RECENT_FIRST and the ones after it, the most recent first.
inline constexpr ControlId IDM_SHOW_IN_FOLDER = 1103;
inline constexpr ControlId IDM_APPLY_SETTINGS = 1104;
inline constexpr ControlId IDM_SAVE_SETTINGS = 1105;
inline constexpr ControlId IDM_CONVERT_SEVERAL = 1106;
inline constexpr ControlId IDM_RECENT_FIRST = 1110;
inline constexpr int kMostRecent = 8;
enum class MenuEntryKind { Command, Recent, Separator };
struct MenuEntry {
  MenuEntryKind kind;
  std::string_view text;
  ControlId command;
};
inline constexpr std::string_view kFileMenuTitle = "&File";
inline constexpr MenuEntry kFileMenu[] = {
    {MenuEntryKind::Command, "&Open...", IDC_OPEN},
    {MenuEntryKind::Recent, "Open &Recent", IDC_STATIC},
    {MenuEntryKind::Command, "&Export...", IDC_EXPORT},
    {MenuEntryKind::Command, "Con&vert Several...", IDM_CONVERT_SEVERAL},
    {MenuEntryKind::Command, "Show in &Folder", IDM_SHOW_IN_FOLDER},
    {MenuEntryKind::Separator, "", IDC_STATIC},
    {MenuEntryKind::Command, "&Apply Settings...", IDM_APPLY_SETTINGS},
    {MenuEntryKind::Command, "Save &Settings As...", IDM_SAVE_SETTINGS},
    {MenuEntryKind::Separator, "", IDC_STATIC},
    {MenuEntryKind::Command, "E&xit", IDC_EXIT},
};
// What the Recent menu shows while it has no recording.
inline constexpr std::string_view kNoRecent = "(none)";
// The shortcut of a command, as a menu shows it: "Ctrl+O"; empty for none.
std::string shortcutText(ControlId command);

// A double-click on a list's row clicks the button beside it, when it is enabled: a catalogue
// item is added, an output item removed.
struct ListDoubleClick {
  ControlId list;
  ControlId button;
};
inline constexpr ListDoubleClick kListDoubleClicks[] = {
    {IDC_ITEM_CATALOGUE, IDC_ADD},
    {IDC_OUTPUT_LIST, IDC_REMOVE},
};

// What assistive technology calls a control: its own text for a button or a group, the label
// beside it for the others, whose own text is empty or hidden.
std::string accessibleName(const ControlTemplate& control);
// A text marks its mnemonic, the letter that Alt takes, with '&' before it: "E&xit".
inline constexpr char kMnemonicMark = '&';
std::string withoutMnemonic(std::string_view text);
inline constexpr std::string_view kPreviewName = "Preview";
// What the preview says while it has no picture.
inline constexpr std::string_view kPreviewHint =
    "Each sensor's path shows here once a recording is processed.";

}  // namespace vantrel
