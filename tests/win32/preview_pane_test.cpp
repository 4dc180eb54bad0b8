// The Win32 preview pane and its painter: a picture of more sensors than fit scrolls, with the
// wheel and the pane's scroll bar, and is shown scrolled as the scene is laid out; dashed and
// dotted lines stay dashed and dotted at any width.
#include "app/win32/preview_pane.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "app/win32/gdi.h"
#include "app/win32/scene_painter.h"
#include "picture/picture_layout.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

// The size the window gives the preview at first, at 100 %.
constexpr int kWidth = 375, kHeight = 319;
constexpr int kBitsPerPixel = 32;
constexpr Colour kInk{0, 0, 255};

std::shared_ptr<const TrajectoryPicture> pictureOf(std::uint32_t sensors,
                                                   std::string title = "rec.tmot") {
  return test::previewPicture(sensors, kWidth, kHeight, std::move(title));
}

// A bitmap of 32-bit pixels, top row first, selected into a memory context.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = kBitsPerPixel;
    format.bmiHeader.biCompression = BI_RGB;
    bitmap_.reset(::CreateDIBSection(dc_.get(), &format, DIB_RGB_COLORS, &bits_, nullptr, 0));
    selected_ = std::make_unique<Selection>(dc_.get(), bitmap_.get());
  }

  HDC dc() const { return dc_.get(); }
  std::vector<RGBQUAD> pixels() const {
    ::GdiFlush();
    const auto* first = static_cast<const RGBQUAD*>(bits_);
    return {first, first + static_cast<std::ptrdiff_t>(width_) * height_};
  }

 private:
  int width_, height_;
  MemoryDc dc_{::CreateCompatibleDC(nullptr)};
  GdiObject<HBITMAP> bitmap_;
  void* bits_ = nullptr;
  std::unique_ptr<Selection> selected_;
};

LOGFONTW guiFace() {
  LOGFONTW face{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
  return face;
}

// The pane's client area as the screen shows it once it has painted what it owes.
std::vector<RGBQUAD> shownPixels(HWND pane, const RECT& inside) {
  ::UpdateWindow(pane);
  Canvas copy(inside.right, inside.bottom);
  const HDC screen = ::GetDC(pane);
  ::BitBlt(copy.dc(), 0, 0, inside.right, inside.bottom, screen, 0, 0, SRCCOPY);
  ::ReleaseDC(pane, screen);
  return copy.pixels();
}

bool samePixels(const std::vector<RGBQUAD>& a, const std::vector<RGBQUAD>& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const RGBQUAD& p, const RGBQUAD& q) {
           return p.rgbRed == q.rgbRed && p.rgbGreen == q.rgbGreen && p.rgbBlue == q.rgbBlue;
         });
}

class PreviewPaneTest : public ::testing::Test {
 protected:
  PreviewPaneTest() {
    PreviewPane::registerClass();
    dialog_ = ::CreateWindowExW(0, L"Static", L"preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                kWidth * 2, kHeight * 2, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    pane_ = std::make_unique<PreviewPane>(dialog_, RECT{0, 0, kWidth, kHeight});
  }
  ~PreviewPaneTest() override {
    pane_.reset();
    ::DestroyWindow(dialog_);
    PreviewPane::unregisterClass();
  }

  HWND pane() const { return pane_->handle(); }
  bool scrolls() const { return (::GetWindowLongW(pane(), GWL_STYLE) & WS_VSCROLL) != 0; }
  int position() const { return ::GetScrollPos(pane(), SB_VERT); }
  RECT inside() const {
    RECT area{};
    ::GetClientRect(pane(), &area);
    return area;
  }
  void scroll(WORD request) const { ::SendMessageW(pane(), WM_VSCROLL, request, 0); }
  void turnWheel(int delta) const {
    ::SendMessageW(pane(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(kWidth / 2, 1));
  }
  // The scene painted as the pane should show it at its scroll position.
  std::vector<RGBQUAD> expectedPixels(const Scene& scene) const {
    const RECT area = inside();
    Canvas canvas(area.right, area.bottom);
    ::SetViewportOrgEx(canvas.dc(), 0, -position(), nullptr);
    paintScene(canvas.dc(), scene, guiFace());
    return canvas.pixels();
  }

  std::unique_ptr<PreviewPane> pane_;
  HWND dialog_ = nullptr;
};

TEST_F(PreviewPaneTest, SixteenSensorsScrollWithTheWheelAndTheBar) {
  const std::shared_ptr<const TrajectoryPicture> picture = pictureOf(16);
  pane_->show(picture);
  ASSERT_TRUE(scrolls());
  const int bar = ::GetSystemMetricsForDpi(SM_CXVSCROLL, ::GetDpiForWindow(pane()));
  EXPECT_EQ(inside().right, kWidth - bar);
  const PictureLayout layout = scrollingLayout(*picture, kWidth, kHeight, bar);
  const Scene scene = drawPicture(*picture, layout);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(::GetScrollInfo(pane(), SB_VERT, &info));
  // The whole picture can be scrolled into view, and no more.
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax + 1, scene.height);
  EXPECT_EQ(info.nPage, static_cast<UINT>(kHeight));
  const int bottom = info.nMax + 1 - kHeight;

  EXPECT_TRUE(samePixels(shownPixels(pane(), inside()), expectedPixels(scene)));
  turnWheel(-WHEEL_DELTA);
  EXPECT_GT(position(), 0);
  EXPECT_TRUE(samePixels(shownPixels(pane(), inside()), expectedPixels(scene)));
  scroll(SB_BOTTOM);
  EXPECT_EQ(position(), bottom);
  EXPECT_TRUE(samePixels(shownPixels(pane(), inside()), expectedPixels(scene)));
  scroll(SB_LINEUP);
  EXPECT_LT(position(), bottom);
  scroll(SB_PAGEDOWN);
  EXPECT_EQ(position(), bottom);
  // The recording processed again stays where the user scrolled; another starts at its top.
  pane_->show(pictureOf(16));
  EXPECT_EQ(position(), bottom);
  pane_->show(pictureOf(16, "other.tmot"));
  EXPECT_EQ(position(), 0);
  scroll(SB_BOTTOM);
  scroll(SB_TOP);
  EXPECT_EQ(position(), 0);

  // Grown tall enough for every panel, the pane needs no bar; shrunk again, it scrolls again.
  scroll(SB_BOTTOM);
  ::MoveWindow(pane(), 0, 0, kWidth, static_cast<int>(scene.height) * 2, TRUE);
  EXPECT_FALSE(scrolls());
  EXPECT_EQ(position(), 0);
  EXPECT_EQ(inside().right, kWidth);
  ::MoveWindow(pane(), 0, 0, kWidth, kHeight, TRUE);
  EXPECT_TRUE(scrolls());
  pane_->show(nullptr);
  EXPECT_FALSE(scrolls());
}

TEST_F(PreviewPaneTest, APictureThatFitsFillsThePaneWithoutABar) {
  const std::shared_ptr<const TrajectoryPicture> picture = pictureOf(2);
  pane_->show(picture);
  EXPECT_FALSE(scrolls());
  turnWheel(-WHEEL_DELTA);
  EXPECT_EQ(position(), 0);
  const Scene scene = drawPicture(*picture, previewLayout(kWidth, kHeight));
  EXPECT_EQ(scene.height, kHeight);
  EXPECT_TRUE(samePixels(shownPixels(pane(), inside()), expectedPixels(scene)));
}

// The lengths of the runs of ink along a row, and of the gaps between them.
struct Runs {
  std::vector<int> ink, gaps;
};

Runs runsAlong(const std::vector<RGBQUAD>& pixels, int width, int row) {
  Runs runs;
  bool inking = false;
  int length = 0;
  for (int x = 0; x < width; ++x) {
    const RGBQUAD& pixel = pixels[static_cast<std::size_t>(row * width + x)];
    const bool ink = pixel.rgbBlue > 128 && pixel.rgbRed < 128;
    if (x > 0 && ink != inking) {
      (inking ? runs.ink : runs.gaps).push_back(length);
      length = 0;
    }
    inking = ink;
    ++length;
  }
  return runs;
}

// Each dash and gap is as long as the pattern says in the scene's thinnest lines, whatever the
// pen's width: the system's own dashes, for one-pixel pens alone, would draw a wider line solid.
TEST(ScenePainter, DashesAndDotsStayAtAnyWidth) {
  constexpr int kCanvas = 200, kRow = 20, kFrom = 20, kTo = 180;
  const struct {
    Dash dash;
    double width, thinnest;
    int ink, gap;
  } cases[] = {{Dash::Dashed, 1, 1, 6, 3},  {Dash::Dashed, 2, 1, 6, 3}, {Dash::Dashed, 2, 2, 12, 6},
               {Dash::Dashed, 3, 3, 18, 9}, {Dash::Dotted, 1, 1, 2, 2}, {Dash::Dotted, 2, 1, 2, 2},
               {Dash::Dotted, 4, 2, 4, 4}};
  for (const auto& pen : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(pen.dash)) + " " + std::to_string(pen.width) +
                 " " + std::to_string(pen.thinnest));
    Canvas canvas(kCanvas, kCanvas);
    Scene scene{kCanvas, kCanvas, {}, pen.thinnest};
    scene.shapes.emplace_back(RectShape{0, 0, kCanvas, kCanvas, palette::kBackground, {}});
    scene.shapes.emplace_back(LineShape{{kFrom, kRow}, {kTo, kRow}, {kInk, pen.width, pen.dash}});
    paintScene(canvas.dc(), scene, guiFace());
    const std::vector<RGBQUAD> pixels = canvas.pixels();
    // Every row the pen covers is dashed alike.
    for (int row = kRow - static_cast<int>(pen.width) / 2;
         row < kRow - static_cast<int>(pen.width) / 2 + static_cast<int>(pen.width); ++row) {
      const Runs runs = runsAlong(pixels, kCanvas, row);
      ASSERT_GE(runs.ink.size(), 5u) << row;
      // The first and last runs may be cut short by the line's ends; the background before the
      // line is the first gap.
      for (std::size_t i = 0; i + 1 < runs.ink.size(); ++i) {
        EXPECT_NEAR(runs.ink[i], pen.ink, 1) << row << " " << i;
      }
      for (std::size_t i = 1; i + 1 < runs.gaps.size(); ++i) {
        EXPECT_NEAR(runs.gaps[i], pen.gap, 1) << row << " " << i;
      }
    }
  }
}

}  // namespace
}  // namespace vantrel
