#include "app/qt/preview_widget.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <type_traits>
#include <variant>

#include "app/dialog_template.h"
#include "picture/picture_layout.h"

namespace vantrel {

namespace {

// How much of the window's colour covers a picture under a note.
constexpr float kNoteVeil = 0.65f;
constexpr int kNoteMargin = 12;
// What one step of the scroll bar's arrows, or of the mouse wheel per line it turns, scrolls.
constexpr int kScrollStep = 20;

constexpr Qt::PenStyle kPenStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};

QColor qtColour(Colour colour) {
  return QColor(colour.red, colour.green, colour.blue);
}

QPen qtPen(const Pen& pen) {
  QPen qt(qtColour(pen.colour), pen.width, kPenStyles[static_cast<int>(pen.dash)]);
  qt.setCapStyle(Qt::FlatCap);
  return qt;
}

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void paintShape(QPainter& painter, const RectShape& rect) {
  const QRectF area(rect.x, rect.y, rect.width, rect.height);
  if (rect.fill) {
    painter.fillRect(area, qtColour(*rect.fill));
  }
  if (rect.outline) {
    painter.setPen(qtPen(*rect.outline));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
  }
}

void paintShape(QPainter& painter, const LineShape& line) {
  painter.setPen(qtPen(line.pen));
  painter.drawLine(QPointF(line.from.x, line.from.y), QPointF(line.to.x, line.to.y));
}

void paintShape(QPainter& painter, const PathShape& path) {
  painter.setPen(qtPen(path.pen));
  for (const std::vector<Point>& run : path.runs) {
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(run.size()));
    for (const Point& point : run) {
      points << QPointF(point.x, point.y);
    }
    // A run of one point is a stretch that holds one value: a dot.
    if (points.size() == 1) {
      painter.drawPoint(points.front());
    } else {
      painter.drawPolyline(points);
    }
  }
}

void paintShape(QPainter& painter, const TextShape& text) {
  QFont font = painter.font();
  font.setPixelSize(std::max(1, static_cast<int>(text.size)));
  painter.setFont(font);
  painter.setPen(qtColour(text.colour));
  const QString shown = fromUtf8(text.text);
  const qreal width = QFontMetricsF(font).horizontalAdvance(shown);
  const qreal shift[] = {0, width / 2, width};
  painter.drawText(QPointF(text.at.x - shift[static_cast<int>(text.anchor)], text.at.y), shown);
}

}  // namespace

void paintScene(QPainter& painter, const Scene& scene) {
  for (const Shape& shape : scene.shapes) {
    std::visit([&](const auto& s) { paintShape(painter, s); }, shape);
  }
}

PreviewWidget::PreviewWidget(QWidget* parent)
    : QWidget(parent), scrollBar_(new QScrollBar(Qt::Vertical, this)) {
  setAccessibleName(
      QString::fromUtf8(kPreviewName.data(), static_cast<qsizetype>(kPreviewName.size())));
  scrollBar_->setSingleStep(kScrollStep);
  scrollBar_->hide();
  QObject::connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { update(); });
}

void PreviewWidget::setNote(const QString& note) {
  note_ = note;
  update();
}

// Another recording starts at its first sensor; the same one processed again stays where the
// user scrolled to.
void PreviewWidget::show(std::shared_ptr<const TrajectoryPicture> picture) {
  const bool another = !picture_ || !picture || picture_->title() != picture->title();
  picture_ = std::move(picture);
  setAccessibleDescription(picture_ ? fromUtf8(picture_->title()) : QString());
  fitScrollBar();
  if (another) {
    scrollBar_->setValue(0);
  }
  update();
}

PictureLayout PreviewWidget::layout() const {
  return previewLayout(width(), height());
}

PictureLayout PreviewWidget::pictureLayout() const {
  return scrollingLayout(*picture_, width(), height(),
                         style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

// The bar spans the widget's right edge and scrolls the part of the picture below the widget;
// a bar that is not needed goes, and the picture is back at its top.
void PreviewWidget::fitScrollBar() {
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  scrollBar_->setGeometry(width() - extent, 0, extent, height());
  const PictureLayout drawn = picture_ ? pictureLayout() : layout();
  const bool scrolls = drawn.width < width();
  const int below = scrolls ? static_cast<int>(pictureHeight(*picture_, drawn)) - height() : 0;
  scrollBar_->setRange(0, std::max(0, below));
  scrollBar_->setPageStep(height());
  scrollBar_->setVisible(scrolls);
}

void PreviewWidget::resizeEvent(QResizeEvent*) {
  fitScrollBar();
}

// Anywhere over the picture the wheel scrolls it, as it does over the bar; a bar with nothing to
// scroll leaves the event to the window.
void PreviewWidget::wheelEvent(QWheelEvent* event) {
  QCoreApplication::sendEvent(scrollBar_, event);
}

void PreviewWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!picture_) {
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(
        rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap,
        QString::fromUtf8(kPreviewHint.data(), static_cast<qsizetype>(kPreviewHint.size())));
    return;
  }
  painter.save();
  painter.translate(0, -scrollBar_->value());
  paintScene(painter, drawPicture(*picture_, pictureLayout()));
  painter.restore();
  if (!note_.isEmpty()) {
    paintNote(painter);
  }
}

void PreviewWidget::paintNote(QPainter& painter) {
  QColor veil = palette().color(QPalette::Window);
  veil.setAlphaF(kNoteVeil);
  painter.fillRect(rect(), veil);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect().adjusted(kNoteMargin, kNoteMargin, -kNoteMargin, -kNoteMargin),
                   Qt::AlignCenter | Qt::TextWordWrap, note_);
}

}  // namespace vantrel
