// A report in a window of its own over the window that owns it, which the user reads and closes:
// the summary, a list of its rows, and Close.
#pragma once

#include <windows.h>

#include "app/window.h"

namespace vantrel {

class ReportWindow {
 public:
  // The window class, which a process registers once before it makes any report.
  static void registerClass();
  static void unregisterClass();

  // Made hidden, as large as its owner and over it. Throws std::runtime_error when the system
  // cannot create it.
  ReportWindow(HWND owner, const Report& report);
  ~ReportWindow();
  ReportWindow(const ReportWindow&) = delete;
  ReportWindow& operator=(const ReportWindow&) = delete;

  HWND handle() const { return window_; }
  HWND summary() const { return summary_; }
  HWND rows() const { return rows_; }
  // Whether the user closed it: with Close, Enter, Esc or the frame's close button.
  bool closed() const { return closed_; }

  // Shows it, and returns once the user closed it; the owner takes no input meanwhile.
  void runModally();

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
  HWND child(const wchar_t* windowClass, const wchar_t* text, DWORD style, int id);
  void fillRows(const Report& report);
  void placeChildren();

  HWND owner_;
  HWND window_ = nullptr;
  HWND summary_ = nullptr;
  HWND rows_ = nullptr;
  HWND close_ = nullptr;
  bool closed_ = false;
};

}  // namespace vantrel
