// The native window, made from the program's own dialog template, driven through its message
// loop as the user's clicks and keys would drive it.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <oleacc.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/export_choices.h"
#include "app/vantrel_dlg.h"
#include "app/win32/gdi.h"
#include "app/win32/win32_dialog_window.h"
#include "files/paths.h"
#include "files/windows/system_text.h"
#include "picture/picture_layout.h"
#include "tests/dialog/gated_files.h"
#include "tests/dialog/recordings.h"
#include "tests/scratch_folder.h"

namespace vantrel::test {
namespace {

// Long enough for a step, or for vantrel-convert.exe to start, on a busy machine.
constexpr DWORD kPatienceMs = 30000;
constexpr DWORD kPumpWaitMs = 10;
constexpr int kLongestClassName = 32;
// The tests' own settings, which no test leaves behind for the next or for the program.
constexpr wchar_t kTestSettingsKey[] = L"Software\\Vantrel Tests";
// How far a pixel may stray from a colour of the picture and still be taken for it.
constexpr int kColourTolerance = 24;
// One RGBQUAD a pixel.
constexpr WORD kBitsPerPixel = 32;
// A question of the logic's, and as the system takes it.
constexpr char kQuestion[] = "Replace Messung ü.c3d?";
constexpr wchar_t kQuestionAsShown[] = L"Replace Messung \u00fc.c3d?";

// The system's class and the style bits that make each kind of control what it is. The dialog
// manager draws a control's border as a sunken edge.
struct KindOfControl {
  ControlKind kind;
  const wchar_t* className;
  LONG styleMask;
  LONG style;
  bool sunken;
};
constexpr KindOfControl kKinds[] = {
    {ControlKind::PushButton, L"Button", BS_TYPEMASK | WS_TABSTOP, BS_PUSHBUTTON | WS_TABSTOP,
     false},
    {ControlKind::GroupBox, L"Button", BS_TYPEMASK | WS_TABSTOP, BS_GROUPBOX, false},
    {ControlKind::ListBox, L"ListBox", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP,
     LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP, true},
    {ControlKind::EditBox, L"Edit", ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP,
     ES_AUTOHSCROLL | WS_TABSTOP, true},
    {ControlKind::ReadOnlyEditBox, L"Edit", ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP,
     ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, true},
    {ControlKind::CheckBox, L"Button", BS_TYPEMASK | WS_TABSTOP, BS_AUTOCHECKBOX | WS_TABSTOP,
     false},
    {ControlKind::ThreeStateCheckBox, L"Button", BS_TYPEMASK | WS_TABSTOP,
     BS_AUTO3STATE | WS_TABSTOP, false},
    {ControlKind::Label, L"Static", SS_TYPEMASK | WS_GROUP, SS_LEFT | WS_GROUP, false},
    {ControlKind::Prompt, L"Static", SS_TYPEMASK | WS_GROUP, SS_LEFT | WS_GROUP, true},
};

const KindOfControl& kindOf(ControlKind kind) {
  return *std::ranges::find(kKinds, kind, &KindOfControl::kind);
}

std::wstring classOf(HWND window) {
  wchar_t name[kLongestClassName] = {};
  ::GetClassNameW(window, name, kLongestClassName);
  return name;
}

// A place and a size: x and y, width and height.
using Placement = std::array<LONG, 4>;

// Where a control stands in the dialog's client area, in pixels.
Placement placeOf(HWND control) {
  RECT place{};
  ::GetWindowRect(control, &place);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return {place.left, place.top, place.right - place.left, place.bottom - place.top};
}

// In pixels, as the dialog maps them: the place and the size each on their own, as the system
// does when it makes the controls of a template.
Placement inPixels(HWND dialog, int x, int y, int width, int height) {
  RECT place = {x, y, width, height};
  ::MapDialogRect(dialog, &place);
  return {place.left, place.top, place.right, place.bottom};
}

// The folder of this program, where the build puts vantrel-convert.exe too.
std::wstring programFolder() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// Runs vantrel-convert.exe with `arguments`; its exit status, or -1 when it did not end in time.
int runConvert(const std::wstring& arguments) {
  std::wstring command = L"\"" + programFolder() + L"vantrel-convert.exe\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return -1;
  }
  DWORD status = static_cast<DWORD>(-1);
  if (::WaitForSingleObject(process.hProcess, kPatienceMs) == WAIT_OBJECT_0) {
    ::GetExitCodeProcess(process.hProcess, &status);
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

// A drop of `paths`, as the shell hands it over: the DROPFILES header, then each path and a
// closing null.
HDROP dropOf(const std::vector<std::wstring>& paths) {
  std::wstring list;
  for (const std::wstring& path : paths) {
    list += path + L'\0';
  }
  list += L'\0';
  const std::size_t listBytes = list.size() * sizeof(wchar_t);
  const HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + listBytes);
  auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(), listBytes);
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

struct AskedFileDialog {
  FileDialogKind kind;
  std::wstring filter;
  std::wstring defaultExtension;
  std::wstring initialName;
  // Nothing for the system's choice.
  std::optional<std::wstring> initialFolder;
  DWORD flags;
  // The file type shown first, from 1.
  DWORD filterIndex;
};

// The save dialog's file type with this description, counted from 1 as the system counts them.
DWORD fileTypeOf(std::string_view description) {
  const auto found = std::ranges::find(exportChoices(), description, &ExportChoice::description);
  return static_cast<DWORD>(found - exportChoices().begin()) + 1;
}

// Each test starts with no settings and leaves none.
struct ScratchSettings {
  ScratchSettings() { ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestSettingsKey); }
  ~ScratchSettings() { ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestSettingsKey); }
  ScratchSettings(const ScratchSettings&) = delete;
  ScratchSettings& operator=(const ScratchSettings&) = delete;
};

// The pixels of a window's client area as the screen shows them once the window has painted what
// it owes, top row first.
std::vector<RGBQUAD> pixelsOf(HWND window) {
  ::UpdateWindow(window);
  RECT inside{};
  ::GetClientRect(window, &inside);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format.bmiHeader.biWidth = inside.right;
  // Negative: top row first.
  format.bmiHeader.biHeight = -inside.bottom;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = kBitsPerPixel;
  format.bmiHeader.biCompression = BI_RGB;
  const HDC screen = ::GetDC(window);
  const MemoryDc copy(::CreateCompatibleDC(screen));
  void* bits = nullptr;
  const GdiObject<HBITMAP> bitmap(
      ::CreateDIBSection(copy.get(), &format, DIB_RGB_COLORS, &bits, nullptr, 0));
  std::vector<RGBQUAD> pixels;
  if (bitmap) {
    const Selection selected(copy.get(), bitmap.get());
    ::BitBlt(copy.get(), 0, 0, inside.right, inside.bottom, screen, 0, 0, SRCCOPY);
    ::GdiFlush();
    const auto* first = static_cast<const RGBQUAD*>(bits);
    pixels.assign(first, first + static_cast<std::ptrdiff_t>(inside.right) * inside.bottom);
  }
  ::ReleaseDC(window, screen);
  return pixels;
}

bool resembles(const RGBQUAD& pixel, Colour colour) {
  return std::abs(pixel.rgbRed - colour.red) <= kColourTolerance &&
         std::abs(pixel.rgbGreen - colour.green) <= kColourTolerance &&
         std::abs(pixel.rgbBlue - colour.blue) <= kColourTolerance;
}

bool shows(const std::vector<RGBQUAD>& pixels, Colour colour) {
  return std::ranges::any_of(pixels,
                             [colour](const RGBQUAD& pixel) { return resembles(pixel, colour); });
}

bool samePixels(const std::vector<RGBQUAD>& some, const std::vector<RGBQUAD>& others) {
  return some.size() == others.size() &&
         std::memcmp(some.data(), others.data(), some.size() * sizeof(RGBQUAD)) == 0;
}

// How many bands of rows, with rows without it between them, show `colour`: the lines of a text
// in that colour.
int bandsOf(const std::vector<RGBQUAD>& pixels, int width, Colour colour) {
  int bands = 0;
  bool inBand = false;
  for (auto row = pixels.begin(); row != pixels.end(); row += width) {
    const bool shown = std::any_of(
        row, row + width, [colour](const RGBQUAD& pixel) { return resembles(pixel, colour); });
    bands += shown && !inBand ? 1 : 0;
    inBand = shown;
  }
  return bands;
}

Colour systemColour(int which) {
  const COLORREF colour = ::GetSysColor(which);
  return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

int clientWidth(HWND window) {
  RECT inside{};
  ::GetClientRect(window, &inside);
  return inside.right;
}

// What a message box showed its user.
struct SeenBox {
  HWND owner = nullptr;
  std::wstring caption;
  // The texts of its controls.
  std::vector<std::wstring> texts;
};

std::wstring textOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A visible dialog of `thread` with a Yes button: the message box that asks a question.
HWND questionBoxOf(DWORD thread) {
  HWND found = nullptr;
  ::EnumThreadWindows(
      thread,
      [](HWND candidate, LPARAM box) -> BOOL {
        if (classOf(candidate) == L"#32770" && ::IsWindowVisible(candidate) &&
            ::GetDlgItem(candidate, IDYES) != nullptr) {
          *reinterpret_cast<HWND*>(box) = candidate;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Waits on a thread of its own, since the box's loop holds the interface thread, for the
// question box that the interface thread shows; reads what it shows, then answers it. Nothing is
// seen when no box showed in time.
std::thread answerQuestionBox(std::function<void(HWND box)> answer, SeenBox& seen) {
  return std::thread([thread = ::GetCurrentThreadId(), answer = std::move(answer), &seen] {
    const ULONGLONG deadline = ::GetTickCount64() + kPatienceMs;
    HWND box = nullptr;
    while ((box = questionBoxOf(thread)) == nullptr && ::GetTickCount64() < deadline) {
      ::Sleep(kPumpWaitMs);
    }
    if (box == nullptr) {
      return;
    }
    seen.owner = ::GetWindow(box, GW_OWNER);
    seen.caption = textOf(box);
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      seen.texts.push_back(textOf(child));
    }
    answer(box);
  });
}

// What assistive technology is told a window's client area is called.
std::wstring accessibleNameOf(HWND window) {
  IAccessible* accessible = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible)))) {
    return L"(none)";
  }
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::wstring text = SUCCEEDED(accessible->get_accName(self, &name)) && name != nullptr
                          ? std::wstring(name, ::SysStringLen(name))
                          : L"(none)";
  ::SysFreeString(name);
  accessible->Release();
  return text;
}

// Whether the system's accessibility layer takes names set from outside a window; Wine 8 has the
// service, whose every call says it is not implemented.
bool systemTakesNames(HWND window) {
  IAccPropServices* annotations = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&annotations)))) {
    return false;
  }
  const DWORD client = static_cast<DWORD>(OBJID_CLIENT);
  const bool taken = SUCCEEDED(
      annotations->SetHwndPropStr(window, client, CHILDID_SELF, PROPID_ACC_NAME, L"probe"));
  annotations->ClearHwndProps(window, client, CHILDID_SELF, &PROPID_ACC_NAME, 1);
  annotations->Release();
  return taken;
}

// The filter as the system takes it: nulls in place of the logic's '|'.
std::wstring systemForm(std::string_view filter) {
  std::wstring text = *widened(filter);
  std::ranges::replace(text, L'|', L'\0');
  return text;
}

class Win32WindowTest : public ScratchFolder {
 protected:
  Win32WindowTest() {
    window.setEvents(&dialog);
    window.setFileDialogRunner(
        [this](FileDialogKind kind, OPENFILENAMEW& request) { return answer(kind, request); });
    // The user lets unsaved work go when the window closes: no test waits on a box that nobody
    // answers.
    window.setQuestionRunner([](HWND, const std::wstring&) { return true; });
    dialog.OnInitDialog();
    put("walk.tmot", readFile(VANTREL_SAMPLES_DIR "/walk.tmot"));
  }

  // No step may outlive the test.
  ~Win32WindowTest() override {
    files.open();
    EXPECT_TRUE(pumpUntil([this] { return !dialog.busy(); }));
  }

  // Handles what has been posted, through the window's own loop.
  void pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      window.dispatch(message);
    }
  }

  // Lets `wait` pass with the window alive meanwhile.
  void pumpFor(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    pumpUntil([until] { return std::chrono::steady_clock::now() >= until; });
  }

  bool pumpUntil(const std::function<bool()>& done) {
    const ULONGLONG deadline = ::GetTickCount64() + kPatienceMs;
    pump();
    while (!done()) {
      if (::GetTickCount64() > deadline) {
        return false;
      }
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kPumpWaitMs, QS_ALLINPUT);
      pump();
    }
    return true;
  }

  void waitUntilIdle() {
    ASSERT_TRUE(pumpUntil([this] { return !dialog.busy(); })) << prompt();
  }

  // A click of the mouse in the middle of the control.
  void click(ControlId id) {
    const HWND button = window.control(id);
    RECT inside{};
    ::GetClientRect(button, &inside);
    const LPARAM middle = MAKELPARAM(inside.right / 2, inside.bottom / 2);
    ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    ::PostMessageW(button, WM_LBUTTONUP, 0, middle);
    pump();
  }

  void run(ControlId button) {
    click(button);
    waitUntilIdle();
  }

  // A key pressed where the keyboard focus is, or on the dialog when none has it.
  void press(WPARAM key) {
    const HWND focus = ::GetFocus();
    const HWND target = focus != nullptr ? focus : window.handle();
    ::PostMessageW(target, WM_KEYDOWN, key, 0);
    ::PostMessageW(target, WM_KEYUP, key, 0);
    pump();
  }

  // Characters typed where the keyboard focus is.
  void type(std::wstring_view characters) {
    for (const wchar_t character : characters) {
      ::PostMessageW(::GetFocus(), WM_CHAR, character, 0);
    }
    pump();
  }

  void focus(ControlId id) {
    ::SendMessageW(window.handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(window.control(id)),
                   TRUE);
  }

  std::string text(ControlId id) { return narrowed(textOf(window.control(id))); }
  std::string prompt() { return text(IDC_PROMPT); }

  bool answer(FileDialogKind kind, OPENFILENAMEW& request) {
    // The filter runs up to its two closing nulls.
    std::wstring filter;
    for (const wchar_t* at = request.lpstrFilter; *at != L'\0'; at += wcslen(at) + 1) {
      filter += std::wstring(at) + L'\0';
    }
    asked.push_back({kind, filter + L'\0', request.lpstrDefExt, request.lpstrFile,
                     request.lpstrInitialDir != nullptr
                         ? std::optional<std::wstring>(request.lpstrInitialDir)
                         : std::nullopt,
                     request.Flags, request.nFilterIndex});
    if (request.Flags & OFN_ALLOWMULTISELECT && !several.empty()) {
      std::ranges::copy(several, request.lpstrFile);
      request.lpstrFile[several.size()] = L'\0';
      several.clear();
      return true;
    }
    if (answers.empty()) {
      return false;
    }
    if (fileType) {
      request.nFilterIndex = *fileType;
    }
    const std::wstring path = *widened(answers.front());
    answers.pop_front();
    wcsncpy(request.lpstrFile, path.c_str(), request.nMaxFile);
    return true;
  }

  Win32Session session;
  ScratchSettings settings;
  GatedFiles files;
  Win32DialogWindow window{conversionDialogTemplate(), kTestSettingsKey};
  CVantrelDlg dialog{window, files};
  std::deque<std::string> answers;
  // What the Open dialog of several files leaves in its buffer: the folder, then each name, each
  // ended by a null.
  std::wstring several;
  // The file type, from 1, that the user picks in the save dialog; none leaves the one shown.
  std::optional<DWORD> fileType;
  std::vector<AskedFileDialog> asked;
  // What the window reports, for tests that hear it in place of the logic.
  struct HeardCommands : DialogEvents {
    void OnCommand(ControlId control) override { ids.push_back(control); }
    void OnDropFiles(const std::vector<std::string>&) override {}
    std::vector<ControlId> ids;
  } heard;
};

// Every control in template order, which is the tab order, of its kind and at its place and size
// as the dialog's own mapping of dialog units puts them; then the preview beside them, which the
// keyboard passes by.
TEST_F(Win32WindowTest, ControlsStandWhereTheTemplatePutsThem) {
  const DialogTemplate& dialogTemplate = conversionDialogTemplate();
  EXPECT_TRUE(::IsWindowVisible(window.handle()));
  EXPECT_EQ(window.title(), dialogTemplate.caption);
  // The frame's usual buttons, and a border that sizes the window.
  constexpr LONG kFrame = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;
  EXPECT_EQ(::GetWindowLongW(window.handle(), GWL_STYLE) & kFrame, kFrame);
  RECT client{};
  ::GetClientRect(window.handle(), &client);
  EXPECT_EQ((Placement{0, 0, client.right, client.bottom}),
            inPixels(window.handle(), 0, 0, kWindowWidth, dialogTemplate.height));

  HWND child = ::GetWindow(window.handle(), GW_CHILD);
  for (const ControlTemplate& control : dialogTemplate.controls) {
    SCOPED_TRACE(std::string(control.text) + " " + std::to_string(control.id));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(::GetDlgCtrlID(child), control.id);
    const KindOfControl& kind = kindOf(control.kind);
    EXPECT_EQ(classOf(child), kind.className);
    EXPECT_EQ(::GetWindowLongW(child, GWL_STYLE) & kind.styleMask, kind.style);
    EXPECT_EQ((::GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0, kind.sunken);
    EXPECT_EQ(placeOf(child),
              inPixels(window.handle(), control.x, control.y, control.width, control.height));
    child = ::GetWindow(child, GW_HWNDNEXT);
  }
  ASSERT_EQ(child, window.preview());
  EXPECT_EQ(classOf(child), L"VantrelPreview");
  EXPECT_EQ(::GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP, 0);
  EXPECT_EQ(placeOf(child), inPixels(window.handle(), kPreviewArea.x, kPreviewArea.y,
                                     kPreviewArea.width, kPreviewArea.height));
  EXPECT_EQ(::GetWindow(child, GW_HWNDNEXT), nullptr);
}

// Each name is the template's, the check boxes' "Radians" and "Metric" above all, whose own text
// is "Check1".
TEST_F(Win32WindowTest, ControlsAndThePreviewCarryTheirAccessibleNames) {
  if (!systemTakesNames(window.handle())) {
    GTEST_SKIP() << "this system's accessibility layer takes no names from outside a window";
  }
  HWND child = ::GetWindow(window.handle(), GW_CHILD);
  for (const ControlTemplate& control : conversionDialogTemplate().controls) {
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(accessibleNameOf(child), *widened(accessibleName(control))) << control.id;
    child = ::GetWindow(child, GW_HWNDNEXT);
  }
  EXPECT_EQ(accessibleNameOf(window.preview()), *widened(kPreviewName));
}

TEST_F(Win32WindowTest, OpenProcessExportWritesWhatTheCommandLineWrites) {
  answers = {path("walk.tmot"), path("window.c3d")};
  run(IDC_OPEN);
  EXPECT_EQ(window.title(), "walk.tmot");
  run(IDC_PROCESS);
  EXPECT_EQ(text(IDC_SENSORS), "3");
  run(IDC_EXPORT);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, FileDialogKind::Open);
  EXPECT_EQ(asked[0].filter, systemForm(kOpenFilter));
  EXPECT_EQ(asked[0].defaultExtension, L"tmot");
  EXPECT_TRUE(asked[0].flags & OFN_FILEMUSTEXIST);
  EXPECT_EQ(asked[1].kind, FileDialogKind::Save);
  EXPECT_EQ(asked[1].filter, systemForm(exportFilter()));
  EXPECT_EQ(asked[1].defaultExtension, L"c3d");
  EXPECT_EQ(asked[1].initialName, L"walk");
  EXPECT_TRUE(asked[1].flags & OFN_OVERWRITEPROMPT);

  const std::wstring input = *widened(path("walk.tmot"));
  const std::wstring output = *widened(path("convert.c3d"));
  ASSERT_EQ(runConvert(L"-o \"" + output + L"\" \"" + input + L"\""), 0);
  const Bytes written = contentOf("window.c3d");
  EXPECT_FALSE(written.empty());
  EXPECT_TRUE(written == contentOf("convert.c3d"));

  // A CSV table in millimetres, picked as the file type, with its events table.
  answers = {path("window.csv")};
  fileType = fileTypeOf("CSV Tables in millimetres (*.csv)");
  run(IDC_EXPORT);
  EXPECT_EQ(asked.back().filterIndex, 1u);
  ASSERT_EQ(runConvert(L"--format csv --units mm -o \"" + *widened(path("convert.csv")) + L"\" \"" +
                       input + L"\""),
            0);
  for (const auto& [ours, convert] : {std::pair{"window.csv", "convert.csv"},
                                      std::pair{"window.events.csv", "convert.events.csv"}}) {
    EXPECT_FALSE(contentOf(ours).empty()) << ours;
    EXPECT_TRUE(contentOf(ours) == contentOf(convert)) << ours;
  }
}

// While a step runs its progress shows, the controls are held and clicks are dropped; Esc
// cancels it and leaves the recording opened before. An Esc just after a step ended, done or
// cancelled, was meant for the step and leaves the window open; a later one closes it.
TEST_F(Win32WindowTest, EscCancelsAStepAndThenCloses) {
  answers = {path("walk.tmot")};
  run(IDC_OPEN);
  press(VK_ESCAPE);
  EXPECT_TRUE(::IsWindowVisible(window.handle()));

  put("reach.bin", twoSensorStream(kOrvantaItems));
  files.holdReads = true;
  files.close();
  answers = {path("reach.bin")};
  click(IDC_OPEN);
  ASSERT_TRUE(dialog.busy());
  // At once, before the progress shows and the controls are held: dropped all the same.
  click(IDC_EXPORT);
  ASSERT_TRUE(pumpUntil([this] { return prompt().starts_with("Opening reach.bin: 0% done."); }))
      << prompt();
  for (ControlId id : kMaskedControls) {
    EXPECT_FALSE(::IsWindowEnabled(window.control(id))) << id;
  }
  press(VK_ESCAPE);
  EXPECT_TRUE(::IsWindowVisible(window.handle()));
  files.open();
  waitUntilIdle();
  press(VK_ESCAPE);
  EXPECT_TRUE(::IsWindowVisible(window.handle()));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(window.title(), "walk.tmot");
  EXPECT_EQ(text(IDC_SENSORS), "3");

  pumpFor(kEscGrace);
  press(VK_ESCAPE);
  EXPECT_FALSE(::IsWindowVisible(window.handle()));
}

// Enter in the rate box processes with the typed rate; on a push button it clicks that button.
TEST_F(Win32WindowTest, EnterInTheRateBoxProcessesAndOnAButtonClicksIt) {
  answers = {path("walk.tmot")};
  run(IDC_OPEN);
  focus(IDC_FRAME_RATE);
  type(L"60");
  press(VK_RETURN);
  waitUntilIdle();
  EXPECT_EQ(dialog.converter().analysis.frameRate, 60.0) << prompt();

  focus(IDC_EXIT);
  press(VK_RETURN);
  EXPECT_FALSE(::IsWindowVisible(window.handle()));
}

// The empty pane shows none of the picture's colours; the picture of each sensor's path shows
// once a recording is processed.
TEST_F(Win32WindowTest, ThePreviewShowsTheRecordingOnceProcessed) {
  std::vector<RGBQUAD> pixels = pixelsOf(window.preview());
  ASSERT_FALSE(pixels.empty());
  for (const Colour& axis : palette::kAxes) {
    EXPECT_FALSE(shows(pixels, axis)) << int{axis.red} << " " << int{axis.green};
  }

  answers = {path("walk.tmot")};
  run(IDC_OPEN);
  pixels = pixelsOf(window.preview());
  for (const Colour& axis : palette::kAxes) {
    EXPECT_TRUE(shows(pixels, axis)) << int{axis.red} << " " << int{axis.green};
  }
}

// Open starts in the folder used last, which the settings keep, and the system's choice while
// there is none; Export starts in the recording's folder.
TEST_F(Win32WindowTest, FileDialogsStartInTheFolderUsedLast) {
  answers = {path("walk.tmot")};
  run(IDC_OPEN);
  click(IDC_EXPORT);
  click(IDC_OPEN);
  ASSERT_EQ(asked.size(), 3u);
  const std::wstring folder = *widened(folderOf(path("walk.tmot")));
  EXPECT_EQ(asked[0].initialFolder, std::nullopt);
  EXPECT_EQ(asked[1].kind, FileDialogKind::Save);
  EXPECT_EQ(asked[1].initialFolder, folder);
  EXPECT_EQ(asked[2].initialFolder, folder);
}

// A setting is a UTF-16 text of the registry under the window's key, in any script, and the
// next run reads it back; one never stored, or stored under another name, reads as none.
TEST_F(Win32WindowTest, SettingsOutliveTheWindowInTheRegistry) {
  EXPECT_EQ(window.storedSetting(kLastFolderSetting), std::nullopt);
  const std::string folder = "Z:\\Messung ü 日本 Ελλάδα\\";
  window.storeSetting(kLastFolderSetting, folder);
  EXPECT_EQ(window.storedSetting("lastFile"), std::nullopt);

  std::wstring stored(MAX_PATH, L'\0');
  DWORD bytes = static_cast<DWORD>(stored.size() * sizeof(wchar_t));
  DWORD type = REG_NONE;
  ASSERT_EQ(
      ::RegGetValueW(HKEY_CURRENT_USER, kTestSettingsKey, widened(kLastFolderSetting)->c_str(),
                     RRF_RT_ANY, &type, stored.data(), &bytes),
      ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(stored.c_str(), *widened(folder));

  const Win32DialogWindow nextRun(conversionDialogTemplate(), kTestSettingsKey);
  EXPECT_EQ(nextRun.storedSetting(kLastFolderSetting), folder);
}

TEST_F(Win32WindowTest, ADroppedFileOpensAsOpenWould) {
  ::PostMessageW(window.handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(dropOf({*widened(path("walk.tmot"))})), 0);
  pump();
  waitUntilIdle();
  EXPECT_EQ(window.title(), "walk.tmot");
  EXPECT_EQ(text(IDC_SENSORS), "3");
  EXPECT_TRUE(asked.empty());
}

// Recordings dropped together, or chosen together in the Open dialog, which names their folder
// and then each file, are converted into the folder the user picks, as the command line converts
// them, and a report over the window lists each.
TEST_F(Win32WindowTest, SeveralRecordingsAreConvertedIntoAFolderAndReported) {
  put("run.tmot", contentOf("walk.tmot"));
  ASSERT_FALSE(files.makeFolder(path("out")));
  std::vector<std::wstring> titles;
  window.setFolderDialogRunner([&](HWND owner, const std::wstring& title, const std::wstring&) {
    EXPECT_EQ(owner, window.handle());
    titles.push_back(title);
    return widened(path("out"));
  });
  std::wstring summary;
  std::vector<std::wstring> rows;
  window.setReportRunner([&](ReportWindow& report) {
    EXPECT_EQ(::GetWindow(report.handle(), GW_OWNER), window.handle());
    summary = textOf(report.summary());
    rows.clear();
    const LRESULT count = ::SendMessageW(report.rows(), LB_GETCOUNT, 0, 0);
    for (WPARAM row = 0; row < static_cast<WPARAM>(count); ++row) {
      std::wstring text(
          static_cast<std::size_t>(::SendMessageW(report.rows(), LB_GETTEXTLEN, row, 0)), L'\0');
      ::SendMessageW(report.rows(), LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
      rows.push_back(text);
    }
  });
  ::PostMessageW(
      window.handle(), WM_DROPFILES,
      reinterpret_cast<WPARAM>(dropOf({*widened(path("walk.tmot")), *widened(path("run.tmot"))})),
      0);
  pump();
  waitUntilIdle();
  EXPECT_EQ(titles, std::vector<std::wstring>{*widened(prompts::kChooseBatchFolder)});
  EXPECT_EQ(summary,
            L"Converted 2 of 2 recordings into " + *widened(path("out")) + L" as C3D Files.");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].rfind(L"walk.tmot -> walk.c3d: ", 0), 0u);
  EXPECT_EQ(rows[1].rfind(L"run.tmot -> run.c3d: ", 0), 0u);
  ASSERT_EQ(runConvert(L"-o \"" + *widened(path("convert.c3d")) + L"\" \"" +
                       *widened(path("walk.tmot")) + L"\""),
            0);
  EXPECT_FALSE(contentOf("out/walk.c3d").empty());
  EXPECT_TRUE(contentOf("out/walk.c3d") == contentOf("convert.c3d"));
  EXPECT_EQ(window.title(), "Vantrel");

  // The same from the menu; the files exist now, and the user agrees to replace them.
  const std::wstring folder = dir.wstring();
  several = folder + L'\0' + L"walk.tmot" + L'\0' + L"run.tmot" + L'\0';
  ::PostMessageW(window.handle(), WM_COMMAND, MAKEWPARAM(IDM_CONVERT_SEVERAL, 0), 0);
  pump();
  waitUntilIdle();
  ASSERT_FALSE(asked.empty());
  EXPECT_TRUE(asked.back().flags & OFN_ALLOWMULTISELECT);
  EXPECT_EQ(summary,
            L"Converted 2 of 2 recordings into " + *widened(path("out")) + L" as C3D Files.");
  EXPECT_EQ(rows.size(), 3u);

  // The folder dropped alone stands for its recordings, by name, and for nothing else in it.
  summary.clear();
  ::PostMessageW(window.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(dropOf({folder})), 0);
  pump();
  waitUntilIdle();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].rfind(L"run.tmot -> run.c3d: ", 0), 0u);
  EXPECT_EQ(rows[1].rfind(L"walk.tmot -> walk.c3d: ", 0), 0u);
}

// What the user adds to the window goes to the preview, the controls stay where they are, the
// window grows no smaller than at first, and the next run opens at the size the user left.
TEST_F(Win32WindowTest, TheWindowGrowsThePreviewAndKeepsItsSize) {
  RECT frame{};
  ::GetWindowRect(window.handle(), &frame);
  MINMAXINFO limits{};
  ::SendMessageW(window.handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, frame.right - frame.left);
  EXPECT_EQ(limits.ptMinTrackSize.y, frame.bottom - frame.top);

  const Placement preview = placeOf(window.preview());
  const Placement process = placeOf(window.control(IDC_PROCESS));
  // Whole dialog units, so that the kept size comes back to the pixel.
  const Placement gained = inPixels(window.handle(), 0, 0, 40, 48);
  ::SetWindowPos(window.handle(), nullptr, 0, 0, frame.right - frame.left + gained[2],
                 frame.bottom - frame.top + gained[3], SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(placeOf(window.preview()),
            (Placement{preview[0], preview[1], preview[2] + gained[2], preview[3] + gained[3]}));
  EXPECT_EQ(placeOf(window.control(IDC_PROCESS)), process);
  RECT grown{};
  ::GetClientRect(window.handle(), &grown);
  run(IDC_EXIT);

  const Win32DialogWindow nextRun(conversionDialogTemplate(), kTestSettingsKey);
  RECT kept{};
  ::GetClientRect(nextRun.handle(), &kept);
  EXPECT_EQ(kept.right, grown.right);
  EXPECT_EQ(kept.bottom, grown.bottom);
}

// Ctrl+O clicks Open, Ctrl+Q Exit; a double-click on a row clicks Add or Remove beside its list,
// and Alt with an arrow moves an output item. None clicks a button that is disabled.
TEST_F(Win32WindowTest, ShortcutsAndDoubleClicksClickTheirButtons) {
  window.setEvents(&heard);
  BYTE keys[256] = {};
  ASSERT_TRUE(::GetKeyboardState(keys));
  keys[VK_CONTROL] = 0x80;
  ASSERT_TRUE(::SetKeyboardState(keys));
  focus(IDC_TRACKER_LIST);
  press('O');
  press('Q');
  // Without Ctrl, a letter that is no button's mnemonic is only a letter.
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
  focus(IDC_EXPORT);
  press('S');

  const auto doubleClick = [this](ControlId list) {
    ::PostMessageW(window.control(list), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
    ::PostMessageW(window.control(list), WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    pump();
  };
  window.insertRow(IDC_OUTPUT_LIST, 0, "ODATA_POS");
  for (const ListDoubleClick& entry : kListDoubleClicks) {
    doubleClick(entry.list);
  }
  window.enable(IDC_REMOVE, false);
  doubleClick(IDC_OUTPUT_LIST);
  // Alt with an arrow in the output list.
  for (const int arrow : {VK_UP, VK_DOWN}) {
    ::PostMessageW(window.control(IDC_OUTPUT_LIST), WM_SYSKEYDOWN, static_cast<WPARAM>(arrow), 0);
  }
  pump();
  EXPECT_EQ(heard.ids, (std::vector<ControlId>{IDC_OPEN, IDC_EXIT, IDC_ADD, IDC_REMOVE, IDM_MOVE_UP,
                                               IDM_MOVE_DOWN}));
}

std::wstring menuText(HMENU menu, int position) {
  constexpr int kLongestEntry = 260;
  wchar_t text[kLongestEntry] = {};
  ::GetMenuStringW(menu, static_cast<UINT>(position), text, kLongestEntry, MF_BYPOSITION);
  return text;
}

// The File menu: its entries of buttons click them while they are enabled and show their
// shortcuts; Open Recent lists what the logic gives it; Show in Folder goes to the file manager,
// with the file's path.
TEST_F(Win32WindowTest, TheFileMenuReportsItsCommands) {
  const HMENU file = ::GetSubMenu(::GetMenu(window.handle()), 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(menuText(file, 0), L"&Open...\tCtrl+O");
  window.setEvents(&heard);
  const auto choose = [this](ControlId command) {
    ::PostMessageW(window.handle(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    pump();
  };
  window.enable(IDC_EXPORT, false);
  EXPECT_EQ(::GetMenuState(file, IDC_EXPORT, MF_BYCOMMAND) & MF_GRAYED, UINT{MF_GRAYED});
  choose(IDC_EXPORT);
  choose(IDC_OPEN);
  choose(IDM_SHOW_IN_FOLDER);

  window.setRecentFiles({"&1 C:\\lab\\a.tmot", "&2 C:\\lab\\b.tmot"});
  ASSERT_EQ(::GetMenuItemCount(window.recentMenu()), 2);
  EXPECT_EQ(menuText(window.recentMenu(), 1), L"&2 C:\\lab\\b.tmot");
  choose(IDM_RECENT_FIRST + 1);
  EXPECT_EQ(heard.ids,
            (std::vector<ControlId>{IDC_OPEN, IDM_SHOW_IN_FOLDER, IDM_RECENT_FIRST + 1}));
  window.setRecentFiles({});
  EXPECT_EQ(::GetMenuItemCount(window.recentMenu()), 1);

  std::vector<std::wstring> shown;
  window.setFolderShower([&](const std::wstring& path) { shown.push_back(path); });
  window.showInFolder("C:\\out\\walk.c3d");
  EXPECT_EQ(shown, std::vector<std::wstring>{L"C:\\out\\walk.c3d"});
}

// Alt with a label's underlined letter goes to the box the label names; with a button's, it
// clicks the button.
TEST_F(Win32WindowTest, MnemonicsReachTheirControls) {
  window.setEvents(&heard);
  // The context bit of a key message: Alt is held.
  constexpr LPARAM kAltHeld = LPARAM{1} << 29;
  const auto altWith = [this](wchar_t letter) {
    ::PostMessageW(::GetFocus(), WM_SYSCHAR, letter, kAltHeld);
    pump();
  };
  focus(IDC_OPEN);
  const std::pair<wchar_t, ControlId> labels[] = {
      {L't', IDC_FRAME_RATE}, {L'd', IDC_RADIANS}, {L'm', IDC_METRIC}};
  for (const auto& [letter, box] : labels) {
    altWith(letter);
    EXPECT_EQ(window.focusedControl(), box) << static_cast<char>(letter);
  }
  altWith(L'x');
  EXPECT_EQ(heard.ids, std::vector<ControlId>{IDC_EXIT});
}

// The states that a box takes at the user's clicks, one after the other, from Clear.
struct ClickedBox {
  ControlId id;
  std::vector<CheckState> states;
};

// The logic sets each state of a box and reads it back, the Radians box's partly ticked one too;
// the user's clicks step through the same states, and each is reported as the box's command.
TEST_F(Win32WindowTest, CheckBoxesTakeTheirStatesAndReportTheUsersClicks) {
  using enum CheckState;
  const ClickedBox boxes[] = {
      {IDC_RADIANS, {Ticked, Undecided, Clear}},
      {IDC_METRIC, {Ticked, Clear}},
  };
  window.setEvents(&heard);
  for (const ClickedBox& box : boxes) {
    SCOPED_TRACE(box.id);
    window.enable(box.id, true);
    for (const CheckState state : box.states) {
      window.setCheckState(box.id, state);
      EXPECT_EQ(window.checkState(box.id), state);
    }
    EXPECT_TRUE(heard.ids.empty());
    for (const CheckState state : box.states) {
      click(box.id);
      EXPECT_EQ(window.checkState(box.id), state);
    }
    EXPECT_EQ(heard.ids, std::vector<ControlId>(box.states.size(), box.id));
    heard.ids.clear();
  }
}

// Each change that the user types into the Frame Rate box is reported; the texts and states that
// the logic sets are not, the rate box's own included.
TEST_F(Win32WindowTest, TheUsersTypingIsReportedAndTheLogicsChangesAreNot) {
  window.setEvents(&heard);
  window.setText(IDC_FRAME_RATE, "50");
  window.setText(IDC_SENSORS, "3");
  window.setText(IDC_PROMPT, "Open a recording.");
  window.setCheckState(IDC_RADIANS, CheckState::Undecided);
  window.setCheckState(IDC_METRIC, CheckState::Ticked);
  pump();
  EXPECT_TRUE(heard.ids.empty());

  window.enable(IDC_FRAME_RATE, true);
  focus(IDC_FRAME_RATE);
  type(L"60");
  EXPECT_EQ(text(IDC_FRAME_RATE), "60");
  EXPECT_EQ(heard.ids, (std::vector<ControlId>{IDC_FRAME_RATE, IDC_FRAME_RATE}));
}

// The question goes to the stand-in for the user as UTF-16, with the window as the owner of its
// box, and its answer comes back.
TEST_F(Win32WindowTest, ConfirmAsksWithTheWindowAsOwner) {
  std::vector<std::wstring> questions;
  for (const bool answer : {true, false}) {
    window.setQuestionRunner([&](HWND owner, const std::wstring& question) {
      EXPECT_EQ(owner, window.handle());
      questions.push_back(question);
      return answer;
    });
    EXPECT_EQ(window.confirm(kQuestion), answer);
  }
  EXPECT_EQ(questions, (std::vector<std::wstring>(2, kQuestionAsShown)));
}

// The system's own box, which a window asks in unless a test stands in, answered as a user
// would: it names the program, asks the question, is owned by the window, and has No as the
// answer that Enter gives.
TEST_F(Win32WindowTest, ConfirmShowsAMessageBoxWhereEnterSaysNo) {
  Win32DialogWindow asking(conversionDialogTemplate(), kTestSettingsKey);
  struct Answer {
    const char* how;
    std::function<void(HWND box)> give;
    bool confirmed;
  };
  const Answer given[] = {
      {"Enter", [](HWND box) { ::PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0); }, false},
      {"Yes", [](HWND box) { ::PostMessageW(::GetDlgItem(box, IDYES), BM_CLICK, 0, 0); }, true},
  };
  for (const Answer& answer : given) {
    SCOPED_TRACE(answer.how);
    SeenBox seen;
    std::thread answering = answerQuestionBox(answer.give, seen);
    const bool confirmed = asking.confirm(kQuestion);
    answering.join();
    EXPECT_EQ(confirmed, answer.confirmed);
    EXPECT_EQ(seen.owner, asking.handle());
    EXPECT_EQ(seen.caption, L"Vantrel");
    EXPECT_NE(std::ranges::find(seen.texts, kQuestionAsShown), seen.texts.end());
  }
}

// A note dims the picture, so that none of its colours shows, and is written across it in lines
// that fit the pane; once the note goes, the picture is as it was.
TEST_F(Win32WindowTest, APreviewNoteDimsThePictureUntilItGoes) {
  answers = {path("walk.tmot")};
  run(IDC_OPEN);
  const std::vector<RGBQUAD> plain = pixelsOf(window.preview());
  ASSERT_TRUE(shows(plain, palette::kAxes[0]));

  window.setPreviewNote(
      "The settings have changed since this picture was drawn: click Process to draw the "
      "recording again with the new settings.");
  const std::vector<RGBQUAD> noted = pixelsOf(window.preview());
  for (const Colour& axis : palette::kAxes) {
    EXPECT_FALSE(shows(noted, axis)) << int{axis.red} << " " << int{axis.green};
  }
  EXPECT_GE(bandsOf(noted, clientWidth(window.preview()), systemColour(COLOR_WINDOWTEXT)), 2);

  window.setPreviewNote("");
  EXPECT_TRUE(samePixels(pixelsOf(window.preview()), plain));
}

}  // namespace
}  // namespace vantrel::test
