#include "output/domain3d_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/domain3d.h"
#include "run/run_driver.h"
#include "store/scoped_block.h"
#include "engine/surface.h"
#include "engine/verification.h"
#include "output/drawing_state.h"
#include "output/drawing_text.h"
#include "output/label_places.h"
#include "output/vex_entities.h"
#include "output/vex_styles.h"
#include "output/vex_writer.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/document_settings.h"
#include "store/ucstring.h"

namespace ek {
namespace {

constexpr double kScale = 0.001;
// The orientation values of every point and text, those of the header's view.
constexpr double kView[3] = {1.2, 0.0, 2.35};

// A surface block of triangles only, every count and vertex number within it.
bool IsTriangleSurface(const void* block, int64_t bytes) {
  if (block == nullptr || bytes < 8) return false;
  const auto* base = static_cast<const std::byte*>(block);
  int32_t v = 0, f = 0;
  std::memcpy(&v, base, 4);
  std::memcpy(&f, base + 4, 4);
  if (v < 1 || f < 1 || DomainSurfaceView::BlockBytes(v, f) > bytes) return false;
  const std::byte* sizes = base + 8 + 24 * int64_t{v};
  for (int32_t k = 0; k < f; ++k) {
    int32_t m = 0;
    std::memcpy(&m, sizes + 4 * int64_t{k}, 4);
    if (m != 3) return false;
  }
  const std::byte* numbers = sizes + 4 * int64_t{f};
  for (int64_t k = 0; k < 3 * int64_t{f}; ++k) {
    int32_t n = 0;
    std::memcpy(&n, numbers + 4 * k, 4);
    if (n < 1 || n > v) return false;
  }
  return true;
}

void Point3D(const double p[3]) {
  const double sr[6] = {p[0], p[1], p[2], kView[0], kView[1], kView[2]};
  WriteVexPoint3D(sr);
}

void Text3D(const double p[3], const char16_t* text, int32_t length) {
  const double sr[6] = {p[0], p[1], p[2], kView[0], kView[1], kView[2]};
  WriteVexText3D(sr, text, length);
}

void Line3D(const double a[3], const double b[3]) { WriteVexLine3D(a, b); }

// The picture: the viewer looks at the drawing along (1, 1, 1), the
// direction of the header's view, with z up the picture, so a point (x, y, z)
// is seen at ((y - x) / sqrt 2, (2z - x - y) / sqrt 6). A step up the
// picture is a step along (-1, -1, 2) / sqrt 6 in the drawing.
constexpr double kUpThePicture[3] = {-0.40824829046386301, -0.40824829046386301, 0.81649658092772603};

void Seen(const double p[3], double& u, double& v) {
  u = (p[1] - p[0]) / std::sqrt(2.0);
  v = (2.0 * p[2] - p[0] - p[1]) / std::sqrt(6.0);
}

// The box of a text of the characters in the picture, written at p with the
// anchor code 1 (its lower left corner at p) or 5 (its centre at p).
TextArea TextBoxAt(const double p[3], int32_t characters, int32_t anchor) {
  const double height = kTextStyleHeight[0] * CurrentDrawingState().sizeFactor;
  const double width = TextWidth(characters, height);
  double u = 0.0, v = 0.0;
  Seen(p, u, v);
  if (anchor == 5) {
    u -= 0.5 * width;
    v -= 0.5 * height;
  }
  return {u, u + width, v, v + height};
}

// The point at distance t along the unit direction, scaled.
void Along(const double direction[3], double t, double out[3]) {
  for (int32_t i = 0; i < 3; ++i) out[i] = direction[i] * t * kScale;
}

// The axes; the boxes of their labels are added to `texts`.
void DrawAxes(const DomainSurfaceView& surface, const double upper[3], double length, std::vector<TextArea>& texts) {
  DrawingState& d = CurrentDrawingState();
  d.colour = 5;
  d.lineType = 1;
  d.textStyle = 1;
  d.textAnchor = 5;
  struct Axis {
    double direction[3];
    int32_t extent;  // 0 x, 1 y, 2 z
    const char16_t* label;
  };
  const Axis axes[3] = {{{0, 0, 1}, 2, u"+Nz"}, {{1, 0, 0}, 0, u"+Mx"}, {{0, 1, 0}, 1, u"+My"}};
  for (const Axis& axis : axes) {
    const double line[6] = {0, 0, 0, axis.direction[0], axis.direction[1], axis.direction[2]};
    double p1[3], p2[3], t1 = 0.0, t2 = 0.0;
    if (IntersectLineSurface(surface, line, p1, p2, t1, t2) != 2) continue;
    const double m = upper[axis.extent];
    double a[3], b[3], c[3], label[3];
    Along(axis.direction, t1, a);
    Along(axis.direction, t2, b);
    Along(axis.direction, m + 0.1 * length, c);
    Along(axis.direction, m + 0.15 * length, label);
    d.colour = 5;
    Line3D(a, b);
    d.colour = 12;
    Line3D(b, c);
    Text3D(label, axis.label, 3);
    texts.push_back(TextBoxAt(label, 3, d.textAnchor));
  }
}

// The actions with their numbers, the legend and the worst action's
// projection lines. An action's number stands at its point, but where it
// would cover a text written before it (the axes' labels, the legend, the
// number of another action whose point is seen near its own) it moves up the
// picture until it is clear.
void DrawActions(double factor, double zmin, double length, LabelPlaces& places) {
  const int32_t method = DocSettings().calcMethod;
  if (method != kMethodMta && method != kMethodSlu) return;
  int32_t held = 0;
  const auto* actions =
      BoxPacketRows<const DomainActionRow>(method == kMethodMta ? kPkDomainActionsMta : kPkDomainActionsSlu, held);
  const int32_t count = std::min(held, kMaxDomainActions);
  if (count == 0) return;
  ScopedBlock block(8 * int64_t{kMaxDomainActions});
  double* coefficients = block.As<double>();
  std::fill(coefficients, coefficients + kMaxDomainActions, kVectorCoefficientCap);
  int32_t computed = 0;
  ComputeVectorCoefficients(coefficients, computed, kMaxDomainActions);
  double least = coefficients[0];
  int32_t worst = 1;
  for (int32_t i = 1; i < count; ++i) {
    if (coefficients[i] < least) {
      least = coefficients[i];
      worst = i + 1;
    }
  }

  DrawingState& d = CurrentDrawingState();
  d.textStyle = 1;
  d.textAnchor = 5;
  char16_t text[kDrawingTextUnits];
  double at[3] = {0.0, 0.0, (1.2 * zmin - 0.1 * length) * kScale};
  d.colour = least < 1.0 ? 1 : 10;
  LoadUCString(11211, text, kDrawingTextUnits);
  int32_t characters = InsertRValuesToUCString(text, kDrawingTextUnits, &least, 1, 1, 2);
  Text3D(at, text, characters);
  places.texts.push_back(TextBoxAt(at, characters, d.textAnchor));
  at[2] = (1.2 * zmin - 0.15 * length) * kScale;
  d.colour = 10;
  LoadUCString(11212, text, kDrawingTextUnits);
  characters = InsertIValuesToUCString(text, kDrawingTextUnits, &worst, 1);
  Text3D(at, text, characters);
  places.texts.push_back(TextBoxAt(at, characters, d.textAnchor));

  d.textStyle = 1;
  d.pointStyle = 1;
  d.textAnchor = 1;
  const auto position = [&](const DomainActionRow& row, double p[3]) {
    p[0] = row.mx * kScale;
    p[1] = row.my * kScale;
    p[2] = row.n * factor * kScale;
  };
  for (int32_t i = 0; i < count; ++i) {
    double p[3];
    position(actions[i], p);
    d.colour = coefficients[i] < 1.0 ? 1 : 4;
    Point3D(p);
    const double shift = 1e-5 * length;
    double q[3] = {p[0] + shift, p[1] + shift, p[2] + shift};
    char16_t number[17];
    const int32_t digits = IntegerText(i + 1, number);
    const TextArea box = TextBoxAt(q, digits, d.textAnchor);
    const double centre = 0.5 * (box.y0 + box.y1);
    const PlacedLabel placed =
        PlaceLabel(0.5 * (box.x0 + box.x1), centre, box.x1 - box.x0, box.y1 - box.y0, 0.0, 0.0, 1.0, places);
    places.written.push_back(placed);
    const double up = placed.y - centre;
    if (up != 0.0) {
      for (int32_t k = 0; k < 3; ++k) q[k] += up * kUpThePicture[k];
    }
    Text3D(q, number, digits);
  }
  double p[3];
  position(actions[worst - 1], p);
  d.colour = 1;
  d.lineType = 1;
  const double onX[3] = {p[0], 0.0, 0.0};
  const double onY[3] = {0.0, p[1], 0.0};
  const double foot[3] = {p[0], p[1], 0.0};
  Line3D(onX, foot);
  Line3D(onY, foot);
  Line3D(foot, p);
}

}  // namespace

void DrawDomain3D() {
  int32_t size = 0, items = 0, state = 0;
  const void* extentData = BoxPacketGet(size, items, kPkSurfaceExtent, state);
  if (extentData == nullptr || size < static_cast<int32_t>(sizeof(DomainSurfaceExtent))) return;
  DomainSurfaceExtent e;
  std::memcpy(&e, extentData, sizeof e);

  // The extents hold the origin; the header takes them as they are drawn.
  // Scaled to thousandths like every coordinate here: a PP and PI in the packet's newtons would miss the entities.
  const double lower[3] = {std::min(0.0, e.xmin), std::min(0.0, e.ymin), std::min(0.0, e.zmin)};
  const double upper[3] = {std::max(0.0, e.xmax), std::max(0.0, e.ymax), std::max(0.0, e.zmax)};
  DrawingState& d = CurrentDrawingState();
  d.xmin = lower[0] * kScale;
  d.xmax = upper[0] * kScale;
  d.ymin = lower[1] * kScale;
  d.ymax = upper[1] * kScale;
  d.zmin = lower[2] * kScale;
  d.zmax = upper[2] * kScale;
  const double range = std::max({d.xmax - d.xmin, d.ymax - d.ymin, d.zmax - d.zmin});
  d.drawingSize = range > 0.0 ? range : 1.0;
  double length = upper[2] - lower[2];
  if (!(length > 0.0)) length = 1.0;
  const double entrySize = d.sizeFactor;
  d.sizeFactor = kScale * length;

  LabelPlaces places;
  int32_t surfaceSize = 0;
  const void* surface = BoxPacketGet(surfaceSize, items, kPkSurface, state);
  if (IsTriangleSurface(surface, surfaceSize)) {
    // The surface as drawn: a scaled copy, the stored one stays as it is.
    ScopedBlock scaled(surfaceSize);
    std::memcpy(scaled.As<void>(), surface, static_cast<size_t>(surfaceSize));
    int32_t v = 0;
    std::memcpy(&v, surface, 4);
    auto* vertices = reinterpret_cast<std::byte*>(scaled.As<void>()) + 8;
    for (int64_t k = 0; k < 3 * int64_t{v}; ++k) {
      double x = 0.0;
      std::memcpy(&x, vertices + 8 * k, 8);
      x *= kScale;
      std::memcpy(vertices + 8 * k, &x, 8);
    }
    VexFileState& file = CurrentVexFileState();
    file.layer = 1;
    Layer_LIB_FS("Layer 1", 7);
    d.colour = 3;
    d.lineType = 1;
    WriteVexSurface(scaled.As<void>(), surfaceSize, 1);
    file.layer = 2;
    Layer_LIB_FS("Layer 2", 7);
    d.colour = 6;
    d.lineType = 1;
    DrawSurfaceEdges(scaled.As<void>(), surfaceSize);
    file.layer = 0;
    DrawAxes(DomainSurfaceView::Of(surface, surfaceSize), upper, length, places.texts);
  }
  DrawActions(e.factor, lower[2], length, places);
  d.sizeFactor = entrySize;
}

}  // namespace ek
