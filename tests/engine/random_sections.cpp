/*
 * Builds pseudo-random cross-sections in the test document, so that sweep tests can run the engine
 * over many shapes, materials and settings. Each draw comes from one SweepRandom, whose 64-bit
 * state fixes the sequence, so adding, removing or reordering a draw changes everything drawn
 * after it. PutRandomSection empties the document, draws the settings, then lets the family number
 * pick the outline, and the materials, bars, tendons and imposed strains follow from that outline.
 * Helpers at the top make outlines through the engine's shape functions and find points inside
 * them by trial. The returned SweepSection records what was really put, which can be less than the
 * section's name suggests.
 */
#include "tests/engine/random_sections.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/geometry.h"
#include "engine/shapes.h"
#include "store/element_record.h"
#include "store/groups.h"

namespace ek::test {
namespace {

// Even-odd rule: a ray from the point towards greater x flips the answer at each edge it crosses.
// Comparing with > at both ends counts a vertex shared by two edges once, and skips horizontal
// edges, so the division by b.y − a.y cannot meet zero.
bool Inside(const std::vector<Vertex>& poly, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vertex& a = poly[i];
    const Vertex& b = poly[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Projects the point on each edge, the closing one included, and clamps t to 0..1 so that beyond
// an end the distance is to the vertex. A repeated vertex gives an edge of length zero, for which
// t stays 0. The distance has no sign: a point outside gets a positive one too, so callers must
// test Inside as well.
double EdgeDistance(const std::vector<Vertex>& poly, double x, double y) {
  double best = 1e300;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vertex& a = poly[i];
    const Vertex& b = poly[(i + 1) % poly.size()];
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((x - a.x) * dx + (y - a.y) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
  }
  return best;
}

// The least and greatest coordinates of the polygon's vertices.
void Bounds(const std::vector<Vertex>& poly, double& x0, double& x1, double& y0, double& y1) {
  // Starting from inverted limits lets the first vertex set all four; an empty polygon would leave
  // them inverted.
  x0 = y0 = 1e300;
  x1 = y1 = -1e300;
  for (const Vertex& v : poly) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
}

// Up to count points inside the polygon at least cover from its edges.
std::vector<Vertex> PointsInside(SweepRandom& random, const std::vector<Vertex>& poly, int32_t count, double cover) {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  Bounds(poly, x0, x1, y0, y1);
  std::vector<Vertex> points;
  // Rejection sampling over the bounding box, with at most 400 tries for each point wanted. Thin
  // outlines can therefore yield fewer points than asked, or none, and callers must use the
  // returned size. Nothing keeps the points apart from one another.
  for (int32_t attempt = 0; attempt < 400 * count && static_cast<int32_t>(points.size()) < count; ++attempt) {
    const double x = random.Uniform(x0, x1), y = random.Uniform(y0, y1);
    if (Inside(poly, x, y) && EdgeDistance(poly, x, y) >= cover) points.push_back({x, y});
  }
  return points;
}

// The shorter side of the bounding box, used to shrink the cover on small sections: at 0.2 m the
// bars' cover is min(0.04, 0.15 · 0.2) = 0.03 m.
double Size(const std::vector<Vertex>& poly) {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  Bounds(poly, x0, x1, y0, y1);
  return std::min(x1 - x0, y1 - y0);
}

// The vertices of a parametric shape.
std::vector<Vertex> Shape(int32_t shape, const double* dims, int32_t dimCount, double xo, double yo,
                          int32_t sides = 0) {
  // The origin takes slots 0 and 1 and the dimensions follow from slot 2; slots not given stay
  // zero.
  double params[kMaxShapeParams] = {};
  params[0] = xo;
  params[1] = yo;
  for (int32_t i = 0; i < dimCount; ++i) params[2 + i] = dims[i];
  // The number of sides is an integer stored in the first bytes of the slot of the second
  // dimension, not converted to a double. The caller passes 0.0 there, so the remaining bytes are
  // zero.
  if (shape == kShapeRegularPolygon) std::memcpy(&params[3], &sides, sizeof sides);
  int32_t n = 0;
  EXPECT_EQ(GetSezGeoNV(params, n, shape), 0) << shape;
  // The coordinates are written into a buffer of the largest size, then cut to the count n
  // obtained first.
  std::vector<Vertex> v(kMaxVertices);
  EXPECT_EQ(GetSezGeoXY(params, v.data(), shape), 0) << shape;
  v.resize(static_cast<size_t>(n));
  return v;
}

}  // namespace

// The state moves by a fixed step and wraps modulo 2^64; the shifts and products only scramble the
// value returned, not the state.
uint64_t SweepRandom::Next() {
  // SplitMix64.
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double's significand holds, and scales by 2^-53: the result
// is exact, may be 0 and stays below 1.
double SweepRandom::Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

double SweepRandom::Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

// Both ends are included: Integer(3, 10) takes the remainder by 8 and gives 3 to 10. It needs hi ≥
// lo, since hi = lo − 1 would divide by zero.
int32_t SweepRandom::Integer(int32_t lo, int32_t hi) {
  return lo + static_cast<int32_t>(Next() % static_cast<uint64_t>(hi - lo + 1));
}

void RandomSectionTest::PutConcrete(SweepRandom& random, int32_t group, double scale) {
  const double rck = random.Uniform(25, 55) * kMPa * scale;
  const double e = 200000 * kMPa / 15;
  const bool tension = group == kGroupConcrete ? DocSettings().concreteTension != 0
                                               : DocSettings().words[kWordSecondCastingTension] != 0;
  PutMaterial(5200 + group, {rck, e, 15, -0.32 * rck, tension ? 0.03 * rck : 0.0},
              {rck, 0.83 * rck, 22000 * kMPa * std::pow(0.83 * rck / 10 / kMPa + 0.8, 0.3), 1.5, 0, 0, -0.002,
               -0.0035, -0.00175, -0.0035});
}

// The limits of ±0.57·fyk make ±256.5 MPa for the 450 MPa steel, which is drawn four times in
// five.
void RandomSectionTest::PutBarSteel(SweepRandom& random, int32_t group) {
  const double fyk = random.Chance(0.8) ? 450 * kMPa : 500 * kMPa;
  PutMaterial(5200 + group, {fyk, kEs, 15, -0.57 * fyk, 0.57 * fyk},
              {fyk, 1.2 * fyk, kEs, 1.15, random.Chance(0.5) ? 0.0675 : 0.01, 0.075});
}

SweepSection RandomSectionTest::PutRandomSection(SweepRandom& random, int32_t family) {
  BoxFree(DocumentBox());
  BoxInit(DocumentBox());
  // The presence flags are cleared separately from the box; otherwise a group of the previous
  // section would still be marked present.
  std::memset(GroupPresentFlags(), 0, sizeof(int32_t) * 6);
  DocumentSettings& s = DocSettings();
  SetNewDocumentSettings(s);
  SweepSection out;
  out.family = family;
  const bool confined = family == 10;
  // The confined family works only with kMethodSlu here, and the short circuit then makes no draw
  // for the method. The method is settled first because the prestress, the first-phase actions and
  // the analysis type depend on it.
  out.method = confined || random.Chance(0.6) ? kMethodSlu : kMethodMta;
  s.calcMethod = out.method;
  s.referenceSystem = random.Integer(1, 3);
  s.words[kWordConcreteLaw] = confined ? (random.Chance(0.5) ? 101 : 103) : random.Integer(101, 103);
  s.words[kWordSteelLaw] = random.Integer(201, 202);
  s.words[kWordBarLaw] = random.Integer(401, 402);
  s.words[kWordTendonLaw] = random.Integer(501, 503);
  s.concreteTension = random.Chance(0.15) ? 1 : 0;
  s.words[kWordSecondCastingTension] = random.Chance(0.15) ? 1 : 0;
  s.words[kWordDomainPoints] = random.Integer(100, 140);
  // A multiple of 4, so that the angles of the N-Mx and N-My curves are among
  // those of the Mx-My curves.
  s.words[kWordCurvePoints] = 4 * random.Integer(3, 10);
  s.words[kWordLevels3D] = random.Integer(2, 6);

  // One area serves all the bars of a section: radii of 6 to 13 mm give about 1.1e-4 to 5.3e-4 m².
  // putBars captures it by reference, so a family may change it before calling.
  double bar = kPi * std::pow(random.Uniform(0.006, 0.013), 2);
  auto putBars = [&](int32_t group, const std::vector<Vertex>& poly, int32_t count) {
    const std::vector<Vertex> at = PointsInside(random, poly, count, std::min(0.04, 0.15 * Size(poly)));
    // With no room for a single bar the group stays absent, gets no material, and out.bars stays
    // false.
    if (at.empty()) return;
    auto element = std::make_unique<BarElement>();
    std::memset(element.get(), 0, sizeof *element);
    element->head.type = kBarLayoutList;
    element->head.items = static_cast<int32_t>(at.size());
    for (size_t i = 0; i < at.size(); ++i) element->bars[i] = {at[i].x, at[i].y, bar};
    BoxPacketPut(element.get(), sizeof *element, 1, 1000 + group, 1);
    GroupPresentFlags()[group - 1] = 1;
    PutBarSteel(random, group);
    out.bars = true;
  };
  // Stores the outline and marks the group present, but puts no material: whoever calls it must do
  // so for the same group.
  auto putPolygon = [&](int32_t group, const std::vector<Vertex>& v, int32_t shape) {
    auto element = std::make_unique<GeometryElement>();
    std::memset(element.get(), 0, sizeof *element);
    element->head.type = shape;
    element->head.items = static_cast<int32_t>(v.size());
    for (size_t i = 0; i < v.size(); ++i) element->vertices[i] = v[i];
    BoxPacketPut(element.get(), sizeof *element, 1, 1000 + group, 1);
    GroupPresentFlags()[group - 1] = 1;
  };
  auto putSteel = [&](const std::vector<Vertex>& v) {
    putPolygon(kGroupSteel, v, kShapePolygon);
    // The limits are fyk/1.5, about 183 MPa for the 275 MPa grade.
    const double fyk = random.Chance(0.5) ? 275 * kMPa : 355 * kMPa;
    PutMaterial(5201, {fyk, 210000 * kMPa, 15, -fyk / 1.5, fyk / 1.5},
                {fyk, 1.3 * fyk, 210000 * kMPa, 1.05, 0.05, 0.075});
    out.steel = true;
  };
  auto putConcretePolygon = [&](const std::vector<Vertex>& v, int32_t shape) {
    putPolygon(kGroupConcrete, v, shape);
    PutConcrete(random, kGroupConcrete, 1.0);
    out.concrete = true;
  };
  // A concrete outline of the ordinary families.
  auto outline = [&](int32_t kind, std::string& name) -> std::vector<Vertex> {
    // The origin is drawn for every kind, the triangle included, though that one ignores it.
    const double xo = random.Uniform(-0.2, 0.2), yo = random.Uniform(-0.2, 0.2);
    switch (kind) {
      case 0: {
        const double d[2] = {random.Uniform(0.2, 1.0), random.Uniform(0.25, 1.2)};
        name = "rectangle";
        return Shape(kShapeRectangleXY, d, 2, xo, yo);
      }
      case 1: {
        const int32_t shapes[5] = {kShapeT, kShapeInvertedT, kShapeL, kShapeInvertedL, kShapeI};
        const int32_t shape = shapes[random.Integer(0, 4)];
        if (shape == kShapeI) {
          const double h = random.Uniform(0.4, 1.2);
          // Values in braces are evaluated left to right, so the order of these draws is fixed.
          // The last four add up to at most 0.4·h + 0.1, that is 0.26 for h = 0.4, and so stay
          // below the height.
          const double d[8] = {random.Uniform(0.3, 1.0), random.Uniform(0.12, 0.3), random.Uniform(0.3, 1.0), h,
                               random.Uniform(0.08, 0.2) * h, random.Uniform(0.0, 0.05), random.Uniform(0.0, 0.05),
                               random.Uniform(0.08, 0.2) * h};
          name = "I";
          return Shape(shape, d, 8, xo, yo);
        }
        const double b = random.Uniform(0.4, 1.2), h = random.Uniform(0.4, 1.2);
        // The last two dimensions are fractions of b and h, so they fit in the outline whatever
        // its size.
        const double d[4] = {b, h, random.Uniform(0.15, 0.6) * b, random.Uniform(0.15, 0.4) * h};
        name = shape == kShapeT ? "T" : shape == kShapeInvertedT ? "inverted T" : shape == kShapeL ? "L" : "inverted L";
        return Shape(shape, d, 4, xo, yo);
      }
      case 2: {
        const int32_t pick = random.Integer(0, 2);
        if (pick == 0) {
          const double d[1] = {random.Uniform(0.3, 1.2)};
          name = "circle";
          return Shape(kShapeCircle, d, 1, xo, yo);
        }
        if (pick == 1) {
          const double d[2] = {random.Uniform(0.3, 1.2), 0.0};
          name = "regular polygon";
          return Shape(kShapeRegularPolygon, d, 2, xo, yo, random.Integer(3, 12));
        }
        const double d[2] = {random.Uniform(0.3, 1.2), random.Uniform(0.3, 1.2)};
        name = "ellipse";
        return Shape(kShapeEllipse, d, 2, xo, yo);
      }
      case 3: {
        const double de = random.Uniform(0.5, 1.4);
        if (random.Chance(0.5)) {
          const double d[2] = {de, random.Uniform(0.4, 0.8) * de};
          name = "ring";
          return Shape(kShapeCircularRing, d, 2, xo, yo);
        }
        const double dey = random.Uniform(0.5, 1.4), f = random.Uniform(0.4, 0.8);
        // One ratio f for both axes keeps the inner ellipse similar to the outer one, so the two
        // cannot touch.
        const double d[4] = {de, dey, f * de, f * dey};
        name = "elliptic ring";
        return Shape(kShapeEllipticRing, d, 4, xo, yo);
      }
      case 4: {
        const int32_t spikes = random.Integer(3, 40);
        const double r0 = random.Uniform(0.2, 0.6), depth = random.Uniform(0.2, 0.7);
        std::vector<Vertex> v;
        const double turn = random.Uniform(0, kPi);
        // The angle grows by π/spikes at each vertex over exactly one turn and the radius stays
        // positive, so the outline runs counterclockwise without crossing itself. The jitter may
        // flatten a spike: at depth 0.2 an inner vertex can reach 0.92·r0 while an outer one falls
        // to 0.85·r0.
        for (int32_t i = 0; i < 2 * spikes; ++i) {
          const double t = turn + i * kPi / spikes;
          const double r = (i % 2 == 0 ? r0 : r0 * (1 - depth)) * random.Uniform(0.85, 1.15);
          v.push_back({xo + r * std::cos(t), yo + r * std::sin(t)});
        }
        name = "star";
        return v;
      }
      default: {
        std::vector<Vertex> v;
        for (;;) {
          v.clear();
          for (int32_t i = 0; i < 3; ++i) v.push_back({random.Uniform(-0.5, 0.5), random.Uniform(-0.5, 0.5)});
          // Twice the signed area. Triangles under 0.025 m² are drawn again, since slivers leave
          // no room for bars, and a clockwise one has two vertices swapped to run
          // counterclockwise.
          const double a = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
          if (std::fabs(a) < 0.05) continue;
          if (a < 0) std::swap(v[1], v[2]);
          break;
        }
        name = "triangle";
        return v;
      }
    }
  };

  std::string name;
  switch (family) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: {
      std::vector<Vertex> v = outline(family, name);
      // Half the triangles are small (a tenth to four tenths of their size)
      // with heavy bars, a few to a section: the bars then govern much of
      // the boundary, and along a side of the region turning about a bar at
      // its limit N runs over most of its range within a few samples.
      if (family == 5 && random.Chance(0.5)) {
        const double scale = random.Uniform(0.1, 0.4);
        // Scaling about the origin by a positive factor keeps the counterclockwise order. The
        // heavier bar must be set here, ahead of the putBars call below.
        for (Vertex& p : v) p = {p.x * scale, p.y * scale};
        bar = kPi * std::pow(random.Uniform(0.007, 0.016), 2);
        name = "small triangle";
      }
      putConcretePolygon(v, kShapePolygon);
      putBars(kGroupBars, v, family == 5 ? random.Integer(1, 3) : random.Integer(1, 16));
      break;
    }
    case 6: {
      const int32_t kinds[3] = {0, 1, 5};
      const std::vector<Vertex> v = outline(kinds[random.Integer(0, 2)], name);
      name += " with tendons";
      putConcretePolygon(v, kShapePolygon);
      if (random.Chance(0.7)) putBars(kGroupBars, v, random.Integer(1, 8));
      const std::vector<Vertex> at = PointsInside(random, v, random.Integer(1, 6), std::min(0.05, 0.15 * Size(v)));
      // When no tendon fits, the section goes on without any although its name mentions them;
      // out.tendons tells the truth.
      if (!at.empty()) {
        auto element = std::make_unique<TendonElement>();
        std::memset(element.get(), 0, sizeof *element);
        element->head.type = kTendonLayoutList;
        element->head.items = static_cast<int32_t>(at.size());
        const double fptk = 1860 * kMPa, ep = 195000 * kMPa;
        for (size_t i = 0; i < at.size(); ++i) {
          const double alfa = random.Chance(0.5) ? 0.0 : random.Uniform(0.0, 0.35);
          // With kMethodMta the prestress stays under the limit of 0.6·fptk = 1116 MPa put below,
          // at 558 to about 1060 MPa. The other method allows 558 to 1395 MPa.
          const double sigma = out.method == kMethodMta ? random.Uniform(0.5, 0.95) * 0.6 * fptk
                                                         : random.Uniform(0.3, 0.75) * fptk;
          element->tendons[i] = {at[i].x, at[i].y, random.Uniform(1e-4, 1e-3), alfa, sigma};
        }
        BoxPacketPut(element.get(), sizeof *element, 1, 1006, 1);
        GroupPresentFlags()[kGroupTendons - 1] = 1;
        PutMaterial(5206, {fptk, ep, 6.5, -0.6 * fptk, 0.6 * fptk},
                    {fptk, 0.9 * fptk, 0.7 * fptk, 0.85 * fptk, 0.9 * fptk, 0.96 * fptk, ep, 1.15, 0.02, 0.035});
        out.tendons = true;
      }
      break;
    }
    case 7: {
      const double b = random.Uniform(0.25, 0.8), h = random.Uniform(0.3, 1.0), h2 = random.Uniform(0.1, 0.4);
      const double b2 = b * random.Uniform(1.0, 2.5), xo = random.Uniform(-0.1, 0.1);
      // The first casting stands on y = 0 and the second starts at y = h, at least as wide and
      // centred on the same xo, so they share an edge without overlapping.
      const std::vector<Vertex> first = {{xo + b / 2, 0}, {xo + b / 2, h}, {xo - b / 2, h}, {xo - b / 2, 0}};
      const std::vector<Vertex> second = {{xo + b2 / 2, h}, {xo + b2 / 2, h + h2}, {xo - b2 / 2, h + h2},
                                          {xo - b2 / 2, h}};
      name = "second casting";
      putConcretePolygon(first, kShapePolygon);
      putPolygon(kGroupSecondCasting, second, kShapePolygon);
      PutConcrete(random, kGroupSecondCasting, 0.8);
      putBars(kGroupBars, first, random.Integer(2, 8));
      if (random.Chance(0.6)) putBars(kGroupSecondBars, second, random.Integer(1, 6));
      out.secondCasting = true;
      // Only this method gets actions for the first phase, scaled to the section: with b = 0.4 and
      // h = 0.5 the axial force lies between −600 kN and 0, and the moment within ±50 kNm.
      if (out.method == kMethodMta) {
        const FirstPhaseActions f1{random.Uniform(-0.3, 0.0) * b * h * 10 * kMPa, 0.0,
                                   random.Uniform(-0.05, 0.05) * b * h * h * 10 * kMPa};
        BoxPacketPut(&f1, sizeof f1, 1, kPkFirstPhaseActions, 0);
      }
      break;
    }
    case 8: {
      const double d[5] = {random.Uniform(0.1, 0.3), random.Uniform(0.006, 0.015), random.Uniform(0.15, 0.6),
                           random.Uniform(0.008, 0.025), random.Uniform(0.0, 0.02)};
      if (random.Chance(0.6)) {
        name = "rolled I";
        putSteel(Shape(kShapeRolledI, d, 5, random.Uniform(-0.1, 0.1), random.Uniform(-0.1, 0.1)));
      } else {
        const double t[4] = {random.Uniform(0.1, 0.4), random.Uniform(0.1, 0.5), random.Uniform(0.01, 0.04),
                             random.Uniform(0.01, 0.04)};
        name = "steel T";
        putSteel(Shape(kShapeT, t, 4, 0.0, 0.0));
      }
      break;
    }
    case 9: {
      const double h = random.Uniform(0.2, 0.5);
      const double d[5] = {random.Uniform(0.1, 0.25), random.Uniform(0.006, 0.012), h, random.Uniform(0.008, 0.02),
                           0.0};
      std::vector<Vertex> steel = Shape(kShapeRolledI, d, 5, 0.0, h / 2);
      putSteel(steel);
      const double bs = random.Uniform(0.6, 1.8), hs = random.Uniform(0.1, 0.25);
      // The slab's underside is at y = h, the top of the rolled I, whose origin was placed at h/2.
      const std::vector<Vertex> slab = {{bs / 2, h}, {bs / 2, h + hs}, {-bs / 2, h + hs}, {-bs / 2, h}};
      putConcretePolygon(slab, kShapePolygon);
      // A count of 0 is allowed: PointsInside then returns no points and the group is left out.
      putBars(kGroupBars, slab, random.Integer(0, 8));
      name = "steel under a slab";
      break;
    }
    case 10: {
      out.confinedMode = random.Integer(1, 2);
      s.confinedMode = out.confinedMode;
      ConfinedConcreteData data{};
      std::vector<Vertex> v;
      if (random.Chance(0.5)) {
        const double b = random.Uniform(0.3, 0.9), h = random.Uniform(0.3, 0.9);
        const double d[2] = {b, h};
        v = Shape(kShapeRectangleXY, d, 2, 0.0, 0.0);
        // Unlike the other families, this one keeps the shape's own code and parameters with the
        // vertices, instead of storing a plain polygon.
        PutPolygon(kGroupConcrete, {v[0], v[1], v[2], v[3]}, kShapeRectangleXY, {0.0, 0.0, b, h});
        // The core is 4 cm inside each face. The sides are at least 0.3 m, so putBars uses its
        // full cover of 0.04 m and the bars fall within the core.
        data.bx = b - 0.08;
        data.by = h - 0.08;
        name = "confined rectangle";
      } else {
        const double dd = random.Uniform(0.3, 1.0);
        const double d[1] = {dd};
        v = Shape(kShapeCircle, d, 1, 0.0, 0.0);
        auto element = std::make_unique<GeometryElement>();
        std::memset(element.get(), 0, sizeof *element);
        element->head.type = kShapeCircle;
        element->head.items = static_cast<int32_t>(v.size());
        for (size_t i = 0; i < v.size(); ++i) element->vertices[i] = v[i];
        // Same layout as in Shape: the origin in slots 0 and 1, left zero by the memset, then the
        // diameter.
        element->params[2] = dd;
        element->head.rows = 3;
        BoxPacketPut(element.get(), sizeof *element, 1, 1002, 1);
        GroupPresentFlags()[kGroupConcrete - 1] = 1;
        data.d0 = dd - 0.08;
        name = "confined circle";
      }
      BoxPacketPut(&data, sizeof data, 1, kPkConfinedConcrete, 0);
      PutConcrete(random, kGroupConcrete, 1.0);
      const double rck = random.Uniform(35, 70) * kMPa;
      // Compression strains are negative. Subtracting a positive amount keeps ecu beyond ec2,
      // between −0.0045 and −0.017.
      const double ec2 = -random.Uniform(0.0025, 0.005), ecu = ec2 - random.Uniform(0.002, 0.012);
      // The first list, which carries the values for kMethodMta, is empty because this family does
      // not use that method.
      PutMaterial(5207, {}, {rck, 0.83 * rck, 30000 * kMPa, 1.5, 0, 0, ec2, ecu, 0.9 * ec2, ecu});
      putBars(kGroupBars, v, random.Integer(4, 12));
      // Set by hand, since this case does not go through putConcretePolygon.
      out.concrete = true;
      name += out.confinedMode == 1 ? " (core)" : " (core and cover)";
      break;
    }
    default: {
      // Any ordinary family with imposed strains on its groups.
      const int32_t base = random.Integer(0, 9);
      if (base == 8) {
        const double t[4] = {random.Uniform(0.1, 0.4), random.Uniform(0.1, 0.5), random.Uniform(0.01, 0.04),
                             random.Uniform(0.01, 0.04)};
        putSteel(Shape(kShapeT, t, 4, 0.0, 0.0));
        name = "steel T";
      } else if (base == 9 || base == 7 || base == 6) {
        // Bases 6, 7 and 9 fall back to a rectangle or a flanged outline, so this family has
        // neither tendons nor a second casting.
        const std::vector<Vertex> v = outline(random.Integer(0, 1), name);
        putConcretePolygon(v, kShapePolygon);
        putBars(kGroupBars, v, random.Integer(2, 10));
      } else {
        const std::vector<Vertex> v = outline(base, name);
        putConcretePolygon(v, kShapePolygon);
        putBars(kGroupBars, v, random.Integer(1, 10));
      }
      for (int32_t g = 1; g <= 5; ++g) {
        // Absent groups are skipped before the draw and so use up no random number. Each present
        // group is left out with probability 0.3, so a section may end with no imposed strain and
        // out.imposed false.
        if (!IsGroupPresent(g) || random.Chance(0.3)) continue;
        PutPlane(g, random.Uniform(-3e-4, 3e-4), random.Uniform(-1e-3, 1e-3), random.Uniform(-1e-3, 1e-3));
        out.imposed = true;
      }
      name += " with imposed strains";
      break;
    }
  }
  out.name = name;
  // Types 1 to 3 are drawn only with kMethodMta. The type goes both to the result and to the
  // settings, which must agree.
  if (out.method == kMethodSlu) {
    out.type = random.Integer(4, 7);
  } else {
    out.type = random.Integer(1, 7);
  }
  s.analysisType = out.type;
  return out;
}

}  // namespace ek::test
