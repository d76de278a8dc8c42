#include "output/section_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/geometry.h"
#include "store/element_record.h"
#include "store/scoped_block.h"
#include "engine/section_model.h"
#include "output/drawing_pass.h"
#include "output/drawing_state.h"
#include "output/drawing_text.h"
#include "output/label_places.h"
#include "output/vex_entities.h"
#include "output/vex_styles.h"
#include "store/box.h"
#include "store/command_state.h"
#include "store/document_settings.h"
#include "store/groups.h"
#include "store/ucstring.h"

namespace ek {
namespace {

constexpr int32_t kStressUnit = 1410;

// The groups the section drawing shows are those of the model it draws: a
// confined section's are the cover, the core and the bars. The scope puts
// the model's group-present flags in place of the document's while the
// drawing reads them, and the document's back on every way out.
class GroupFlagsScope {
 public:
  GroupFlagsScope() { std::memcpy(saved_, GroupPresentFlags(), sizeof saved_); }
  ~GroupFlagsScope() { std::memcpy(GroupPresentFlags(), saved_, sizeof saved_); }
  GroupFlagsScope(const GroupFlagsScope&) = delete;
  GroupFlagsScope& operator=(const GroupFlagsScope&) = delete;
  void ShowGroupsOf(const SectionModel& model) { std::memcpy(GroupPresentFlags(), model.present, sizeof saved_); }

 private:
  int32_t saved_[6];
};

// The size factor as it was, on every way out.
class SizeFactorScope {
 public:
  SizeFactorScope() : saved_(CurrentDrawingState().sizeFactor) {}
  ~SizeFactorScope() { CurrentDrawingState().sizeFactor = saved_; }
  SizeFactorScope(const SizeFactorScope&) = delete;
  SizeFactorScope& operator=(const SizeFactorScope&) = delete;
  double Entry() const { return saved_; }

 private:
  double saved_;
};

// The elements of a group within the model's capacity.
int32_t GroupCount(const SectionModel& model, int32_t group) {
  const int32_t capacity = group <= 3 ? kMaxVertices : group <= 5 ? kMaxBars : kMaskMaxTendons;
  return std::clamp(ModelCount(model, group), 0, capacity);
}

// The (x, y) of element k of a group.
void GroupPoint(const SectionModel& model, int32_t group, int32_t k, double& x, double& y) {
  if (group <= 3) {
    x = model.polygon[group - 1][k].x;
    y = model.polygon[group - 1][k].y;
  } else if (group <= 5) {
    x = model.bars[group - 4].x[k];
    y = model.bars[group - 4].y[k];
  } else {
    x = model.tendons[k].x;
    y = model.tendons[k].y;
  }
}

void GroupRange(const SectionModel& model, int32_t group, double& x0, double& x1, double& y0, double& y1) {
  const int32_t n = GroupCount(model, group);
  for (int32_t k = 0; k < n; ++k) {
    double x = 0.0, y = 0.0;
    GroupPoint(model, group, k, x, y);
    if (k == 0) {
      x0 = x1 = x;
      y0 = y1 = y;
    }
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
}

void UpdateDrawingSize(DrawingState& d) {
  const double size = std::max(d.xmax - d.xmin, d.ymax - d.ymin);
  d.drawingSize = size > 0.0 ? size : 1.0;
}

// The dimension and overlay size factor: the drawing size up to 1, then
// (1 + size) / 2.
double DimensionSizeFactor(double size) { return size <= 1.0 ? size : (1.0 + size) * 0.5; }

void Text(double x, double y, double a, const char16_t* text) {
  WriteVexText(x, y, a, text, static_cast<int32_t>(std::char_traits<char16_t>::length(text)));
}

// ---- where the texts go --------------------------------------------------------
//
// The axes keep their places, and so do their labels but where the drawing
// is so small that "X" would meet "Y": "X" then moves on along its axis,
// past "Y". The dimension lines start where they belong and move outwards,
// away from their outline, only as far as it takes to keep them and their
// texts clear of the outlines, of the axes' labels and of the other
// dimensions, and their texts clear of the axes' lines. The labels of
// neutral axes move on along them past the axes' labels, the dimensions'
// distances and the labels of the axes that coincide with theirs (groups
// that share a plane), and the legend moves right, past everything it would
// touch. The sizes are those the viewer gives the styles (vex_styles.h). A
// dimension's distance is written centred on its line, on the left of its
// direction, a quarter of its height off the line; its ticks reach across
// half their size.
//
// Each of these moves goes one way only and lands past the obstacle it
// meets, so a pass that moves anything leaves one more obstacle behind for
// good; the passes are bounded by the obstacles, with room for the steps
// that rounding takes at an obstacle's edge. A text that still meets an
// obstacle when its passes are spent stands where it starts.

// A box of the drawing.
using Box = TextArea;

bool Apart(const Box& a, const Box& b, double gap) {
  return a.x1 + gap <= b.x0 || b.x1 + gap <= a.x0 || a.y1 + gap <= b.y0 || b.y1 + gap <= a.y0;
}

// The coordinate moved from `from` to `to` (direction +1 or -1), or by the
// least step a double takes where a move that short rounds to nothing.
double Onwards(double from, double to, int32_t direction) {
  if (direction > 0 ? to > from : to < from) return to;
  return std::nextafter(from, direction > 0 ? HUGE_VAL : -HUGE_VAL);
}

// A dimension line: horizontal or vertical, its chain from `start` over
// `length` along its direction, at the level `at` across it (y of a
// horizontal one, x of a vertical one); `outwards` is +1 when it moves up or
// right, -1 down or left.
struct DimensionLine {
  bool vertical = false;
  double start = 0.0, length = 0.0, at = 0.0;
  int32_t outwards = 1;
  double textHeight = 0.0, textWidth = 0.0, tick = 0.0;

  Box Along(double across0, double across1, double along0, double along1) const {
    return vertical ? Box{at + across0, at + across1, along0, along1} : Box{along0, along1, at + across0, at + across1};
  }
  // Its distance's text.
  Box Text() const {
    const double middle = start + 0.5 * length;
    const double near = 0.25 * textHeight, far = 1.25 * textHeight;
    // The left of the direction: up for a horizontal line, towards -x for a vertical one.
    return vertical ? Along(-far, -near, middle - 0.5 * textWidth, middle + 0.5 * textWidth)
                    : Along(near, far, middle - 0.5 * textWidth, middle + 0.5 * textWidth);
  }
  // The line with its ticks.
  Box Line() const { return Along(-tick, tick, start - tick, start + length + tick); }
  // Moves the line outwards until the part clears the obstacle, always some
  // way out; false when they were apart already.
  bool Clear(Box (DimensionLine::*part)() const, const Box& obstacle, double gap) {
    const Box b = (this->*part)();
    if (Apart(b, obstacle, gap)) return false;
    double step = 0.0;
    if (vertical) {
      step = outwards > 0 ? obstacle.x1 + gap - b.x0 : obstacle.x0 - gap - b.x1;
    } else {
      step = outwards > 0 ? obstacle.y1 + gap - b.y0 : obstacle.y0 - gap - b.y1;
    }
    at = Onwards(at, at + step, outwards);
    return true;
  }
};

// The two overall dimensions of an outline, as they start.
struct OutlineDimensions {
  DimensionLine horizontal, vertical;
};

// What the section drawing places before it writes: the dimensions, and
// what they keep clear of and the legend has to, the boxes of the outlines,
// of the axes' labels and of the dimensions, and the axes' lines.
struct SectionLayout {
  OutlineDimensions outline[3];  // groups 1-3
  std::vector<Box> taken;
  std::vector<Box> texts;  // the axes' labels and the dimensions' distances
  double gap = 0.0;
};

// The legend of the extreme stresses: its lines, filled before they are placed.
struct LegendLine {
  char16_t text[kDrawingTextUnits];
  int32_t length;
};

std::vector<LegendLine> StressLegendLines(const MtaGroupResult* rows) {
  const DocumentSettings& settings = DocSettings();
  std::vector<LegendLine> lines;
  for (int32_t g = 1; g <= 6; ++g) {
    if (!IsGroupPresent(g)) continue;
    LegendLine& title = lines.emplace_back();
    title.length = LoadUCString(10000 + g, title.text, kDrawingTextUnits);
    // Concrete that takes no tension shows no tensile stress.
    const bool noTension = (g == kGroupConcrete && settings.concreteTension != 1) ||
                           (g == kGroupSecondCasting && settings.words[kWordSecondCastingTension] != 1);
    const MtaGroupResult& row = rows[g - 1];
    const double values[2] = {row.sigmaMin, row.sigmaMax};
    for (int32_t k = 0; k < 2; ++k) {
      LegendLine& line = lines.emplace_back();
      line.length = DrawingValueText(line.text, 11081 + k, values[k], kStressUnit, 10, false);
      if (noTension && values[k] > 0.0) line.length = std::min(line.length, 8);
    }
  }
  return lines;
}

double LegendSizeFactor(double drawingSize) { return drawingSize + 0.1; }

// The legend's lines stand this many size factors apart.
constexpr double kLegendLineStep = 0.08;

void DrawStressLegend(const std::vector<LegendLine>& lines, double x) {
  DrawingState& d = CurrentDrawingState();
  d.sizeFactor = LegendSizeFactor(d.drawingSize);
  d.colour = 10;
  d.textStyle = 1;
  d.textAnchor = 3;
  double y = 0.0;
  for (const LegendLine& line : lines) {
    WriteVexText(x, y, 0.0, line.text, line.length);
    y -= kLegendLineStep * d.sizeFactor;
  }
}

double AxisSizeFactor(double drawingSize) { return (1.0 + drawingSize) * 0.5; }

// Where the axes stand, from the extents (the section's +x points left in
// the drawing, its +y down): each runs from a tenth of the drawing size
// beyond the extents behind the origin to its tip as far beyond them ahead,
// and its arrowhead reaches 0.015 sizes to either side of it. "X" ends at
// its tip, centred on the axis, and "Y" hangs from its tip, centred on it.
// Their size factor, (1 + size) / 2, stays above a half however small the
// drawing, so on a drawing of a few centimetres whose section keeps near the
// axes' tips they would meet: "X" then moves on along its axis, away from
// the section, to end a quarter of their height left of "Y".
struct AxesPlace {
  double margin = 0.0, xTip = 0.0, yTip = 0.0, arrow = 0.0;
  double label = 0.0, labelWidth = 0.0;  // the height and width of the labels
  double xLabel = 0.0;                   // where "X" ends
  Box XLabel() const { return {xLabel - labelWidth, xLabel, -0.5 * label, 0.5 * label}; }
  Box YLabel() const { return {-0.5 * labelWidth, 0.5 * labelWidth, yTip - label, yTip}; }
};

AxesPlace AxesOf(const DrawingState& extents) {
  const double s = extents.drawingSize;
  const double margin = 0.1 * s;
  AxesPlace a{margin, -(extents.xmax + margin), -(extents.ymax + margin), 0.015 * s};
  a.label = kTextStyleHeight[0] * AxisSizeFactor(s);
  a.labelWidth = TextWidth(1, a.label);
  a.xLabel = a.xTip;
  const double gap = 0.25 * a.label;
  if (!Apart(a.XLabel(), a.YLabel(), 0.0)) a.xLabel = std::min(a.xTip, -(0.5 * a.labelWidth + gap));
  return a;
}

void DrawAxes(const DrawingState& entry) {
  DrawingState& d = CurrentDrawingState();
  d.colour = 1;
  d.lineType = 1;
  d.textStyle = 1;
  d.sizeFactor = AxisSizeFactor(d.drawingSize);
  const double s = d.drawingSize;
  const AxesPlace a = AxesOf(entry);
  WriteVexLine(a.margin - entry.xmin, 0.0, a.xTip, 0.0);
  WriteVexLine(a.xTip + 0.05 * s, -a.arrow, a.xTip, 0.0);
  WriteVexLine(a.xTip + 0.05 * s, a.arrow, a.xTip, 0.0);
  d.textAnchor = 8;
  Text(a.xLabel, 0.0, 0.0, u"X");
  WriteVexLine(0.0, a.margin - entry.ymin, 0.0, a.yTip);
  WriteVexLine(-a.arrow, a.yTip + 0.05 * s, 0.0, a.yTip);
  WriteVexLine(a.arrow, a.yTip + 0.05 * s, 0.0, a.yTip);
  d.textAnchor = 6;
  Text(0.0, a.yTip, 0.0, u"Y");
}

// The number of characters the viewer writes a distance in.
int32_t DistanceCharacters(double distance) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%.*f", kDimensionDecimals, distance / kDimensionUnit);
  return std::clamp(n, 1, static_cast<int>(sizeof text) - 1);
}

// The places of the dimension lines, in drawing coordinates, from the
// extents of the drawing.
SectionLayout LayOut(const SectionModel& model, const DrawingState& extents) {
  const double s = extents.drawingSize;
  SectionLayout layout;

  // The outlines as drawn, the axes' labels and, for texts, the axes' lines.
  std::vector<Box> solids;
  for (int32_t g = 1; g <= 3; ++g) {
    if (GroupCount(model, g) == 0) continue;
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    GroupRange(model, g, x0, x1, y0, y1);
    solids.push_back({-x1, -x0, -y1, -y0});
  }
  const AxesPlace a = AxesOf(extents);
  solids.push_back(a.XLabel());
  solids.push_back(a.YLabel());
  layout.texts = {a.XLabel(), a.YLabel()};
  const std::vector<Box> axes = {{a.xTip, a.margin - extents.xmin, -a.arrow, a.arrow},
                                 {-a.arrow, a.arrow, a.yTip, a.margin - extents.ymin}};

  const double dimensionSize = DimensionSizeFactor(s);
  const double height = kDimensionTextHeight * dimensionSize;
  const double gap = 0.25 * height;
  const auto place = [&](DimensionLine& line) {
    line.textHeight = height;
    line.textWidth = TextWidth(DistanceCharacters(line.length), height);
    line.tick = 0.5 * kDimensionTickSize * dimensionSize;
    const double start = line.at;
    bool moved = true;
    for (int32_t pass = PlacingPasses(2 * solids.size() + axes.size()); moved && pass > 0; --pass) {
      moved = false;
      for (const Box& b : solids) {
        moved = line.Clear(&DimensionLine::Line, b, gap) || moved;
        moved = line.Clear(&DimensionLine::Text, b, gap) || moved;
      }
      for (const Box& b : axes) moved = line.Clear(&DimensionLine::Text, b, gap) || moved;
    }
    if (moved) line.at = start;
    solids.push_back(line.Line());
    solids.push_back(line.Text());
    layout.texts.push_back(line.Text());
  };
  for (int32_t g = 1; g <= 3; ++g) {
    if (GroupCount(model, g) == 0) continue;
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    GroupRange(model, g, x0, x1, y0, y1);
    const double w = x1 - x0;
    const double h = y1 - y0;
    const double o = 0.25 * std::max(w, h);
    OutlineDimensions& dims = layout.outline[g - 1];
    // The second casting takes its dimensions on the sides opposite the others'.
    if (g == kGroupSecondCasting) {
      dims.horizontal = {false, -x1, w, o - y0, 1};
      dims.vertical = {true, -y1, h, -(x1 + o), -1};
    } else {
      dims.horizontal = {false, -x1, w, -(y1 + o), -1};
      dims.vertical = {true, -y1, h, o - x0, 1};
    }
    place(dims.horizontal);
    place(dims.vertical);
  }

  layout.taken = std::move(solids);
  layout.taken.insert(layout.taken.end(), axes.begin(), axes.end());
  layout.gap = gap;
  return layout;
}

// Where the legend starts: at 1.2 drawing sizes, or right of everything it
// would touch there (the layout's boxes, the labels of the neutral axes).
double LegendX(const std::vector<LegendLine>& legend, const SectionLayout& layout,
               const std::vector<PlacedLabel>& labels, double drawingSize) {
  const double start = 1.2 * drawingSize;
  double x = start;
  const double size = LegendSizeFactor(drawingSize);
  const double lineHeight = kTextStyleHeight[0] * size;
  double width = 0.0;
  for (const LegendLine& line : legend) width = std::max(width, TextWidth(line.length, lineHeight));
  const double bottom = -kLegendLineStep * size * static_cast<double>(legend.size() - 1) - lineHeight;
  std::vector<Box> obstacles = layout.taken;
  for (const PlacedLabel& a : labels) obstacles.push_back({a.x - a.radius, a.x + a.radius, a.y - a.radius, a.y + a.radius});
  bool moved = true;
  for (int32_t pass = PlacingPasses(obstacles.size()); moved && pass > 0; --pass) {
    moved = false;
    for (const Box& b : obstacles) {
      if (!Apart({x, x + width, bottom, 0.0}, b, layout.gap)) {
        x = Onwards(x, b.x1 + layout.gap, 1);
        moved = true;
      }
    }
  }
  return moved ? start : x;
}

void DrawOutline(const SectionModel& model, int32_t group, double entrySize, const OutlineDimensions& dims) {
  const int32_t n = GroupCount(model, group);
  if (n == 0) return;
  DrawingState& d = CurrentDrawingState();
  d.sizeFactor = entrySize;
  d.colour = 12 - 2 * group;
  d.lineType = 2;
  d.dimensionStyle = 1;
  ScopedBlock points(16 * int64_t{n});
  auto* xy = points.As<double>();
  for (int32_t k = 0; k < n; ++k) {
    double x = 0.0, y = 0.0;
    GroupPoint(model, group, k, x, y);
    xy[2 * k] = -x;
    xy[2 * k + 1] = -y;
  }
  WriteVexPolylineXY(xy, n, 16, 1);

  d.sizeFactor = DimensionSizeFactor(d.drawingSize);
  const DimensionLine& across = dims.horizontal;
  const DimensionLine& up = dims.vertical;
  WriteVexDimension(across.start, across.at, 0.0, &across.length, 1);
  WriteVexDimension(up.at, up.start, kHalfPi, &up.length, 1);
}

// The size of a bar or tendon of the area against its nominal diameter;
// 1 at the fixed size.
double PointScale(double area, double nominal) {
  if (DocSettings().barDrawingSize == 1) return 1.0;
  const double diameter = std::sqrt(std::max(0.0, 4.0 * area / std::numbers::pi));
  return std::max(0.004, diameter) / nominal;
}

}  // namespace

bool LoadConditionResultSet(int32_t packetCode, int32_t condition, MtaGroupResult* rows) {
  if (condition < 1 || condition > kMaxLoadConditions) return false;
  int32_t size = 0, items = 0, state = 0;
  const auto* data = static_cast<const std::byte*>(BoxPacketGet(size, items, packetCode, state));
  if (data == nullptr || int64_t{size} < int64_t{condition} * kMtaResultSetBytes) return false;
  std::memcpy(static_cast<void*>(rows), data + int64_t{condition - 1} * kMtaResultSetBytes, kMtaResultSetBytes);
  return true;
}

void DrawNeutralAxes(const MtaGroupResult* rows, int32_t skip, int32_t suffix, LabelPlaces& places) {
  DrawingState& d = CurrentDrawingState();
  d.textStyle = 1;
  const double s = d.drawingSize;
  const double x1 = d.xmin - 0.5 * s, x2 = d.xmax + 0.5 * s;
  const double y1 = d.ymin - 0.5 * s, y2 = d.ymax + 0.5 * s;
  for (int32_t h = 1; h <= 3; ++h) {
    if (!IsGroupPresent(h) || (h == 3 && skip == 1)) continue;
    const MtaGroupResult& row = rows[h - 1];
    char16_t label[3] = {h == 1 ? u'A' : h == 2 ? u'C' : u'G', 0, 0};
    if ((suffix == 1 || suffix == 2) && h != 3) label[1] = static_cast<char16_t>(u'0' + suffix);
    const double r = std::sqrt(row.cx * row.cx + row.cy * row.cy);
    if (!(r > 0.0)) continue;  // a uniform strain has no neutral axis
    const double u = -row.cx / r;
    const double t = row.cy / r;
    const double theta = std::atan2(u, t);
    double p1x, p1y, p2x, p2y;
    if (std::fabs(t) >= std::fabs(u)) {
      p1x = x1;
      p1y = row.yIntercept + x1 * u / t;
      p2x = x2;
      p2y = row.yIntercept + x2 * u / t;
    } else {
      p1x = row.xIntercept + y1 * t / u;
      p1y = y1;
      p2x = row.xIntercept + y2 * t / u;
      p2y = y2;
    }
    // An axis that passes far from the section (or is not a number) is left out.
    const double limit = 10.0 * s;
    if (!(std::fabs(p1x) <= limit && std::fabs(p1y) <= limit && std::fabs(p2x) <= limit &&
          std::fabs(p2y) <= limit)) {
      continue;
    }
    d.colour = 12 - 2 * h;
    d.lineType = 3;
    WriteVexLine(-p1x, -p1y, -p2x, -p2y);
    d.textAnchor = 5;
    // Just beyond the first end, or on along the axis past the texts there:
    // past a label of a coinciding axis, past a text it meets.
    const double height = kTextStyleHeight[0] * d.sizeFactor;
    const double width = TextWidth(label[1] != 0 ? 2 : 1, height);
    const double length = std::hypot(p2x - p1x, p2y - p1y);
    const double ex = (p2x - p1x) / length, ey = (p2y - p1y) / length;  // outwards, as drawn
    const PlacedLabel at = PlaceLabel(-(p1x - 0.03 * (p2x - p1x)), -(p1y - 0.03 * (p2y - p1y)), width, height, theta,
                                      ex, ey, places);
    places.written.push_back(at);
    Text(at.x, at.y, theta, label);
  }
}

void DrawCompressedZones(const MtaGroupResult* rows) {
  DrawingState& d = CurrentDrawingState();
  const DocumentSettings& settings = DocSettings();
  d.fillStyle = 0;
  ScopedBlock vertexBlock(16 * int64_t{kMaxVertices});
  ScopedBlock partBlock(32 * int64_t{kMaxVertices});
  auto* vertices = vertexBlock.As<Vertex>();
  auto* part = partBlock.As<Vertex>();
  for (int32_t g = 3; g >= 1; --g) {
    if (!IsGroupPresent(g)) continue;
    int32_t count = 0;
    GetGroupVertices(vertexBlock.As<double>(), count, 1000 + g, kMaxVertices);
    const MtaGroupResult& row = rows[g - 1];
    const bool tension = g == kGroupSteel || (g == kGroupConcrete && settings.concreteTension == 1) ||
                         (g == kGroupSecondCasting && settings.words[kWordSecondCastingTension] == 1);
    for (int32_t side = 0; side < (tension ? 2 : 1); ++side) {
      const double sign = side == 0 ? 1.0 : -1.0;  // strain at most 0, then at least 0
      int32_t n = 0;
      ClipPolygonHalfPlane(sign * row.cx, sign * row.cy, sign * row.ez, vertices, count, part, n);
      if (n < 1) continue;
      d.colour = side == 0 ? (g == kGroupSteel ? 10 : 7) : (g == kGroupSteel ? 9 : 6);
      ScopedBlock coordinates(16 * int64_t{n});
      double* x = coordinates.As<double>();
      double* y = x + n;
      for (int32_t k = 0; k < n; ++k) {
        x[k] = -part[k].x;
        y[k] = -part[k].y;
      }
      WriteVexFill(x, y, n);
    }
  }
}

void DrawStressOverlay(LabelPlaces& places) {
  const int32_t k = CurrentLoadCondition();
  MtaGroupResult first[6], final[6];
  const bool haveFirst = LoadConditionResultSet(kPkMtaResults1, k, first);
  const bool haveFinal = LoadConditionResultSet(kPkMtaResults2, k, final);
  int32_t imposed = 0;
  HasImposedDeformations(imposed);
  int32_t size = 0, items = 0, state = 0;
  BoxPacketGet(size, items, 1000 + kGroupSecondCasting, state);
  const int32_t kase = imposed != 0 ? 2 : state == 1 ? 3 : 1;
  if ((kase != 2 && !haveFirst) || (kase != 1 && !haveFinal)) return;

  SizeFactorScope sizeFactor;
  DrawingState& d = CurrentDrawingState();
  d.sizeFactor = DimensionSizeFactor(d.drawingSize);
  switch (kase) {
    case 1:
      DrawNeutralAxes(first, 1, 0, places);
      DrawCompressedZones(first);
      break;
    case 2:
      DrawNeutralAxes(final, 0, 0, places);
      DrawCompressedZones(final);
      break;
    default:
      DrawNeutralAxes(first, 1, 1, places);
      DrawNeutralAxes(final, 0, 2, places);
      DrawCompressedZones(final);
      break;
  }
}

void DrawSection(int32_t withStresses) {
  DrawingState& d = CurrentDrawingState();
  SizeFactorScope sizeFactor;
  GroupFlagsScope flags;
  ScopedBlock modelBlock(static_cast<int64_t>(sizeof(SectionModel)));
  SectionModel& model = *modelBlock.As<SectionModel>();
  if (BuildDrawingSectionModel(model) == 0) flags.ShowGroupsOf(model);

  // The extents hold every group and the origin.
  d.xmin = d.xmax = d.ymin = d.ymax = d.zmin = d.zmax = 0.0;
  d.drawingSize = 1.0;
  for (int32_t g = 1; g <= 6; ++g) {
    if (GroupCount(model, g) == 0) continue;
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    GroupRange(model, g, x0, x1, y0, y1);
    d.xmin = std::min(d.xmin, x0);
    d.xmax = std::max(d.xmax, x1);
    d.ymin = std::min(d.ymin, y0);
    d.ymax = std::max(d.ymax, y1);
    UpdateDrawingSize(d);
  }
  const DrawingState extents = d;
  std::vector<LegendLine> legend;
  MtaGroupResult rows[6];
  if (withStresses == 1 && LoadConditionResultSet(kPkMtaResults2, CurrentLoadCondition(), rows)) {
    legend = StressLegendLines(rows);
  }
  const SectionLayout layout = LayOut(model, extents);

  if (withStresses == 1) {
    LabelPlaces places{layout.texts, {}};
    DrawStressOverlay(places);
    if (!legend.empty()) DrawStressLegend(legend, LegendX(legend, layout, places.written, extents.drawingSize));
    d.sizeFactor = sizeFactor.Entry();
  }

  DrawAxes(extents);
  for (int32_t g = 1; g <= 3; ++g) DrawOutline(model, g, sizeFactor.Entry(), layout.outline[g - 1]);

  // A point whose size no number holds (a bar of a diameter of 1e120 m in
  // a drawing of 1e254 m: the product overflows) is left out; the drawing
  // shows the rest.
  d.colour = 11;
  for (int32_t g = 4; g <= 5; ++g) {
    d.pointStyle = g - 3;
    const int32_t n = GroupCount(model, g);
    for (int32_t k = 0; k < n; ++k) {
      const BarRow bar = model.bars[g - 4].Row(k);
      d.sizeFactor = (1.0 + d.drawingSize) * 0.5 * PointScale(bar.area, 0.016);
      if (std::isfinite(d.sizeFactor)) WriteVexPoint(-bar.x, -bar.y, 0.0);
    }
  }
  d.colour = 2;
  d.pointStyle = 3;
  const int32_t tendons = GroupCount(model, kGroupTendons);
  for (int32_t k = 0; k < tendons; ++k) {
    const TendonRow& tendon = model.tendons[k];
    d.sizeFactor = sizeFactor.Entry() * PointScale(tendon.area, 0.011);
    if (std::isfinite(d.sizeFactor)) WriteVexPoint(-tendon.x, -tendon.y, 0.0);
  }
}

}  // namespace ek
