// The Qt preview: a picture of more sensors than fit scrolls, with the wheel and a scroll bar,
// and is drawn scrolled exactly as the scene is laid out.
#include "app/qt/preview_widget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <memory>

#include "picture/picture_layout.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

// The size the window gives the preview at first.
constexpr int kWidth = 375, kHeight = 319;
// A notch of the wheel, turned towards the user: down the picture.
constexpr int kNotchDown = -120;

std::shared_ptr<const TrajectoryPicture> pictureOf(std::uint32_t sensors,
                                                   std::string title = "rec.tmot") {
  return test::previewPicture(sensors, kWidth, kHeight, std::move(title));
}

void turnWheel(PreviewWidget& widget, int delta) {
  QWheelEvent wheel(QPointF(kWidth / 2.0, kHeight / 2.0), QPointF(kWidth / 2.0, kHeight / 2.0),
                    QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  QCoreApplication::sendEvent(&widget, &wheel);
}

// The scene as the widget should show it at its scroll position, left of the scroll bar.
QImage expectedImage(const PreviewWidget& widget, const Scene& scene) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(0, -widget.scrollBar().value());
  paintScene(painter, scene);
  return image;
}

bool sameLeftOf(const QImage& shown, const QImage& expected, int right) {
  const QRect part(0, 0, right, shown.height());
  return shown.copy(part).convertToFormat(QImage::Format_RGB32) ==
         expected.copy(part).convertToFormat(QImage::Format_RGB32);
}

TEST(PreviewWidget, SixteenSensorsScrollWithTheWheelAndTheBar) {
  PreviewWidget widget(nullptr);
  widget.resize(kWidth, kHeight);
  // Shown, as in the window: a hidden widget hears of its new size only once shown.
  widget.setVisible(true);
  const std::shared_ptr<const TrajectoryPicture> picture = pictureOf(16);
  widget.show(picture);
  QScrollBar& bar = widget.scrollBar();
  ASSERT_FALSE(bar.isHidden());
  const int extent = widget.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &widget);
  EXPECT_EQ(bar.geometry(), QRect(kWidth - extent, 0, extent, kHeight));
  const PictureLayout layout = scrollingLayout(*picture, kWidth, kHeight, extent);
  const Scene scene = drawPicture(*picture, layout);
  EXPECT_EQ(layout.width, kWidth - extent);
  // The whole picture can be scrolled into view, and no more.
  EXPECT_EQ(bar.minimum(), 0);
  EXPECT_EQ(bar.maximum() + kHeight, scene.height);
  EXPECT_EQ(bar.pageStep(), kHeight);

  EXPECT_TRUE(sameLeftOf(widget.grab().toImage(), expectedImage(widget, scene), kWidth - extent));
  turnWheel(widget, kNotchDown);
  EXPECT_GT(bar.value(), 0);
  EXPECT_TRUE(sameLeftOf(widget.grab().toImage(), expectedImage(widget, scene), kWidth - extent));
  bar.setValue(bar.maximum());
  EXPECT_TRUE(sameLeftOf(widget.grab().toImage(), expectedImage(widget, scene), kWidth - extent));
  turnWheel(widget, -kNotchDown);
  EXPECT_LT(bar.value(), bar.maximum());
  // The recording processed again stays where the user scrolled; another starts at its top.
  const int scrolled = bar.value();
  ASSERT_GT(scrolled, 0);
  widget.show(pictureOf(16));
  EXPECT_EQ(bar.value(), scrolled);
  widget.show(pictureOf(16, "other.tmot"));
  EXPECT_EQ(bar.value(), 0);

  // Grown tall enough for every panel, the preview needs no bar and shows the picture's top.
  widget.resize(kWidth, static_cast<int>(scene.height) * 2);
  EXPECT_TRUE(bar.isHidden());
  EXPECT_EQ(bar.value(), 0);
  turnWheel(widget, kNotchDown);
  EXPECT_EQ(bar.value(), 0);
  // Shrunk again, it scrolls again; with no picture, never.
  widget.resize(kWidth, kHeight);
  EXPECT_FALSE(bar.isHidden());
  widget.show(nullptr);
  EXPECT_TRUE(bar.isHidden());
}

TEST(PreviewWidget, APictureThatFitsFillsTheWidgetWithoutABar) {
  PreviewWidget widget(nullptr);
  widget.resize(kWidth, kHeight);
  // Shown, as in the window: a hidden widget hears of its new size only once shown.
  widget.setVisible(true);
  const std::shared_ptr<const TrajectoryPicture> picture = pictureOf(2);
  widget.show(picture);
  EXPECT_TRUE(widget.scrollBar().isHidden());
  const Scene scene = drawPicture(*picture, previewLayout(kWidth, kHeight));
  EXPECT_EQ(scene.height, kHeight);
  turnWheel(widget, kNotchDown);
  EXPECT_EQ(widget.scrollBar().value(), 0);
  EXPECT_TRUE(sameLeftOf(widget.grab().toImage(), expectedImage(widget, scene), kWidth));
}

}  // namespace
}  // namespace vantrel
