#include "app/win32/preview_pane.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "app/dialog_template.h"
#include "app/win32/gdi.h"
#include "app/win32/scene_painter.h"
#include "app/win32/wide_text.h"
#include "files/windows/system_text.h"
#include "picture/picture_layout.h"

namespace vantrel {

namespace {

constexpr wchar_t kClassName[] = L"VantrelPreview";
// Between the pane's frame and the hint or the note, in pixels at 100 %.
constexpr int kTextMargin = 12;
// How much of the window's colour a note lays over the picture, of 255: enough that the note
// reads clearly over the picture's lines, which still show through.
constexpr BYTE kNoteVeilOpacity = 200;
// What one step of the scroll bar's arrows, or of the mouse wheel per line it turns, scrolls, in
// pixels at 100 %.
constexpr int kScrollStep = 20;

int widthOf(const RECT& area) {
  return area.right - area.left;
}

int heightOf(const RECT& area) {
  return area.bottom - area.top;
}

// Scroll bar values, of which `mask` says which are set or asked for.
SCROLLINFO scrollInfo(UINT mask) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = mask;
  return info;
}

}  // namespace

void PreviewPane::registerClass() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  // No background brush: the pane paints every pixel itself, and an erase first would flicker.
  ::RegisterClassExW(&windowClass);
}

void PreviewPane::unregisterClass() {
  ::UnregisterClassW(kClassName, ::GetModuleHandleW(nullptr));
}

PreviewPane::PreviewPane(HWND dialog, const RECT& place) {
  // WM_NCCREATE, sent from within the call, sets window_.
  if (::CreateWindowExW(0, kClassName, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, place.left,
                        place.top, widthOf(place), heightOf(place), dialog, nullptr,
                        ::GetModuleHandleW(nullptr), this) == nullptr) {
    throw std::runtime_error("cannot create the preview: " + lastWindowsFailure().reason);
  }
  fitScrollBar();
  ::SendMessageW(window_, WM_SETFONT, static_cast<WPARAM>(::SendMessageW(dialog, WM_GETFONT, 0, 0)),
                 FALSE);
}

PreviewPane::~PreviewPane() {
  if (window_ != nullptr) {
    ::DestroyWindow(window_);
  }
}

LRESULT CALLBACK PreviewPane::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* pane =
        static_cast<PreviewPane*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pane));
    pane->window_ = window;
  }
  auto* pane = reinterpret_cast<PreviewPane*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  return pane == nullptr ? ::DefWindowProcW(window, message, wParam, lParam)
                         : pane->onMessage(message, wParam, lParam);
}

LRESULT PreviewPane::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      onPaint();
      return 0;
    // Painting covers the whole pane.
    case WM_ERASEBKGND:
      return TRUE;
    case WM_SIZE:
      fitScrollBar();
      return 0;
    case WM_VSCROLL:
      scrollTo(positionAfter(LOWORD(wParam)));
      return 0;
    case WM_MOUSEWHEEL:
      scrollTo(::GetScrollPos(window_, SB_VERT) -
               ::MulDiv(GET_WHEEL_DELTA_WPARAM(wParam), wheelNotch(), WHEEL_DELTA));
      return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam) != 0) {
        ::InvalidateRect(window_, nullptr, FALSE);
      }
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_NCDESTROY: {
      const HWND window = window_;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      return ::DefWindowProcW(window, message, wParam, lParam);
    }
    default:
      return ::DefWindowProcW(window_, message, wParam, lParam);
  }
}

// Another recording starts at its first sensor; the same one processed again stays where the
// user scrolled to.
void PreviewPane::show(std::shared_ptr<const TrajectoryPicture> picture) {
  const bool another = !picture_ || !picture || picture_->title() != picture->title();
  picture_ = std::move(picture);
  fitScrollBar();
  if (another) {
    scrollTo(0);
  }
  ::InvalidateRect(window_, nullptr, FALSE);
}

RECT PreviewPane::area() const {
  RECT inside{};
  ::GetClientRect(window_, &inside);
  return inside;
}

double PreviewPane::scale() const {
  return static_cast<double>(::GetDpiForWindow(window_)) / USER_DEFAULT_SCREEN_DPI;
}

int PreviewPane::atDpi(int pixels) const {
  return ::MulDiv(pixels, static_cast<int>(::GetDpiForWindow(window_)), USER_DEFAULT_SCREEN_DPI);
}

// The pane has no border: its whole width is its client area's and the scroll bar's, when shown.
PictureLayout PreviewPane::pictureLayout() const {
  RECT whole{};
  ::GetWindowRect(window_, &whole);
  const int scrollBar = ::GetSystemMetricsForDpi(SM_CXVSCROLL, ::GetDpiForWindow(window_));
  return scrollingLayout(*picture_, widthOf(whole), heightOf(area()), scrollBar, scale());
}

// Setting the range shows or hides the bar, which resizes the client area and comes back here
// through WM_SIZE: the layout is measured on the whole width, so that it settles at once.
void PreviewPane::fitScrollBar() {
  const int height = heightOf(area());
  int below = 0;
  if (picture_) {
    const PictureLayout drawn = pictureLayout();
    below = static_cast<int>(pictureHeight(*picture_, drawn)) - height;
  }
  // A page no shorter than the range hides the bar.
  SCROLLINFO info = scrollInfo(SIF_RANGE | SIF_PAGE);
  info.nMax = height + std::max(below, 0) - 1;
  info.nPage = static_cast<UINT>(std::max(height, 0));
  ::SetScrollInfo(window_, SB_VERT, &info, TRUE);
}

// As many steps as the user's setting has lines, or a page.
int PreviewPane::wheelNotch() const {
  UINT lines = 0;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  return lines == WHEEL_PAGESCROLL ? heightOf(area())
                                   : static_cast<int>(lines) * atDpi(kScrollStep);
}

int PreviewPane::positionAfter(WORD request) const {
  SCROLLINFO info = scrollInfo(SIF_ALL);
  ::GetScrollInfo(window_, SB_VERT, &info);
  const int step = atDpi(kScrollStep);
  const int page = static_cast<int>(info.nPage);
  switch (request) {
    case SB_LINEUP:
      return info.nPos - step;
    case SB_LINEDOWN:
      return info.nPos + step;
    case SB_PAGEUP:
      return info.nPos - page;
    case SB_PAGEDOWN:
      return info.nPos + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      return info.nTrackPos;
    case SB_TOP:
      return info.nMin;
    case SB_BOTTOM:
      return info.nMax;
    default:
      return info.nPos;
  }
}

// The system keeps the position within the range.
void PreviewPane::scrollTo(int position) {
  SCROLLINFO info = scrollInfo(SIF_POS);
  info.nPos = position;
  ::SetScrollInfo(window_, SB_VERT, &info, TRUE);
  ::InvalidateRect(window_, nullptr, FALSE);
}

HGDIOBJ PreviewPane::font() const {
  return font_ != nullptr ? font_ : ::GetStockObject(DEFAULT_GUI_FONT);
}

void PreviewPane::setNote(std::wstring note) {
  note_ = std::move(note);
  ::InvalidateRect(window_, nullptr, FALSE);
}

PictureLayout PreviewPane::layout() const {
  RECT whole{};
  ::GetWindowRect(window_, &whole);
  return previewLayout(widthOf(whole), heightOf(area()), scale());
}

// Drawn off screen and shown at once, so that the picture never flickers as it is built up.
// Without the memory for that, it is drawn on screen.
void PreviewPane::onPaint() {
  PAINTSTRUCT painting;
  const HDC screen = ::BeginPaint(window_, &painting);
  const RECT inside = area();
  const MemoryDc buffer(::CreateCompatibleDC(screen));
  const GdiObject<HBITMAP> bitmap(
      ::CreateCompatibleBitmap(screen, widthOf(inside), heightOf(inside)));
  if (buffer && bitmap) {
    const Selection selected(buffer.get(), bitmap.get());
    paint(buffer.get(), inside);
    ::BitBlt(screen, 0, 0, widthOf(inside), heightOf(inside), buffer.get(), 0, 0, SRCCOPY);
  } else {
    paint(screen, inside);
  }
  ::EndPaint(window_, &painting);
}

// The picture is drawn from its top with the part above the pane scrolled out of sight.
void PreviewPane::paint(HDC dc, const RECT& inside) const {
  if (picture_) {
    LOGFONTW face{};
    ::GetObjectW(font(), sizeof face, &face);
    POINT origin{};
    ::SetViewportOrgEx(dc, 0, -::GetScrollPos(window_, SB_VERT), &origin);
    paintScene(dc, drawPicture(*picture_, pictureLayout()), face);
    ::SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  } else {
    paintBlank(dc, inside);
  }
  if (!note_.empty()) {
    paintNote(dc, inside);
  } else if (!picture_) {
    paintCentred(dc, inside, wide(kPreviewHint), ::GetSysColor(COLOR_GRAYTEXT));
  }
}

// A frame in the dialog's colours, where the hint goes.
void PreviewPane::paintBlank(HDC dc, const RECT& inside) const {
  ::FillRect(dc, &inside, ::GetSysColorBrush(COLOR_3DFACE));
  ::FrameRect(dc, &inside, ::GetSysColorBrush(COLOR_3DSHADOW));
}

// A veil of the window's colour, one pixel stretched over the pane, then the note in the
// window's text colour, which reads on that colour in any theme.
void PreviewPane::paintNote(HDC dc, const RECT& inside) const {
  const MemoryDc veil(::CreateCompatibleDC(dc));
  const GdiObject<HBITMAP> pixel(::CreateCompatibleBitmap(dc, 1, 1));
  if (veil && pixel) {
    const Selection selected(veil.get(), pixel.get());
    const RECT one{0, 0, 1, 1};
    ::FillRect(veil.get(), &one, ::GetSysColorBrush(COLOR_WINDOW));
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, kNoteVeilOpacity, 0};
    ::GdiAlphaBlend(dc, inside.left, inside.top, widthOf(inside), heightOf(inside), veil.get(), 0,
                    0, 1, 1, blend);
  }
  paintCentred(dc, inside, note_, ::GetSysColor(COLOR_WINDOWTEXT));
}

// In the dialog's font, made for the dialog's DPI, as the margins are.
void PreviewPane::paintCentred(HDC dc, const RECT& inside, const std::wstring& text,
                               COLORREF colour) const {
  const Selection selected(dc, font());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  const int margin = atDpi(kTextMargin);
  RECT room{inside.left + margin, inside.top + margin, inside.right - margin,
            inside.bottom - margin};
  // The system centres a single line only: the wrapped lines are measured, then placed.
  constexpr UINT kFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
  RECT lines = room;
  ::DrawTextW(dc, text.c_str(), -1, &lines, kFormat | DT_CALCRECT);
  room.top += (heightOf(room) - heightOf(lines)) / 2;
  ::DrawTextW(dc, text.c_str(), -1, &room, kFormat);
}

}  // namespace vantrel
