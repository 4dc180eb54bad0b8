/*
 * Builds a popup window from three system controls and runs it with a message loop of its own. The
 * constructor creates the frame, then the controls, then fills and lays them out, because each
 * step uses handles that the one before it made. Messages reach the object through the pointer
 * kept in the window's user data. The handlers for closing only set `closed_`, which ends the loop
 * in `runModally()`; the window itself stays until the destructor or the system destroys it.
 */
#include "app/win32/report_window.h"

#include <algorithm>
#include <stdexcept>

#include "app/win32/wide_text.h"
#include "files/windows/system_text.h"

namespace vantrel {

namespace {

constexpr wchar_t kClassName[] = L"VantrelReport";
// Must differ from IDOK and IDCANCEL: WM_COMMAND is judged by its ID alone, and the list's
// LBS_NOTIFY notifications arrive there too.
constexpr int kRowsId = 100;
constexpr int kCloseId = IDOK;
// In pixels at 100 %.
constexpr int kMargin = 10;
constexpr int kSummaryHeight = 40;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kNormalDpi = 96;

// MulDiv rounds to the nearest pixel: at 144 dpi a margin of 10 becomes 10 * 144 / 96 = 15.
int scaled(int pixels, HWND window) {
  return ::MulDiv(pixels, static_cast<int>(::GetDpiForWindow(window)), kNormalDpi);
}

}  // namespace

void ReportWindow::registerClass() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = kClassName;
  ::RegisterClassExW(&windowClass);
}

void ReportWindow::unregisterClass() {
  ::UnregisterClassW(kClassName, ::GetModuleHandleW(nullptr));
}

ReportWindow::ReportWindow(HWND owner, const Report& report) : owner_(owner) {
  RECT frame{};
  ::GetWindowRect(owner, &frame);
  // WM_NCCREATE, sent from within the call, sets window_.
  if (::CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, wide(report.title).c_str(),
                        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, frame.left, frame.top,
                        frame.right - frame.left, frame.bottom - frame.top, owner, nullptr,
                        ::GetModuleHandleW(nullptr), this) == nullptr) {
    throw std::runtime_error("cannot create the report: " + lastWindowsFailure().reason);
  }
  summary_ = child(L"STATIC", wide(report.summary).c_str(), SS_LEFT, 0);
  rows_ =
      child(L"LISTBOX", L"",
            WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY,
            kRowsId);
  close_ = child(L"BUTTON", L"Close", BS_DEFPUSHBUTTON | WS_TABSTOP, kCloseId);
  fillRows(report);
  // The controls were made with no size, and a WM_SIZE that came before `close_` was set was
  // skipped, so the first layout is done here.
  placeChildren();
}

ReportWindow::~ReportWindow() {
  if (window_ != nullptr) {
    ::DestroyWindow(window_);
  }
}

// For a child window the menu argument carries the control's ID. The font is the owner's and only
// borrowed, so it must outlive the report.
HWND ReportWindow::child(const wchar_t* windowClass, const wchar_t* text, DWORD style, int id) {
  HWND made = ::CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                                window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(made, WM_SETFONT, static_cast<WPARAM>(::SendMessageW(owner_, WM_GETFONT, 0, 0)),
                 TRUE);
  return made;
}

// Rows wider than the list scroll sideways.
void ReportWindow::fillRows(const Report& report) {
  // A list box does not work out its own scroll width. The rows are measured in the list's font,
  // which a fresh device context does not have selected, so `child()` must have set that font
  // already.
  HDC context = ::GetDC(rows_);
  const HGDIOBJ before =
      ::SelectObject(context, reinterpret_cast<HGDIOBJ>(::SendMessageW(rows_, WM_GETFONT, 0, 0)));
  LONG widest = 0;
  for (const std::string& row : report.rows) {
    const std::wstring text = wide(row);
    ::SendMessageW(rows_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SIZE extent{};
    ::GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &extent);
    widest = std::max(widest, extent.cx);
  }
  ::SelectObject(context, before);
  ::ReleaseDC(rows_, context);
  ::SendMessageW(rows_, LB_SETHORIZONTALEXTENT,
                 static_cast<WPARAM>(widest + scaled(kMargin, window_)), 0);
}

void ReportWindow::placeChildren() {
  RECT inside{};
  ::GetClientRect(window_, &inside);
  const int margin = scaled(kMargin, window_);
  const int summaryHeight = scaled(kSummaryHeight, window_);
  const int buttonWidth = scaled(kButtonWidth, window_);
  const int buttonHeight = scaled(kButtonHeight, window_);
  const int width = std::max(0, static_cast<int>(inside.right) - 2 * margin);
  // In a client area 400 by 300 at 100 %, the button's top is 300 - 10 - 26 = 264 and the list
  // starts at 60, which leaves it 264 - 10 - 60 = 194 high. The clamps keep sizes from going
  // negative in a tiny window.
  const int buttonTop = std::max(0, static_cast<int>(inside.bottom) - margin - buttonHeight);
  const int rowsTop = margin + summaryHeight + margin;
  ::MoveWindow(summary_, margin, margin, width, summaryHeight, TRUE);
  ::MoveWindow(rows_, margin, rowsTop, width, std::max(0, buttonTop - margin - rowsTop), TRUE);
  ::MoveWindow(close_, inside.right - margin - buttonWidth, buttonTop, buttonWidth, buttonHeight,
               TRUE);
}

void ReportWindow::runModally() {
  ::EnableWindow(owner_, FALSE);
  ::ShowWindow(window_, SW_SHOW);
  ::SetFocus(rows_);
  MSG message;
  while (!closed_) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // The program is ending: its own loop hears of it too.
      ::PostQuitMessage(got == 0 ? static_cast<int>(message.wParam) : 0);
      break;
    }
    // Handles Tab, Enter and Esc as in a dialog; a message it has taken must not be dispatched
    // again.
    if (!::IsDialogMessageW(window_, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  // The owner takes input again before the report goes, so that the system activates it.
  ::EnableWindow(owner_, TRUE);
  ::ShowWindow(window_, SW_HIDE);
  ::SetActiveWindow(owner_);
}

LRESULT CALLBACK ReportWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* report =
        static_cast<ReportWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    report->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(report));
  }
  // Still null for messages sent before WM_NCCREATE, which go to the system's default handling.
  auto* report = reinterpret_cast<ReportWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  return report != nullptr ? report->onMessage(message, wParam, lParam)
                           : ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT ReportWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Copied because WM_NCDESTROY clears `window_` before the default handling below needs the
  // handle.
  HWND window = window_;
  switch (message) {
    case WM_SIZE:
      // Made last, so once it is set the other two controls exist as well.
      if (close_ != nullptr) {
        placeChildren();
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        closed_ = true;
      }
      return 0;
    // Not passed on, since the default handling would destroy the window while `runModally()`
    // still uses it.
    case WM_CLOSE:
      closed_ = true;
      return 0;
    case WM_NCDESTROY:
      ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      // Keeps the destructor from destroying a window that the system already took down, as it
      // does when the owner goes first.
      window_ = nullptr;
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace vantrel
