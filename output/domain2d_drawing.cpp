/*
 * Turns the domain rows and verification actions held in packets into lines, points and texts on a
 * fixed grid. The analysis type selects an N-M or an Mx-My path; both convert rows to display
 * units, drop points that are not finite and pass the rest to ChooseGridStep. That call leaves the
 * scale factors in the shared GridScale and the grid's corners in the DrawingState, and the axes,
 * legend, level list and action points read them from there, so it has to come first. Colours,
 * styles and anchors are also shared state, set before the entities that use them.
 */
#include "output/domain2d_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bridge/bridge.h"
#include "engine/domain_point.h"
#include "engine/geometry.h"
#include "run/run_driver.h"
#include "store/scoped_block.h"
#include "engine/verification.h"
#include "output/drawing_pass.h"
#include "output/drawing_state.h"
#include "output/drawing_text.h"
#include "output/vex_entities.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/document_settings.h"
#include "store/process_state.h"
#include "store/ucstring.h"

namespace ek {
namespace {

constexpr int32_t kColumns = 16;
constexpr int32_t kRows = 20;
// With 16 columns and 20 rows the grid is 0.16 wide and 0.20 high, whatever the forces; the values
// are scaled to fit it.
constexpr double kCell = 0.01;
// The same unit codes go to DisplayFactor for the geometry and to the text functions for the
// numbers, which keeps the two in step.
constexpr int32_t kForceUnit = 1401;
constexpr int32_t kMomentUnit = 1403;
constexpr int32_t kStrainFormat = -2300;  // exponent form, 3 decimals, as stored

bool IsNMType(int32_t type) { return type == kAnalysisDomainNMx || type == kAnalysisDomainNMy; }
bool IsMxMyType(int32_t type) { return type == kAnalysisDomainNMxMy2D || type == kAnalysisDomainNMxMy3D; }

// The rows of a domain packet that it holds in full; nullptr for none.
const DomainPoint* DomainRows(int32_t code, int32_t& count) {
  const auto* rows = BoxPacketRows<const DomainPoint>(code, count);
  return count > 0 ? rows : nullptr;
}

// The Mx-My curves of packet 6004 with the axial force of each level from
// packet 6005: as many levels as both hold, each of the points per level that
// 6004's size gives for its item count.
struct LevelCurves {
  // Point i of level k is rows[k * points + i] and its axial force is n[k]. Both pointers refer to
  // the packet data; the struct owns nothing.
  int32_t levels = 0;
  int32_t points = 0;
  const DomainPoint* rows = nullptr;
  const double* n = nullptr;
};

LevelCurves ReadLevelCurves() {
  LevelCurves c;
  int32_t size = 0, items = 0, state = 0;
  const void* rows = BoxPacketGet(size, items, kPkDomainCurves, state);
  int32_t levelSize = 0, levelItems = 0;
  const void* levels = BoxPacketGet(levelSize, levelItems, kPkDomainLevels, state);
  if (rows == nullptr || levels == nullptr || items < 1) return c;
  // The stride comes from the item count of 6004, not from the reduced level count, so dropping
  // levels does not shift the rows. The division discards an incomplete remainder: 3 items with
  // room for 77 rows give 25 points each.
  c.points = static_cast<int32_t>(int64_t{size} / (int64_t{sizeof(DomainPoint)} * items));
  // Each level needs its 8-byte force: 5 items with 32 bytes of forces give 4 levels.
  c.levels = std::min(items, levelSize / 8);
  if (c.points < 1 || c.levels < 1) return LevelCurves{};
  c.rows = static_cast<const DomainPoint*>(rows);
  c.n = static_cast<const double*>(levels);
  return c;
}

// The verification actions of the calculation method that the packet holds in full.
const DomainActionRow* DomainActions(int32_t& count) {
  // Cleared first, so that callers can test the count alone when the method has no actions.
  count = 0;
  const int32_t method = DocSettings().calcMethod;
  if (method != kMethodMta && method != kMethodSlu) return nullptr;
  const auto* actions =
      BoxPacketRows<const DomainActionRow>(method == kMethodMta ? kPkDomainActionsMta : kPkDomainActionsSlu, count);
  // Coefficients holds exactly this many values, so the cap keeps every action number a valid
  // index into it.
  count = std::min(count, kMaxDomainActions);
  return count > 0 ? actions : nullptr;
}

// The vector coefficient of every action (the cap where none was computed).
class Coefficients {
 public:
  Coefficients() : block_(8 * int64_t{kMaxDomainActions}) {
    double* c = block_.As<double>();
    // Filled before the computation because its count is not kept: an index it did not reach reads
    // the cap instead of uninitialised memory.
    std::fill(c, c + kMaxDomainActions, kVectorCoefficientCap);
    int32_t count = 0;
    ComputeVectorCoefficients(c, count, kMaxDomainActions);
  }
  double operator[](int32_t i) const { return block_.As<double>()[i]; }

 private:
  ScopedBlock block_;
};

// The point about which the moments are shown: the input axes' origin for
// reference system 1, else the last run's transport point.
void ShownTransport(double& xT, double& yT) {
  xT = yT = 0.0;
  if (DocSettings().referenceSystem == 1) return;
  xT = CurrentTransportPoint().xb;
  yT = CurrentTransportPoint().yb;
}

// The N-M rows as (x, y) display points: -N across, the moment up.
void NMPoints(const DomainPoint* rows, int32_t n, int32_t type, double fN, double fM, double* xy) {
  double xT = 0.0, yT = 0.0;
  ShownTransport(xT, yT);
  for (int32_t k = 0; k < n; ++k) {
    // Moving the moment to the shown point subtracts the transport arm times the force: n = -1000,
    // mx = 50 and xT = 0.1 give 50 + 100 = 150, which is then divided by fM. With n = 0 the rows
    // may be null, as the loop never reads them.
    const DomainPoint& p = rows[k];
    xy[2 * k] = p.n / -fN;
    xy[2 * k + 1] = (type == kAnalysisDomainNMx ? p.mx - xT * p.n : p.my - yT * p.n) / fM;
  }
}

// Keeps the points (x, y pairs) whose coordinates are both finite numbers
// at the start of the array, in their order, and gives their count: a
// domain far beyond the masks' ranges may hold a point whose products
// overflowed, which no drawing shows, and the grid, the steps and the curve
// are those of the points that are numbers.
int32_t KeepFinitePoints(double* xy, int32_t n) {
  int32_t kept = 0;
  for (int32_t k = 0; k < n; ++k) {
    const double x = xy[2 * k];
    const double y = xy[2 * k + 1];
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    // Compacting in place works because kept never passes k, so no unread point is overwritten. If
    // the third of four points is infinite, the fourth moves into its place and the count is 3.
    xy[2 * kept] = x;
    xy[2 * kept + 1] = y;
    ++kept;
  }
  return kept;
}

void Grid(int32_t i0, int32_t j0) {
  DrawingState& d = CurrentDrawingState();
  d.colour = 5;
  d.lineType = 2;
  // Cell numbers count from the origin, so the axes fall on grid lines. Both bounds are included,
  // giving 17 upright and 21 level lines.
  for (int32_t i = i0; i <= i0 + kColumns; ++i) WriteVexLine(i * kCell, j0 * kCell, i * kCell, (j0 + kRows) * kCell);
  for (int32_t j = j0; j <= j0 + kRows; ++j) WriteVexLine(i0 * kCell, j * kCell, (i0 + kColumns) * kCell, j * kCell);
}

// A closed curve through the points with a point entity at each.
void Curve(const double* xy, int32_t n, int32_t colour) {
  DrawingState& d = CurrentDrawingState();
  d.colour = colour;
  d.lineType = 3;
  d.textStyle = 3;
  d.pointStyle = 4;
  d.textAnchor = 5;
  WriteVexPolylineXY(xy, n, 16, 1);
  for (int32_t k = 0; k < n; ++k) WriteVexPoint(xy[2 * k], xy[2 * k + 1], 0.0);
}

void Text(double x, double y, const char16_t* text, int32_t length) { WriteVexText(x, y, 0.0, text, length); }
void Text(double x, double y, const char16_t* text) {
  Text(x, y, text, static_cast<int32_t>(std::char_traits<char16_t>::length(text)));
}

// The least coefficient and the 1-based number of the first action that has it.
void LeastCoefficient(const Coefficients& c, int32_t count, double& least, int32_t& number) {
  least = 0.0;
  number = 0;
  for (int32_t i = 0; i < count; ++i) {
    // The test on number takes the first action whatever its value, and the strict comparison
    // keeps the earlier of two equals: 1.4, 0.9, 0.9 gives 0.9 and number 2. Without actions both
    // results stay 0.
    if (number == 0 || c[i] < least) {
      least = c[i];
      number = i + 1;
    }
  }
}

// The legend of the two domain points at the reference axial force.
void ReferenceForceLegend(int32_t type) {
  DomainPoint p1, p2;
  int32_t outside = 0;
  DrawingValoriNRif(p1, p2, outside);
  if (outside != 0) return;
  DrawingState& d = CurrentDrawingState();
  d.colour = 10;
  d.textStyle = 3;
  d.textAnchor = 1;
  // The grid's lower left corner, as left by ChooseGridStep. The rows from 0.024 to 0.04 below it
  // lie between the grid-step text and the coefficient texts of Dominio2D_CAD_Assi.
  const double x = d.xmin, y = d.ymin;
  const bool mx = type == kAnalysisDomainNMx;
  char16_t text[kDrawingTextUnits];
  // The buffer is filled while the arguments are evaluated, before Text reads it, so one buffer
  // serves all the lines in turn.
  Text(x, y - 0.024, text, DrawingValueText(text, 11203, p1.n, kForceUnit, 12, false));
  Text(x, y - 0.032, text, DrawingValueText(text, mx ? 11205 : 11207, mx ? p2.mx : p2.my, kMomentUnit, 12, false));
  Text(x, y - 0.04, text, DrawingValueText(text, mx ? 11204 : 11206, mx ? p1.mx : p1.my, kMomentUnit, 12, false));
  Text(x + 0.06, y - 0.032, text, DrawingValueText(text, 11232, p2.ez, kStrainFormat, 11, false));
  Text(x + 0.06, y - 0.04, text, DrawingValueText(text, 11231, p1.ez, kStrainFormat, 11, false));
  Text(x + 0.11, y - 0.032, text, DrawingValueText(text, mx ? 11234 : 11236, mx ? p2.cx : p2.cy, kStrainFormat, 11, false));
  Text(x + 0.11, y - 0.04, text, DrawingValueText(text, mx ? 11233 : 11235, mx ? p1.cx : p1.cy, kStrainFormat, 11, false));
}

void DrawNMDomain(int32_t type) {
  const double fN = DisplayFactor(kForceUnit);
  const double fM = DisplayFactor(kMomentUnit);
  int32_t n = 0;
  const DomainPoint* rows = DomainRows(kPkDomainEccentric, n);
  // If the eccentric packet has rows, its curve sets the grid and the plain domain is added later;
  // otherwise the plain domain is the only curve.
  const bool twoCurves = rows != nullptr;
  if (!twoCurves) rows = DomainRows(kPkDomain2D, n);
  ScopedBlock points(16 * int64_t{std::max(n, 1)});
  double* xy = points.As<double>();
  NMPoints(rows, n, type, fN, fM, xy);
  // Filtering precedes the grid choice because one infinite coordinate would spoil the range from
  // which the step is found.
  const int32_t shown = KeepFinitePoints(xy, n);
  int32_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  ChooseGridStep(xy, shown, i0, i1, j0, j1);
  Grid(i0, j0);
  Dominio2D_CAD_Assi(fN, fM);
  Curve(xy, shown, 3);
  DrawVerificationPoints(fN, fM);
  if (twoCurves) {
    int32_t m = 0;
    const DomainPoint* plain = DomainRows(kPkDomain2D, m);
    if (plain != nullptr) {
      ScopedBlock second(16 * int64_t{m});
      double* q = second.As<double>();
      NMPoints(plain, m, type, fN, fM, q);
      const int32_t plainShown = KeepFinitePoints(q, m);
      // The second curve takes the factors left by the first. Another ChooseGridStep would change
      // the scale and extents under the grid, axes and action points already drawn.
      const GridScale& scale = CurrentGridScale();
      for (int32_t k = 0; k < plainShown; ++k) {
        q[2 * k] *= scale.kx;
        q[2 * k + 1] *= scale.ky;
      }
      Curve(q, plainShown, 3);
    }
  }
  ReferenceForceLegend(type);
}

void DrawMxMyDomain(int32_t type) {
  const double fM = DisplayFactor(kMomentUnit);
  double xT = 0.0, yT = 0.0;
  ShownTransport(xT, yT);
  const LevelCurves c = ReadLevelCurves();
  const int64_t total = int64_t{c.levels} * c.points;
  ScopedBlock points(16 * std::max<int64_t>(total, 1));
  double* xy = points.As<double>();
  // Each level's points that are numbers, one level after the other: level
  // k's from first[k], count[k] of them.
  std::vector<int64_t> first(static_cast<size_t>(c.levels));
  std::vector<int32_t> count(static_cast<size_t>(c.levels));
  int64_t kept = 0;
  for (int32_t k = 0; k < c.levels; ++k) {
    for (int32_t i = 0; i < c.points; ++i) {
      // Rows are read at the packet's full stride but written from kept onwards, closing the gaps
      // of earlier levels. If level 0 keeps 23 of 25 points, level 1 is read from row 25 and
      // stored from point 23.
      const DomainPoint& p = c.rows[int64_t{k} * c.points + i];
      xy[2 * (kept + i)] = (p.mx - xT * c.n[k]) / fM;
      xy[2 * (kept + i) + 1] = (p.my - yT * c.n[k]) / fM;
    }
    first[static_cast<size_t>(k)] = kept;
    count[static_cast<size_t>(k)] = KeepFinitePoints(xy + 2 * kept, c.points);
    kept += count[static_cast<size_t>(k)];
  }
  int32_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  // All levels go through in one call, so that they share one scale and one grid.
  ChooseGridStep(xy, static_cast<int32_t>(kept), i0, i1, j0, j1);
  Grid(i0, j0);
  Dominio2D_CAD_Assi(fM, fM);
  for (int32_t k = 0; k < c.levels; ++k) {
    // Type 7 tells the tension levels from the compression ones.
    const int32_t colour = type == kAnalysisDomainNMxMy3D && !(c.n[k] > 0.0) ? 10 : 3;
    Curve(xy + 2 * first[static_cast<size_t>(k)], count[static_cast<size_t>(k)], colour);
  }
  if (c.levels > 1) {
    DrawingState& d = CurrentDrawingState();
    // The markers and their numbers use sizes of their own; the entry size is put back for the
    // verification points that follow.
    const double entry = d.sizeFactor;
    int32_t marker = 2;
    for (int32_t k = 0; k < c.levels; ++k) {
      // A level of a single point has no second point to mark.
      if (marker <= count[static_cast<size_t>(k)]) {
        // The marker is a 1-based point number, hence the subtraction.
        const double* p = xy + 2 * (first[static_cast<size_t>(k)] + marker - 1);
        d.pointStyle = 4;
        d.sizeFactor = 0.3;
        d.colour = 12;
        WriteVexPoint(p[0], p[1], 0.0);
        d.textStyle = 3;
        d.textAnchor = 5;
        d.sizeFactor = 1.0;
        d.colour = 9;
        WriteVexPointLabel(p[0], p[1], 0.0, k + 1);
      }
      // The marker moves on two points per level, so successive numbers stand at different places
      // along their curves. With 8 points per level the sequence is 2, 4, 6, 2.
      marker = marker + 2 >= c.points ? 2 : marker + 2;
    }
    d.sizeFactor = entry;
  }
  DrawVerificationPoints(fM, fM);
}

}  // namespace

GridScale& CurrentGridScale() {
  static GridScale scale = [] {
    // The reset calls back into this function, so it may run only after the static is initialised;
    // re-entering the initialisation is undefined.
    RegisterProcessReset([] { CurrentGridScale() = GridScale{}; });
    return GridScale{};
  }();
  return scale;
}

void WriteVexPointLabel(double x, double y, double rotation, int32_t value) {
  // The longest value, -2147483648, takes 11 units.
  char16_t text[17];
  const int32_t n = IntegerText(value, text);
  WriteVexText(x, y, rotation, text, n);
}

namespace {

// The step of one axis and its first cell: at most `cells` cells hold the
// values (every second real from the first) and the origin.
void AxisStep(const double* values, int32_t n, int32_t cells, double& step, int32_t& first) {
  double lo = 0.0, hi = 0.0;
  MinMaxStrided(values, lo, hi, n, 16);
  // Widening the range to zero keeps both axes inside the grid even when the values all lie on one
  // side.
  lo = std::min(0.0, lo);
  hi = std::max(0.0, hi);
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = hi = 0.0;
  // A positive floor keeps the logarithm defined when all values are zero.
  const double r = std::max(hi - lo, 1e-40);
  const double p = std::pow(10.0, std::floor(std::log10(r / cells)));
  for (int32_t i = 0; i <= 200; ++i) {
    // Tries 1.0p, 1.1p and so on, and stops at the first step whose whole cells fit. For values
    // from -30 to 500 in 16 cells, p is 10; a step of 33 needs 16 + 1 = 17 cells, 34 needs 15 + 1
    // = 16, so the step is 34 and the first cell -1.
    step = (i + 10) * p / 10.0;
    if (std::ceil(hi / step) - std::floor(lo / step) <= cells) break;
  }
  first = static_cast<int32_t>(std::floor(lo / step));
}

}  // namespace

void ChooseGridStep(double* points, int32_t n, int32_t& i0, int32_t& i1, int32_t& j0, int32_t& j1) {
  n = std::max(n, 0);
  double sx = 0.0, sy = 0.0;
  AxisStep(points, n, kColumns, sx, i0);
  AxisStep(points + 1, n, kRows, sy, j0);
  i1 = i0 + kColumns;
  j1 = j0 + kRows;
  const int32_t type = DocSettings().analysisType;
  // The first cells stay those of each axis's own step. A larger common step only draws the points
  // nearer the origin, so they still lie within the bounds already chosen.
  if (IsMxMyType(type)) sx = sy = std::max(sx, sy);
  GridScale& scale = CurrentGridScale();
  // A step of 34 gives kx = 0.01 / 34, so 500 lands at about 0.147; with i0 = -1 the grid ends at
  // 0.15.
  scale.kx = sx != 0.0 ? kCell / sx : 1.0;
  scale.ky = sy != 0.0 ? kCell / sy : 1.0;
  for (int32_t k = 0; k < n; ++k) {
    points[2 * k] *= scale.kx;
    points[2 * k + 1] *= scale.ky;
  }
  DrawingState& d = CurrentDrawingState();
  d.xmin = kCell * i0;
  d.xmax = kCell * i1;
  d.ymin = kCell * j0;
  d.ymax = kCell * j1;
  d.zmin = d.zmax = 0.0;
}

void Dominio2D_CAD_Assi(double fx, double fy) {
  const int32_t type = DocSettings().analysisType;
  if (!IsNMType(type) && !IsMxMyType(type)) FatalError("Dominio2D_CAD_Assi");
  DrawingState& d = CurrentDrawingState();
  const double xmin = d.xmin, xmax = d.xmax, ymin = d.ymin, ymax = d.ymax;
  d.colour = 1;
  d.lineType = 1;
  d.textStyle = 3;
  WriteVexLine(xmin, 0.0, xmax, 0.0);
  if (IsNMType(type)) {
    d.textAnchor = 8;  // -N runs to the right: +N stands at the left end
    Text(xmin - 0.003, 0.0, u"+N");
  } else {
    d.textAnchor = 2;
    Text(xmax + 0.003, 0.0, u"+Mx");
  }
  WriteVexLine(0.0, ymin, 0.0, ymax);
  d.textAnchor = 4;
  Text(0.0, ymax + 0.003, type == kAnalysisDomainNMx ? u"+Mx" : u"+My");

  const GridScale& scale = CurrentGridScale();
  d.colour = 10;
  d.textStyle = 3;
  d.textAnchor = 3;
  char16_t text[kDrawingTextUnits];
  // kCell / kx recovers the step in display units, and fx turns it back into the undivided value,
  // the form in which the legend passes its forces and moments too.
  const double steps[2] = {fx * kCell / scale.kx, fy * kCell / scale.ky};
  if (IsNMType(type)) {
    const int32_t units[2] = {kForceUnit, kMomentUnit};
    Text(xmin, ymin - 0.003, text, DrawingValuesText(text, 11202, steps, units, 2, 20, true));
    int32_t count = 0;
    DomainActions(count);
    if (count > 0) {
      const Coefficients coefficients;
      double least = 0.0;
      int32_t number = 0;
      LeastCoefficient(coefficients, count, least, number);
      LoadUCString(11211, text, kDrawingTextUnits);
      Text(xmin, ymin - 0.048, text, InsertRValuesToUCString(text, kDrawingTextUnits, &least, 1, 1, 2));
      LoadUCString(11212, text, kDrawingTextUnits);
      Text(xmin, ymin - 0.056, text, InsertIValuesToUCString(text, kDrawingTextUnits, &number, 1));
    }
  } else {
    Text(xmin, ymin - 0.003, text, DrawingValueText(text, 11201, steps[0], kMomentUnit, 20, true));
    const LevelCurves c = ReadLevelCurves();
    // Counted from 1 because k is also the number written in the line, matching the number drawn
    // on the curve. The value goes into the buffer first, then the number is inserted into that
    // same text.
    for (int32_t k = 1; k <= c.levels; ++k) {
      DrawingValueText(text, 11208, c.n[k - 1], kForceUnit, 12, false);
      Text(xmin, ymin - 0.02 - 0.008 * k, text, InsertIValuesToUCString(text, kDrawingTextUnits, &k, 1));
    }
  }
}

void DrawVerificationPoints(double fx, double fy) {
  int32_t count = 0;
  const DomainActionRow* actions = DomainActions(count);
  if (count == 0) return;
  const Coefficients coefficients;
  const int32_t type = DocSettings().analysisType;
  const GridScale& scale = CurrentGridScale();
  // Joins both conversions, to display units and then to the grid. With fx = 1000 and a step of
  // 34, n = -340000 becomes 340 and is drawn at x = 0.1.
  const double a = scale.kx / fx;
  const double b = scale.ky / fy;
  DrawingState& d = CurrentDrawingState();
  d.textStyle = 3;
  d.pointStyle = 5;
  d.textAnchor = 1;
  const auto position = [&](const DomainActionRow& row, double& x, double& y) {
    if (IsNMType(type)) {
      x = -a * row.n;
      y = b * (type == kAnalysisDomainNMx ? row.mx : row.my);
    } else {
      x = a * row.mx;
      y = b * row.my;
    }
  };
  // On the N-M domains a coefficient below 1 selects colour 1, otherwise 4; the Mx-My drawings use
  // 2 for every action.
  const auto colour = [&](int32_t i) { return IsNMType(type) ? (coefficients[i] < 1.0 ? 1 : 4) : 2; };
  for (int32_t i = 0; i < count; ++i) {
    double x = 0.0, y = 0.0;
    position(actions[i], x, y);
    d.colour = colour(i);
    WriteVexPoint(x, y, 0.0);
    WriteVexPointLabel(x + 0.001, y + 0.001, 0.0, i + 1);
  }

  const DocumentSettings& settings = DocSettings();
  // DomainActions returns rows for two methods only, so past this test the method is kMethodSlu.
  if (settings.words[kWordAddEccentricity] != 1 || settings.calcMethod == kMethodMta) return;
  const double ex = settings.actionEccentricity[0];
  const double ey = settings.actionEccentricity[1];
  for (int32_t i = 0; i < count; ++i) {
    const DomainActionRow& row = actions[i];
    if (!(row.n < 0.0)) continue;
    if (IsNMType(type)) {
      const double e = type == kAnalysisDomainNMx ? ex : ey;
      if (e == 0.0) continue;
      const double m = type == kAnalysisDomainNMx ? row.mx : row.my;
      d.colour = colour(i);
      // A bar through the action at its own axial force: m = 5, n = -100 and e = 0.02 run from 7
      // to 3.
      WriteVexLine(-a * row.n, b * (m - row.n * e), -a * row.n, b * (m + row.n * e));
    } else if (ex != 0.0 || ey != 0.0) {
      d.colour = 2;
      // The corners are listed in order round the rectangle; another order would cross its sides.
      // If one eccentricity is zero, it shrinks to a segment.
      const double x[4] = {a * (row.mx + row.n * ex), a * (row.mx - row.n * ex), a * (row.mx - row.n * ex),
                           a * (row.mx + row.n * ex)};
      const double y[4] = {a * (row.my + row.n * ey), a * (row.my + row.n * ey), a * (row.my - row.n * ey),
                           a * (row.my - row.n * ey)};
      WriteVexPolyline(x, y, 4, 1);
    }
  }
}

void DrawDomain2D() {
  const int32_t type = DocSettings().analysisType;
  // Both paths reach Dominio2D_CAD_Assi, which is fatal for other types, so the type is tested
  // before anything is drawn.
  if (IsNMType(type)) {
    DrawNMDomain(type);
  } else if (IsMxMyType(type)) {
    DrawMxMyDomain(type);
  }
}

}  // namespace ek
