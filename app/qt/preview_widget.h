// The preview beside the dialog's controls: the picture of the recording's analysis, drawn to
// fit the widget whenever it is painted. A picture of more sensors than fit scrolls, with the
// mouse wheel and a scroll bar.
#pragma once

#include <QWidget>
#include <memory>

#include "picture/picture_layout.h"
#include "picture/scene.h"
#include "picture/trajectory_picture.h"

class QPainter;
class QScrollBar;

namespace vantrel {

// Draws a scene's shapes with a painter, at the scene's own pixels.
void paintScene(QPainter& painter, const Scene& scene);

class PreviewWidget : public QWidget {
 public:
  explicit PreviewWidget(QWidget* parent);

  void show(std::shared_ptr<const TrajectoryPicture> picture);
  const TrajectoryPicture* picture() const { return picture_.get(); }
  // Dims the picture under a note across it; an empty note shows it as it is.
  void setNote(const QString& note);
  const QString& note() const { return note_; }
  // The layout of a picture at the widget's size.
  PictureLayout layout() const;
  // Beside a picture taller than the widget, hidden otherwise; its value is how far the picture
  // is scrolled, in pixels.
  QScrollBar& scrollBar() const { return *scrollBar_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // The layout the picture is drawn in: beside the scroll bar when it is taller than the widget.
  PictureLayout pictureLayout() const;
  void fitScrollBar();
  void paintNote(QPainter& painter);

  std::shared_ptr<const TrajectoryPicture> picture_;
  QString note_;
  QScrollBar* scrollBar_;
};

}  // namespace vantrel
