#include "app/win32/win32_dialog_window.h"

#include <commctrl.h>
#include <objbase.h>
// After objbase.h, which it needs.
#include <oleacc.h>
#include <shlobj.h>

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "app/win32/resource_ids.h"
#include "app/win32/wide_text.h"
#include "files/windows/system_text.h"

namespace vantrel {

namespace {

// The timer counts in milliseconds.
constexpr auto kProgressDelayMs = static_cast<UINT>(kProgressDelay.count());
constexpr auto kProgressIntervalMs = static_cast<UINT>(kProgressInterval.count());
constexpr UINT_PTR kProgressTimer = 1;
// Posted by the worker when its work has run.
constexpr UINT kWorkEndedMessage = WM_APP + 1;
// The longest path the system can name, with its closing null.
constexpr DWORD kPathCapacity = 32768;
constexpr UINT kDroppedFileCount = 0xFFFFFFFF;

// The notifications that the logic hears, by the kind of control that sends them: the click of
// a button or a check box, the user's change of a list's selection and of an editable box's
// text.
struct HeardNotification {
  ControlKind kind;
  WORD code;
};
constexpr HeardNotification kHeardNotifications[] = {
    {ControlKind::PushButton, BN_CLICKED},
    {ControlKind::CheckBox, BN_CLICKED},
    {ControlKind::ThreeStateCheckBox, BN_CLICKED},
    {ControlKind::ListBox, LBN_SELCHANGE},
    {ControlKind::EditBox, EN_CHANGE},
};
// What the dialog manager makes of Enter and Esc.
constexpr ControlId kKeyCommands[] = {IDOK, IDCANCEL};

// The user's clicks and keys, which work running off the interface thread drops. Moving the
// mouse, and the window's frame (moving it, closing it), stay alive.
constexpr UINT kUserInput[] = {
    WM_LBUTTONDOWN,   WM_LBUTTONUP,     WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,   WM_RBUTTONUP,
    WM_RBUTTONDBLCLK, WM_MBUTTONDOWN,   WM_MBUTTONUP,     WM_MBUTTONDBLCLK, WM_XBUTTONDOWN,
    WM_XBUTTONUP,     WM_XBUTTONDBLCLK, WM_MOUSEWHEEL,    WM_MOUSEHWHEEL,   WM_KEYDOWN,
    WM_KEYUP,         WM_CHAR,          WM_DEADCHAR,      WM_SYSCHAR,       WM_SYSDEADCHAR,
};

struct IconMetric {
  WPARAM which;
  int width;
  int height;
};
constexpr IconMetric kIconMetrics[] = {
    {ICON_BIG, SM_CXICON, SM_CYICON},
    {ICON_SMALL, SM_CXSMICON, SM_CYSMICON},
};

constexpr DWORD kFileDialogFlags =
    OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;

// No is the default button, so that Enter pressed out of habit takes the safe answer.
constexpr UINT kQuestionStyle = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;

// A box's state as the system's button states, by CheckState.
constexpr LRESULT kButtonStates[] = {BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE};

std::string windowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return narrowed(text);
}

bool runSystemDialog(FileDialogKind kind, OPENFILENAMEW& request) {
  return (kind == FileDialogKind::Open ? ::GetOpenFileNameW(&request)
                                       : ::GetSaveFileNameW(&request)) != FALSE;
}

// The file manager opens the folder with the file chosen in it.
void showInExplorer(const std::wstring& path) {
  const std::wstring arguments = L"/select,\"" + path + L"\"";
  ::ShellExecuteW(nullptr, L"open", L"explorer.exe", arguments.c_str(), nullptr, SW_SHOWNORMAL);
}

bool askSystem(HWND owner, const std::wstring& question) {
  return ::MessageBoxW(owner, question.c_str(), kMessageCaption, kQuestionStyle) == IDYES;
}

// "Description|patterns|...||", as the logic states a filter, becomes the system's form, with a
// null character at each '|': the last two end the list.
std::wstring systemFilter(std::string_view filter) {
  std::wstring system = wide(filter);
  std::ranges::replace(system, L'|', L'\0');
  return system;
}

// The system takes a default extension without its dot.
std::wstring extensionWithoutDot(std::string_view extension) {
  return wide(extension.starts_with('.') ? extension.substr(1) : extension);
}

bool isEscape(const MSG& message) {
  return (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
         message.wParam == VK_ESCAPE;
}

bool isUserInput(const MSG& message) {
  return std::ranges::find(kUserInput, message.message) != std::end(kUserInput);
}

// The files and folders that a drop carries.
std::vector<std::string> droppedPaths(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = ::DragQueryFileW(drop, kDroppedFileCount, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::wstring path(::DragQueryFileW(drop, i, nullptr, 0), L'\0');
    ::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size()) + 1);
    paths.push_back(narrowed(path));
  }
  return paths;
}

// The texts that a file buffer holds, each ended by a null, the whole by a second.
std::vector<std::wstring> bufferTexts(const std::wstring& buffer) {
  std::vector<std::wstring> texts;
  for (std::size_t at = 0; at < buffer.size() && buffer[at] != L'\0';) {
    const std::size_t end = std::min(buffer.find(L'\0', at), buffer.size());
    texts.push_back(buffer.substr(at, end - at));
    at = end + 1;
  }
  return texts;
}

// The paths that a dialog of several files chose: one path alone, or the folder and then the
// name of each file in it.
std::vector<std::string> chosenPaths(const std::wstring& buffer) {
  const std::vector<std::wstring> texts = bufferTexts(buffer);
  if (texts.size() == 1) {
    return {narrowed(texts.front())};
  }
  std::vector<std::string> paths;
  for (std::size_t i = 1; i < texts.size(); ++i) {
    const std::wstring& folder = texts.front();
    const bool separated = !folder.empty() && folder.back() == L'\\';
    paths.push_back(narrowed(folder + (separated ? L"" : L"\\") + texts[i]));
  }
  return paths;
}

// The folder dialog opens at the folder given it.
int CALLBACK startAtFolder(HWND dialog, UINT message, LPARAM, LPARAM folder) {
  if (message == BFFM_INITIALIZED && folder != 0) {
    ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, folder);
  }
  return 0;
}

std::optional<std::wstring> askSystemFolder(HWND owner, const std::wstring& title,
                                            const std::wstring& initialFolder) {
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = startAtFolder;
  browse.lParam = initialFolder.empty() ? 0 : reinterpret_cast<LPARAM>(initialFolder.c_str());
  const PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&browse);
  if (chosen == nullptr) {
    return std::nullopt;
  }
  std::wstring path(kPathCapacity, L'\0');
  const bool found = ::SHGetPathFromIDListEx(chosen, path.data(), kPathCapacity, GPFIDL_DEFAULT);
  ::CoTaskMemFree(chosen);
  if (!found) {
    return std::nullopt;
  }
  path.resize(path.find(L'\0'));
  return path;
}

void showModally(ReportWindow& report) {
  report.runModally();
}

// The template puts the dialog at the screen's corner; the user looks for it in the middle.
void centreOnWorkArea(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  RECT frame{};
  if (!::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor) ||
      !::GetWindowRect(window, &frame)) {
    return;
  }
  const RECT& area = monitor.rcWork;
  const int left = area.left + ((area.right - area.left) - (frame.right - frame.left)) / 2;
  const int top = area.top + ((area.bottom - area.top) - (frame.bottom - frame.top)) / 2;
  ::SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Where the preview stands in the dialog, in pixels as the dialog's font maps dialog units, in a
// window that is `gained` larger than its smallest size.
RECT previewPlace(HWND dialog, SIZE gained = {}) {
  RECT place{kPreviewArea.x, kPreviewArea.y, kPreviewArea.width, kPreviewArea.height};
  ::MapDialogRect(dialog, &place);
  return {place.left, place.top, place.left + place.right + gained.cx,
          place.top + place.bottom + gained.cy};
}

// The size in pixels of an inside in dialog units.
SIZE pixelsOf(HWND dialog, WindowSize size) {
  RECT place{0, 0, size.width, size.height};
  ::MapDialogRect(dialog, &place);
  return {place.right, place.bottom};
}

// Pixels to dialog units, by the dialog's own base units, rounded.
WindowSize dialogUnitsOf(HWND dialog, SIZE pixels) {
  RECT base{0, 0, 4, 8};
  ::MapDialogRect(dialog, &base);
  return {::MulDiv(pixels.cx, 4, base.right), ::MulDiv(pixels.cy, 8, base.bottom)};
}

SIZE clientSize(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  return {client.right, client.bottom};
}

}  // namespace

Win32Session::Win32Session()
    : comStarted_(
          SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
  const INITCOMMONCONTROLSEX classes = {sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&classes);
  PreviewPane::registerClass();
  ReportWindow::registerClass();
}

Win32Session::~Win32Session() {
  ReportWindow::unregisterClass();
  PreviewPane::unregisterClass();
  if (comStarted_) {
    ::CoUninitialize();
  }
}

Win32DialogWindow::Win32DialogWindow(const DialogTemplate& dialog, std::wstring settingsKey)
    : template_(dialog),
      settingsKey_(std::move(settingsKey)),
      runFileDialog_(runSystemDialog),
      runQuestion_(askSystem),
      runShowFolder_(showInExplorer),
      runFolderDialog_(askSystemFolder),
      runReport_(showModally) {
  // WM_INITDIALOG, sent from within the call, sets dialog_.
  if (::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_VANTREL_DIALOG),
                           nullptr, dialogProc, reinterpret_cast<LPARAM>(this)) == nullptr) {
    throw std::runtime_error("cannot create the window: " + lastWindowsFailure().reason);
  }
  try {
    preview_ = std::make_unique<PreviewPane>(dialog_, previewPlace(dialog_));
  } catch (const std::runtime_error&) {
    ::DestroyWindow(dialog_);
    throw;
  }
  nameControls();
  addMenu();
  takeKeptSize();
}

SIZE Win32DialogWindow::frameFor(WindowSize size) const {
  const SIZE inside = pixelsOf(dialog_, size);
  RECT frame{0, 0, inside.cx, inside.cy};
  ::AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(::GetWindowLongW(dialog_, GWL_STYLE)),
                             ::GetMenu(dialog_) != nullptr ? TRUE : FALSE,
                             static_cast<DWORD>(::GetWindowLongW(dialog_, GWL_EXSTYLE)),
                             ::GetDpiForWindow(dialog_));
  return {frame.right - frame.left, frame.bottom - frame.top};
}

// The smallest size when none was kept: the frame holds the menu bar and the template.
void Win32DialogWindow::takeKeptSize() {
  const WindowSize kept = keptWindowSize(storedSetting(kWindowSizeSetting).value_or(std::string()))
                              .value_or(smallestWindow());
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!::GetMonitorInfoW(::MonitorFromWindow(dialog_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    return;
  }
  const SIZE wanted = frameFor(kept);
  const SIZE smallest = frameFor(smallestWindow());
  const RECT& area = monitor.rcWork;
  const int width = std::max<LONG>(std::min<LONG>(wanted.cx, area.right - area.left), smallest.cx);
  const int height = std::max<LONG>(std::min<LONG>(wanted.cy, area.bottom - area.top), smallest.cy);
  ::SetWindowPos(dialog_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  centreOnWorkArea(dialog_);
}

// A maximised or minimised window keeps the size it had before.
void Win32DialogWindow::keepSize() {
  if (!::IsZoomed(dialog_) && !::IsIconic(dialog_)) {
    storeSetting(kWindowSizeSetting, windowSizeText(dialogUnitsOf(dialog_, clientSize(dialog_))));
  }
}

void Win32DialogWindow::onSize() {
  if (preview_ == nullptr || ::IsIconic(dialog_)) {
    return;
  }
  const SIZE now = clientSize(dialog_);
  const SIZE smallest = pixelsOf(dialog_, smallestWindow());
  const RECT place = previewPlace(dialog_, {now.cx - smallest.cx, now.cy - smallest.cy});
  ::MoveWindow(preview_->handle(), place.left, place.top, place.right - place.left,
               place.bottom - place.top, TRUE);
}

// The logic lets the window close only once no work runs; a thread left joinable would end the
// program here.
Win32DialogWindow::~Win32DialogWindow() {
  if (worker_.joinable()) {
    worker_.join();
  }
  clearNames();
  ::DestroyWindow(dialog_);
}

void Win32DialogWindow::AnnotationsReleaser::operator()(IAccPropServices* annotations) const {
  annotations->Release();
}

// A check box would otherwise be known by its own text, "Check1", and a box or a list by
// whatever the system guesses from the label before it. The names are annotations that the
// system's accessibility layer hands out for the controls; where it takes none (Wine), the
// controls keep the names that the system makes up, and the window works all the same.
void Win32DialogWindow::nameControls() {
  IAccPropServices* annotations = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&annotations)))) {
    return;
  }
  annotations_.reset(annotations);
  // The dialog's children stand in template order.
  HWND child = ::GetWindow(dialog_, GW_CHILD);
  for (const ControlTemplate& control : template_.controls) {
    if (child == nullptr) {
      break;
    }
    setAccessibleName(child, accessibleName(control));
    child = ::GetWindow(child, GW_HWNDNEXT);
  }
  setAccessibleName(preview_->handle(), kPreviewName);
}

void Win32DialogWindow::setAccessibleName(HWND control, std::string_view name) {
  if (SUCCEEDED(annotations_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT),
                                             CHILDID_SELF, PROPID_ACC_NAME, wide(name).c_str()))) {
    named_.push_back(control);
  }
}

// Annotations are kept apart from the windows they name: they go before the windows do.
void Win32DialogWindow::clearNames() {
  for (const HWND control : named_) {
    annotations_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                 &PROPID_ACC_NAME, 1);
  }
}

INT_PTR CALLBACK Win32DialogWindow::dialogProc(HWND dialog, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* window = reinterpret_cast<Win32DialogWindow*>(lParam);
    window->dialog_ = dialog;
    ::DragAcceptFiles(dialog, TRUE);
    centreOnWorkArea(dialog);
    // The system gives the focus to the first tab stop, Open.
    return TRUE;
  }
  auto* window = reinterpret_cast<Win32DialogWindow*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  return window == nullptr ? FALSE : window->onMessage(message, wParam, lParam);
}

// TRUE for a message handled here; FALSE leaves it to the system's dialog handling.
INT_PTR Win32DialogWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // A menu's command comes from no control.
      if (lParam == 0 && HIWORD(wParam) == 0) {
        choose(LOWORD(wParam));
      } else {
        onCommand(LOWORD(wParam), HIWORD(wParam));
      }
      return TRUE;
    // The close button, Alt+F4 and the task bar's Close go to the logic, which may first have a
    // step to stop; the system would take them for Esc.
    case WM_CLOSE:
      report(IDCLOSE);
      return TRUE;
    // Never smaller than the template with the preview beside it.
    case WM_GETMINMAXINFO: {
      const SIZE smallest = frameFor(smallestWindow());
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {smallest.cx, smallest.cy};
      return TRUE;
    }
    case WM_SIZE:
      onSize();
      return TRUE;
    case WM_DROPFILES:
      onDrop(reinterpret_cast<HDROP>(wParam));
      return TRUE;
    case WM_TIMER:
      if (wParam == kProgressTimer) {
        onProgressTimer();
      }
      return TRUE;
    case kWorkEndedMessage:
      endWork();
      return TRUE;
    // The system scales the controls and the font for the new monitor; the icons are drawn for
    // it anew.
    case WM_DPICHANGED:
      if (icons_[0]) {
        setIcons();
      }
      return FALSE;
    default:
      return FALSE;
  }
}

const ControlTemplate* Win32DialogWindow::templateControl(ControlId id) const {
  if (id == IDC_STATIC) {
    return nullptr;
  }
  const auto found = std::ranges::find(template_.controls, id, &ControlTemplate::id);
  return found == template_.controls.end() ? nullptr : &*found;
}

void Win32DialogWindow::onCommand(ControlId id, WORD notification) {
  const ControlTemplate* control = templateControl(id);
  const bool heard = control != nullptr && !settingText_ &&
                     std::ranges::any_of(kHeardNotifications, [&](const HeardNotification& entry) {
                       return entry.kind == control->kind && entry.code == notification;
                     });
  if (heard || std::ranges::find(kKeyCommands, id) != std::end(kKeyCommands)) {
    report(id);
    return;
  }
  const auto doubleClicked = std::ranges::find(kListDoubleClicks, id, &ListDoubleClick::list);
  if (notification == LBN_DBLCLK && doubleClicked != std::end(kListDoubleClicks)) {
    clickIfEnabled(doubleClicked->button);
  }
}

// A menu entry of a button clicks it; the others are the menu's own commands.
void Win32DialogWindow::choose(ControlId command) {
  if (control(command) != nullptr) {
    clickIfEnabled(command);
  } else if (!working()) {
    report(command);
  }
}

void Win32DialogWindow::addMenu() {
  const HMENU bar = ::CreateMenu();
  const HMENU file = ::CreatePopupMenu();
  for (const MenuEntry& entry : kFileMenu) {
    const std::string keys = shortcutText(entry.command);
    const std::wstring text =
        wide(keys.empty() ? std::string(entry.text) : std::string(entry.text) + "\t" + keys);
    switch (entry.kind) {
      case MenuEntryKind::Separator:
        ::AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
        break;
      case MenuEntryKind::Recent:
        recentMenu_ = ::CreatePopupMenu();
        ::AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recentMenu_), text.c_str());
        break;
      case MenuEntryKind::Command:
        ::AppendMenuW(file, MF_STRING, static_cast<UINT_PTR>(entry.command), text.c_str());
        break;
    }
  }
  ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), wide(kFileMenuTitle).c_str());
  // The window destroys its menu, with the menus in it, when it goes.
  ::SetMenu(dialog_, bar);
}

void Win32DialogWindow::setRecentFiles(const std::vector<std::string>& shown) {
  while (::GetMenuItemCount(recentMenu_) > 0) {
    ::DeleteMenu(recentMenu_, 0, MF_BYPOSITION);
  }
  if (shown.empty()) {
    ::AppendMenuW(recentMenu_, MF_STRING | MF_GRAYED, 0, wide(kNoRecent).c_str());
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    ::AppendMenuW(recentMenu_, MF_STRING, static_cast<UINT_PTR>(IDM_RECENT_FIRST) + i,
                  wide(shown[i]).c_str());
  }
}

void Win32DialogWindow::showInFolder(const std::string& path) {
  runShowFolder_(wide(path));
}

void Win32DialogWindow::clickIfEnabled(ControlId button) {
  if (!working() && ::IsWindowEnabled(control(button))) {
    report(button);
  }
}

// Alt with a key makes a system key message.
std::optional<ControlId> Win32DialogWindow::listKeyOf(const MSG& message) const {
  if (message.message != WM_SYSKEYDOWN) {
    return std::nullopt;
  }
  const auto found = std::ranges::find_if(kListKeys, [&](const ListKey& entry) {
    const WPARAM key = entry.key == ArrowKey::Up ? VK_UP : VK_DOWN;
    return message.hwnd == control(entry.list) && message.wParam == key;
  });
  return found == std::end(kListKeys) ? std::nullopt : std::optional(found->command);
}

std::optional<ControlId> Win32DialogWindow::shortcutOf(const MSG& message) const {
  if (message.message != WM_KEYDOWN || ::GetKeyState(VK_CONTROL) >= 0) {
    return std::nullopt;
  }
  const auto found = std::ranges::find_if(kShortcuts, [&](const Shortcut& shortcut) {
    return static_cast<WPARAM>(shortcut.letter) == message.wParam;
  });
  return found == std::end(kShortcuts) ? std::nullopt : std::optional(found->button);
}

void Win32DialogWindow::report(ControlId id) {
  if (events_ != nullptr) {
    events_->OnCommand(id);
  }
}

void Win32DialogWindow::onDrop(HDROP drop) {
  const std::vector<std::string> paths = droppedPaths(drop);
  ::DragFinish(drop);
  if (!paths.empty() && !working() && events_ != nullptr) {
    events_->OnDropFiles(paths);
  }
}

void Win32DialogWindow::exec() {
  MSG message;
  while (!closed_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
    dispatch(message);
  }
}

void Win32DialogWindow::dispatch(MSG& message) {
  const bool ours = message.hwnd == dialog_ || ::IsChild(dialog_, message.hwnd);
  if (ours && working()) {
    if (isEscape(message)) {
      report(IDCANCEL);
      return;
    }
    if (isUserInput(message)) {
      return;
    }
  }
  if (const std::optional<ControlId> button = ours ? shortcutOf(message) : std::nullopt) {
    clickIfEnabled(*button);
    return;
  }
  if (const std::optional<ControlId> command = listKeyOf(message)) {
    report(*command);
    return;
  }
  if (!::IsDialogMessageW(dialog_, &message)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

HWND Win32DialogWindow::control(ControlId id) const {
  return ::GetDlgItem(dialog_, id);
}

LRESULT Win32DialogWindow::send(ControlId id, UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageW(control(id), message, wParam, lParam);
}

// The system reports only the user's selection changes, never those made here.
void Win32DialogWindow::insertRow(ControlId list, int position, const std::string& text) {
  const std::wstring row = wide(text);
  send(list, LB_INSERTSTRING, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(row.c_str()));
}

void Win32DialogWindow::clearRows(ControlId list) {
  send(list, LB_RESETCONTENT);
}

void Win32DialogWindow::deleteRow(ControlId list, int row) {
  send(list, LB_DELETESTRING, static_cast<WPARAM>(row));
}

int Win32DialogWindow::rowCount(ControlId list) const {
  return static_cast<int>(send(list, LB_GETCOUNT));
}

// Row -1 selects none.
void Win32DialogWindow::selectRow(ControlId list, int row) {
  send(list, LB_SETCURSEL, static_cast<WPARAM>(row));
}

// LB_ERR, which is -1, when none is selected.
int Win32DialogWindow::selectedRow(ControlId list) const {
  return static_cast<int>(send(list, LB_GETCURSEL));
}

void Win32DialogWindow::showRow(ControlId list, int row) {
  const int top = static_cast<int>(send(list, LB_GETTOPINDEX));
  const int rowHeight = static_cast<int>(send(list, LB_GETITEMHEIGHT));
  RECT inside{};
  ::GetClientRect(control(list), &inside);
  const int visibleRows = std::max(1, static_cast<int>(inside.bottom) / std::max(1, rowHeight));
  if (row < top) {
    send(list, LB_SETTOPINDEX, static_cast<WPARAM>(row));
  } else if (row >= top + visibleRows) {
    send(list, LB_SETTOPINDEX, static_cast<WPARAM>(row - visibleRows + 1));
  }
}

// The system reports only the user's clicks, never the states set here.
void Win32DialogWindow::setCheckState(ControlId box, CheckState state) {
  send(box, BM_SETCHECK, static_cast<WPARAM>(kButtonStates[static_cast<int>(state)]));
}

CheckState Win32DialogWindow::checkState(ControlId box) const {
  const LRESULT* found = std::ranges::find(kButtonStates, send(box, BM_GETCHECK));
  return static_cast<CheckState>(found - std::begin(kButtonStates));
}

// A static control breaks lines at '\n' and expands tabs, as the prompts expect. An edit box
// reports any change of its text, this one too, which the logic made itself.
void Win32DialogWindow::setText(ControlId id, const std::string& text) {
  settingText_ = true;
  ::SetWindowTextW(control(id), wide(text).c_str());
  settingText_ = false;
}

std::string Win32DialogWindow::firstLine(ControlId edit) const {
  const std::string text = windowText(control(edit));
  return text.substr(0, text.find_first_of("\r\n"));
}

void Win32DialogWindow::setTitle(const std::string& title) {
  ::SetWindowTextW(dialog_, wide(title).c_str());
}

std::string Win32DialogWindow::title() const {
  return windowText(dialog_);
}

// A button's menu entry follows the button; a command of the menu alone has its entry.
void Win32DialogWindow::enable(ControlId id, bool enabled) {
  if (const HWND shown = control(id); shown != nullptr) {
    ::EnableWindow(shown, enabled ? TRUE : FALSE);
  }
  const UINT state = enabled ? MF_ENABLED : MF_GRAYED;
  ::EnableMenuItem(::GetMenu(dialog_), static_cast<UINT>(id), MF_BYCOMMAND | state);
}

ControlId Win32DialogWindow::focusedControl() const {
  const HWND focused = ::GetFocus();
  if (focused == nullptr || ::GetParent(focused) != dialog_) {
    return IDC_STATIC;
  }
  const ControlId id = ::GetDlgCtrlID(focused);
  return templateControl(id) != nullptr ? id : IDC_STATIC;
}

// At the sizes that the window's monitor asks for: the system would scale one size blurred.
void Win32DialogWindow::setIcons() {
  const UINT dpi = ::GetDpiForWindow(dialog_);
  for (std::size_t i = 0; i < std::size(kIconMetrics); ++i) {
    const IconMetric& metric = kIconMetrics[i];
    Icon icon(static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_VANTREL), IMAGE_ICON,
                     ::GetSystemMetricsForDpi(metric.width, dpi),
                     ::GetSystemMetricsForDpi(metric.height, dpi), LR_DEFAULTCOLOR)));
    ::SendMessageW(dialog_, WM_SETICON, metric.which, reinterpret_cast<LPARAM>(icon.get()));
    // The icon shown before goes only now that the window no longer shows it.
    icons_[i] = std::move(icon);
  }
}

// Hidden, and the loop ends; the window itself lives until this object goes.
void Win32DialogWindow::closeWindow() {
  keepSize();
  closed_ = true;
  ::ShowWindow(dialog_, SW_HIDE);
}

bool Win32DialogWindow::confirm(const std::string& question) {
  return runQuestion_(dialog_, wide(question));
}

std::optional<std::pair<std::wstring, int>> Win32DialogWindow::askFiles(
    FileDialogKind kind, const FileDialogRequest& request, DWORD flags) {
  const std::wstring filter = systemFilter(request.filter);
  const std::wstring extension = extensionWithoutDot(request.defaultExtension);
  std::wstring file = wide(request.initialName);
  file.resize(kPathCapacity, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = dialog_;
  dialog.lpstrFilter = filter.c_str();
  // The system counts the filter's pairs from 1.
  dialog.nFilterIndex = static_cast<DWORD>(request.initialFilter) + 1;
  const std::wstring folder = wide(request.initialFolder);
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = kPathCapacity;
  dialog.lpstrDefExt = extension.c_str();
  dialog.Flags = kFileDialogFlags | (kind == FileDialogKind::Open ? OFN_FILEMUSTEXIST : 0) |
                 (request.overwritePrompt ? OFN_OVERWRITEPROMPT : 0) | flags;
  if (!runFileDialog_(kind, dialog)) {
    return std::nullopt;
  }
  return std::pair(std::move(file), static_cast<int>(dialog.nFilterIndex) - 1);
}

std::optional<ChosenFile> Win32DialogWindow::askPath(FileDialogKind kind,
                                                     const FileDialogRequest& request) {
  const std::optional<std::pair<std::wstring, int>> chosen = askFiles(kind, request, 0);
  if (!chosen) {
    return std::nullopt;
  }
  return ChosenFile{narrowed(chosen->first.c_str()), chosen->second};
}

std::optional<std::string> Win32DialogWindow::askOpenPath(const FileDialogRequest& request) {
  std::optional<ChosenFile> chosen = askPath(FileDialogKind::Open, request);
  return chosen ? std::optional(std::move(chosen->path)) : std::nullopt;
}

std::optional<ChosenFile> Win32DialogWindow::askSavePath(const FileDialogRequest& request) {
  return askPath(FileDialogKind::Save, request);
}

std::vector<std::string> Win32DialogWindow::askOpenPaths(const FileDialogRequest& request) {
  const std::optional<std::pair<std::wstring, int>> chosen =
      askFiles(FileDialogKind::Open, request, OFN_ALLOWMULTISELECT);
  return chosen ? chosenPaths(chosen->first) : std::vector<std::string>();
}

std::optional<std::string> Win32DialogWindow::askFolder(const std::string& title,
                                                        const std::string& initialFolder) {
  const std::optional<std::wstring> chosen =
      runFolderDialog_(dialog_, wide(title), wide(initialFolder));
  return chosen ? std::optional(narrowed(*chosen)) : std::nullopt;
}

void Win32DialogWindow::showReport(const Report& report) {
  ReportWindow shown(dialog_, report);
  runReport_(shown);
}

// RegGetValueW ends the text with a null even when it was stored without one. A value that
// grew between the two reads reads as none.
std::optional<std::string> Win32DialogWindow::storedSetting(std::string_view key) const {
  const std::wstring name = wide(key);
  DWORD bytes = 0;
  if (::RegGetValueW(HKEY_CURRENT_USER, settingsKey_.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                     nullptr, &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring value(bytes / sizeof(wchar_t), L'\0');
  if (::RegGetValueW(HKEY_CURRENT_USER, settingsKey_.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                     value.data(), &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return narrowed(value.c_str());
}

// A setting only spares the user a step on the next run: one that cannot be kept is let go.
void Win32DialogWindow::storeSetting(std::string_view key, const std::string& value) {
  const std::wstring data = wide(value);
  ::RegSetKeyValueW(HKEY_CURRENT_USER, settingsKey_.c_str(), wide(key).c_str(), REG_SZ,
                    data.c_str(), static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

std::chrono::steady_clock::time_point Win32DialogWindow::now() const {
  return std::chrono::steady_clock::now();
}

PictureLayout Win32DialogWindow::previewArea() const {
  return preview_->layout();
}

void Win32DialogWindow::showPreview(std::shared_ptr<const TrajectoryPicture> picture) {
  preview_->show(std::move(picture));
}

void Win32DialogWindow::setPreviewNote(const std::string& note) {
  preview_->setNote(wide(note));
}

void Win32DialogWindow::runInBackground(BackgroundWork work) {
  work_ = std::move(work);
  focusBefore_ = ::GetFocus();
  workEnded_ = false;
  ::SetTimer(dialog_, kProgressTimer, kProgressDelayMs, nullptr);
  try {
    worker_ = std::thread([this] {
      work_.run();
      workEnded_ = true;
      ::PostMessageW(dialog_, kWorkEndedMessage, 0, 0);
    });
  } catch (const std::system_error&) {
    // With no thread to spare, the work runs here and the window waits for it.
    work_.run();
    finishWork();
  }
}

// A post can be lost to a full queue: the timer notices the end of the work too.
void Win32DialogWindow::onProgressTimer() {
  if (workEnded_) {
    endWork();
    return;
  }
  work_.showProgress();
  ::SetTimer(dialog_, kProgressTimer, kProgressIntervalMs, nullptr);
}

// Runs once for each work, whether the post or the timer comes first; the other finds no work
// that has ended.
void Win32DialogWindow::endWork() {
  if (!worker_.joinable() || !workEnded_) {
    return;
  }
  worker_.join();
  finishWork();
}

void Win32DialogWindow::finishWork() {
  ::KillTimer(dialog_, kProgressTimer);
  // Taken out first: what `finished` does may start the next work.
  const BackgroundWork work = std::move(work_);
  const HWND focus = focusBefore_;
  work.finished();
  if (!working() && focus != nullptr && ::IsChild(dialog_, focus) && ::IsWindowEnabled(focus)) {
    ::SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
  }
}

}  // namespace vantrel
