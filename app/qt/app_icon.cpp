/*
 * Paints the icon from shapes on a 64 by 64 grid scaled to the size asked for, once for each size
 * in kIconSizes, and gathers the pixmaps in one icon. Later shapes cover earlier ones: background,
 * axes, trail, then markers.
 */
#include "app/qt/app_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vantrel {

namespace {

constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// A sensor's trail through the air: three markers on a curve, over an axis triad.
void paintIcon(QPainter& painter, qreal size) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 64.0, size / 64.0);

  QLinearGradient background(0, 0, 0, 64);
  background.setColorAt(0, QColor(0x2b, 0x5d, 0x8c));
  background.setColorAt(1, QColor(0x14, 0x30, 0x4d));
  painter.setPen(Qt::NoPen);
  painter.setBrush(background);
  painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

  const QPointF origin(14, 50);
  const QColor axisColours[] = {QColor(0xe8, 0x5c, 0x4a), QColor(0x6c, 0xc2, 0x4a),
                                QColor(0x5a, 0xa9, 0xf0)};
  const QPointF axisTips[] = {QPointF(30, 50), QPointF(14, 34), QPointF(24, 42)};
  for (int axis = 0; axis < 3; ++axis) {
    painter.setPen(QPen(axisColours[axis], 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(origin, axisTips[axis]);
  }

  QPainterPath trail(QPointF(14, 50));
  trail.cubicTo(QPointF(16, 18), QPointF(50, 52), QPointF(52, 14));
  painter.setPen(QPen(QColor(255, 255, 255, 170), 3, Qt::DashLine, Qt::RoundCap));
  // The background's gradient brush is still set and would fill the curve's shape.
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(trail);

  painter.setPen(QPen(QColor(0x14, 0x30, 0x4d), 1.5));
  painter.setBrush(QColor(0xff, 0xd2, 0x4a));
  // Fractions of the trail's length; 1.0 puts the last marker on its end at (52, 14).
  for (qreal at : {0.3, 0.62, 1.0}) {
    painter.drawEllipse(trail.pointAtPercent(at), 5.5, 5.5);
  }
}

}  // namespace

QPixmap applicationIconPixmap(int size) {
  QPixmap pixmap(size, size);
  // A new pixmap's contents are undefined, and the corners outside the rounded square stay
  // unpainted.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paintIcon(painter, size);
  return pixmap;
}

QIcon applicationIcon() {
  QIcon icon;
  for (int size : kIconSizes) {
    icon.addPixmap(applicationIconPixmap(size));
  }
  return icon;
}

}  // namespace vantrel
