// Opens a file as Explorer's double-click and `start` do, through the default verb of its type,
// then waits for the started program's window to show it:
//   open-through-association.exe FILE
// prints the started program's path, its window's title and the frame count the window shows,
// one `name=value` a line, closes the window with its Exit button and ends with 0; it ends with 1,
// saying why, when the type starts nothing or no window of the program shows the file in time.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "app/control_ids.h"

namespace {

// Long enough for Wine to start the program and for the program to read the file on a busy
// machine.
constexpr DWORD kPatienceMs = 60000;
constexpr DWORD kPollMs = 50;
constexpr UINT kReplyMs = 5000;
constexpr int kFailure = 1;

struct Search {
  DWORD process;
  HWND dialog;
};

// The conversion dialog of the process: a visible top-level window with a Frames box.
BOOL CALLBACK findDialog(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == search->process && ::IsWindowVisible(window) &&
      ::GetDlgItem(window, IDC_FRAMES) != nullptr) {
    search->dialog = window;
    return FALSE;
  }
  return TRUE;
}

// A window of another process answers WM_GETTEXT itself; GetWindowText would not ask it.
std::wstring textOf(HWND window) {
  wchar_t text[MAX_PATH] = {};
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, kReplyMs, &copied);
  return text;
}

std::string utf8(const std::wstring& text) {
  std::string bytes(text.size() * 4, '\0');
  bytes.resize(static_cast<std::size_t>(
      ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(),
                            static_cast<int>(bytes.size()), nullptr, nullptr)));
  return bytes;
}

// The Frames box holds a count once the file has been read, and no digit before.
bool isCount(const std::wstring& text) {
  return !text.empty() && text.find_first_not_of(L"0123456789") == std::wstring::npos;
}

int fail(const char* reason) {
  std::fprintf(stderr, "open-through-association: %s\n", reason);
  return kFailure;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    return fail("usage: open-through-association FILE");
  }
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof request;
  request.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  request.lpFile = argv[1];
  request.nShow = SW_SHOWNORMAL;
  if (!::ShellExecuteExW(&request) || request.hProcess == nullptr) {
    return fail("the file's type started no program");
  }
  wchar_t program[MAX_PATH] = {};
  DWORD length = MAX_PATH;
  ::QueryFullProcessImageNameW(request.hProcess, 0, program, &length);
  std::printf("program=%s\n", utf8(program).c_str());

  Search search{::GetProcessId(request.hProcess), nullptr};
  std::wstring frames;
  for (DWORD waited = 0; !isCount(frames) && waited < kPatienceMs; waited += kPollMs) {
    ::Sleep(kPollMs);
    if (search.dialog == nullptr) {
      ::EnumWindows(findDialog, reinterpret_cast<LPARAM>(&search));
    }
    if (search.dialog != nullptr) {
      frames = textOf(::GetDlgItem(search.dialog, IDC_FRAMES));
    }
  }
  if (!isCount(frames)) {
    ::TerminateProcess(request.hProcess, kFailure);
    ::CloseHandle(request.hProcess);
    return fail(search.dialog == nullptr ? "the program opened no window in time"
                                         : "the window showed no frames in time");
  }
  std::printf("title=%s\nframes=%s\n", utf8(textOf(search.dialog)).c_str(), utf8(frames).c_str());

  // Exit, as the user clicks it: the close button would first ask whether to let the opened
  // recording go unsaved.
  ::PostMessageW(search.dialog, WM_COMMAND, MAKEWPARAM(IDC_EXIT, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(search.dialog, IDC_EXIT)));
  DWORD status = kFailure;
  if (::WaitForSingleObject(request.hProcess, kPatienceMs) == WAIT_OBJECT_0) {
    ::GetExitCodeProcess(request.hProcess, &status);
  }
  ::CloseHandle(request.hProcess);
  if (status != 0) {
    return fail("the program did not end well once its window was closed");
  }
  return 0;
}
