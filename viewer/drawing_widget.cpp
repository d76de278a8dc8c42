/*
 * Paints a scene with Qt, centred in its target and scaled to fit inside a margin. SceneFit
 * derives one scale and two centres from the scene's bounds and the target's size, and its Map
 * turns drawing points with y up into pixels with y down. PaintScene draws the items in list
 * order, so later ones cover earlier ones. The widget owns its scene and makes a fresh SceneFit
 * for each paint and each ToWidget call, so a resize leaves nothing stale.
 */
#include "viewer/drawing_widget.h"

#include <QBrush>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/cp1252.h"

namespace ek::viewer {
namespace {

constexpr double kMargin = 16.0;

QColor ColourOf(const Rgb& c) { return QColor(c.r, c.g, c.b); }

QPolygonF Polygon(const SceneItem& item, const SceneFit& fit) {
  QPolygonF polygon;
  for (const ScenePoint& p : item.points) polygon << fit.Map(p.x, p.y);
  return polygon;
}

QFont FontFor(const SceneItem& item, double pixels) {
  QFont font(QString::fromStdString(platform::Cp1252ToUtf8(item.font)));
  const bool mono = item.font.find("Courier") != std::string::npos;
  // The hint guides Qt's choice of a substitute when the named family is not installed.
  font.setStyleHint(mono ? QFont::TypeWriter : QFont::Serif);
  // Qt accepts only pixel sizes above zero, hence the lower limit of 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  return font;
}

void PaintText(QPainter& painter, const SceneItem& item, const SceneFit& fit) {
  const double pixels = item.height * fit.Scale();
  // Text below one pixel high could not be read and is skipped.
  if (pixels < 1.0 || item.text.empty()) return;
  const QFont font = FontFor(item, pixels);
  const QFontMetricsF metrics(font);
  const QString text = QString::fromStdString(platform::Cp1252ToUtf8(item.text));
  const double width = metrics.horizontalAdvance(text);
  const double x = -0.5 * width * item.anchorColumn;
  // drawText places the baseline, so each row converts from it. With ascent 8 and descent 2 the
  // baseline is at -2 for bottom, 3 for middle and 8 for top, y running down.
  double baseline = -metrics.descent();  // bottom
  if (item.anchorRow == 1) baseline = 0.5 * (metrics.ascent() - metrics.descent());
  if (item.anchorRow == 2) baseline = metrics.ascent();
  // The shift and rotation are undone by restore; otherwise they would carry over to the items
  // painted next.
  painter.save();
  painter.translate(fit.Map(item.at.x, item.at.y));
  painter.rotate(-item.angle * 180.0 / std::numbers::pi);  // counter-clockwise with y up
  painter.setFont(font);
  painter.setPen(ColourOf(item.colour));
  painter.drawText(QPointF(x, baseline), text);
  painter.restore();
}

void PaintMark(QPainter& painter, const SceneItem& item, const SceneFit& fit) {
  // At least three pixels across, so that a mark stays visible however small the scale.
  const double size = std::max(3.0, item.size * fit.Scale());
  const QPointF at = fit.Map(item.at.x, item.at.y);
  const QRectF box(at.x() - size / 2, at.y() - size / 2, size, size);
  const QColor colour = ColourOf(item.colour);
  switch (item.shape) {
    case MarkShape::kDisc:
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawEllipse(box);
      break;
    case MarkShape::kCircle:
      painter.setPen(QPen(colour, 1.5));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(box);
      break;
    case MarkShape::kSquare:
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawRect(box);
      break;
    case MarkShape::kCross:
      painter.setPen(QPen(colour, 1.5));
      painter.drawLine(QPointF(box.left(), at.y()), QPointF(box.right(), at.y()));
      painter.drawLine(QPointF(at.x(), box.top()), QPointF(at.x(), box.bottom()));
      break;
  }
}

}  // namespace

SceneFit::SceneFit(const DrawingScene& scene, QSizeF target) {
  // The lower limit of 1 keeps the scale positive when the target is smaller than its margins.
  const double w = std::max(1.0, target.width() - 2 * kMargin);
  const double h = std::max(1.0, target.height() - 2 * kMargin);
  const double dx = scene.xmax - scene.xmin;
  const double dy = scene.ymax - scene.ymin;
  // The smaller ratio fits both directions: a 10 by 10 scene in a free area of 400 by 300 gets
  // scale 30. A flat scene uses its one nonzero extent, which avoids a division by zero; a single
  // point leaves scale_ at its initial value.
  if (dx > 0 && dy > 0) {
    scale_ = std::min(w / dx, h / dy);
  } else if (dx > 0 || dy > 0) {
    scale_ = dx > 0 ? w / dx : h / dy;
  }
  mx_ = 0.5 * (scene.xmin + scene.xmax);
  my_ = 0.5 * (scene.ymin + scene.ymax);
  cx_ = 0.5 * target.width();
  cy_ = 0.5 * target.height();
}

QPointF SceneFit::Map(double x, double y) const { return {cx_ + (x - mx_) * scale_, cy_ - (y - my_) * scale_}; }

void PaintScene(QPainter& painter, const DrawingScene& scene, const SceneFit& fit) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  for (const SceneItem& item : scene.items) {
    const QColor colour = ColourOf(item.colour);
    switch (item.kind) {
      case ItemKind::kStroke: {
        // Line widths are a few ten-thousandths: one pixel and a little more.
        QPen pen(colour, std::max(1.0, 1.0 + item.width * 2000.0));
        // A cosmetic pen keeps its width in pixels under any painter transform. An item width of
        // 0.0005 gives 2 pixels.
        pen.setCosmetic(true);
        // Dash lengths are multiples of the pen width: 12 pixels on and 8 off for a pen of 2.
        if (item.dashed) pen.setDashPattern({6.0, 4.0});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QPolygonF polygon = Polygon(item, fit);
        if (item.closed) {
          painter.drawPolygon(polygon);
        } else {
          painter.drawPolyline(polygon);
        }
        break;
      }
      case ItemKind::kFill: {
        if (item.hatched) {
          painter.setPen(Qt::NoPen);
          painter.setBrush(QBrush(colour, Qt::BDiagPattern));
        } else {
          // The outline in the fill's colour closes the seams between faces.
          QPen pen(colour, 1.0);
          pen.setCosmetic(true);
          painter.setPen(pen);
          painter.setBrush(colour);
        }
        // drawPolygon joins the last point to the first itself, so a fill does not need its closed
        // flag.
        painter.drawPolygon(Polygon(item, fit));
        break;
      }
      case ItemKind::kMark: PaintMark(painter, item, fit); break;
      case ItemKind::kText: PaintText(painter, item, fit); break;
    }
  }
}

DrawingWidget::DrawingWidget(DrawingScene scene, QWidget* parent) : QWidget(parent), scene_(std::move(scene)) {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
}

// Uses the same fit as paintEvent, so the result matches where the point is painted at the current
// size.
QPointF DrawingWidget::ToWidget(double x, double y) const { return SceneFit(scene_, size()).Map(x, y); }

void DrawingWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  // An empty scene has no real bounds to fit, so only the white background is shown.
  if (scene_.empty) return;
  PaintScene(painter, scene_, SceneFit(scene_, size()));
}

}  // namespace ek::viewer
