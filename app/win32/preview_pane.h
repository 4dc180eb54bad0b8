// The preview beside the dialog's controls: the picture of the recording's analysis, drawn to
// fit the pane whenever it is painted, or a hint while there is none; a note over it dims it. A
// picture of more sensors than fit scrolls, with the mouse wheel and the pane's scroll bar.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>

#include "picture/picture_layout.h"
#include "picture/trajectory_picture.h"

namespace vantrel {

class PreviewPane {
 public:
  // The pane's window class, which a process registers once before it makes any pane.
  static void registerClass();
  static void unregisterClass();

  // A child of `dialog` at `place`, in pixels of the dialog's client area, set in the dialog's
  // font. Throws std::runtime_error when the system cannot create it.
  PreviewPane(HWND dialog, const RECT& place);
  ~PreviewPane();
  PreviewPane(const PreviewPane&) = delete;
  PreviewPane& operator=(const PreviewPane&) = delete;

  HWND handle() const { return window_; }
  // Shows `picture` from now on; none empties the pane.
  void show(std::shared_ptr<const TrajectoryPicture> picture);
  // Shows `note` across the pane, over the picture dimmed; an empty note shows the picture as
  // it is.
  void setNote(std::wstring note);
  // The layout of a picture at the pane's size and the screen's density.
  PictureLayout layout() const;

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
  RECT area() const;
  // The pane's pixels to those of a screen of the usual density, and `pixels` of such a screen
  // in the pane's.
  double scale() const;
  int atDpi(int pixels) const;
  // The layout the picture is drawn in: beside the scroll bar when it is taller than the pane.
  PictureLayout pictureLayout() const;
  // Sizes the scroll bar's range and page to the picture, showing it only when there is more
  // picture than pane.
  void fitScrollBar();
  // The scroll position that a request of the scroll bar's (SB_LINEDOWN, ...) asks for, and how
  // far a notch of the mouse wheel scrolls.
  int positionAfter(WORD request) const;
  int wheelNotch() const;
  void scrollTo(int position);
  // The dialog's font, or the system's when the dialog gave none.
  HGDIOBJ font() const;
  void onPaint();
  void paint(HDC dc, const RECT& inside) const;
  void paintBlank(HDC dc, const RECT& inside) const;
  void paintNote(HDC dc, const RECT& inside) const;
  // `text` wrapped to the pane's width less its margins, centred either way.
  void paintCentred(HDC dc, const RECT& inside, const std::wstring& text, COLORREF colour) const;

  // Null once the system has destroyed the window, with its parent.
  HWND window_ = nullptr;
  // The dialog's, which the dialog owns.
  HFONT font_ = nullptr;
  std::shared_ptr<const TrajectoryPicture> picture_;
  std::wstring note_;
};

}  // namespace vantrel
