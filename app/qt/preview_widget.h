// The preview beside the dialog's controls: the picture of the recording's analysis, drawn to
// fit the widget whenever it is painted.
#pragma once

#include <QWidget>
#include <memory>

#include "picture/picture_layout.h"
#include "picture/scene.h"
#include "picture/trajectory_picture.h"

class QPainter;

namespace vantrel {

// Draws a scene's shapes with a painter, at the scene's own pixels.
void paintScene(QPainter& painter, const Scene& scene);

class PreviewWidget : public QWidget {
 public:
  explicit PreviewWidget(QWidget* parent);

  void show(std::shared_ptr<const TrajectoryPicture> picture);
  const TrajectoryPicture* picture() const { return picture_.get(); }
  // The layout of a picture at the widget's size.
  PictureLayout layout() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<const TrajectoryPicture> picture_;
};

}  // namespace vantrel
