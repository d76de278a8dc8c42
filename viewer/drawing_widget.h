// A drawing of the viewer on screen: the scene fitted to the widget with a
// margin, y up, on white.
#pragma once

#include <QPointF>
#include <QWidget>

#include "viewer/drawing_scene.h"

class QPainter;

namespace ek::viewer {

// Where the scene's point lands in a target of the size given, and the
// drawing units per pixel the other way round.
class SceneFit {
 public:
  SceneFit(const DrawingScene& scene, QSizeF target);
  QPointF Map(double x, double y) const;
  double Scale() const { return scale_; }

 private:
  double scale_ = 1.0;
  double cx_ = 0.0, cy_ = 0.0, mx_ = 0.0, my_ = 0.0;
};

// Paints the scene's items in order.
void PaintScene(QPainter& painter, const DrawingScene& scene, const SceneFit& fit);

class DrawingWidget : public QWidget {
 public:
  explicit DrawingWidget(DrawingScene scene, QWidget* parent = nullptr);

  const DrawingScene& Scene() const { return scene_; }
  // Where a point of the drawing is in the widget as it is now.
  QPointF ToWidget(double x, double y) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DrawingScene scene_;
};

}  // namespace ek::viewer
