#include "output/label_places.h"

#include <algorithm>
#include <cmath>

namespace ek {
namespace {

// Whether a text of the half sizes, centred on (x, y) and turned by the
// angle, meets the box: their shadows overlap on each of the four sides'
// directions.
bool Meets(double x, double y, double halfWidth, double halfHeight, double angle, const TextArea& b) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double ac = std::fabs(c), as = std::fabs(s);
  const double bx = 0.5 * (b.x1 - b.x0), by = 0.5 * (b.y1 - b.y0);
  const double dx = x - 0.5 * (b.x0 + b.x1), dy = y - 0.5 * (b.y0 + b.y1);
  return std::fabs(dx) < bx + ac * halfWidth + as * halfHeight &&
         std::fabs(dy) < by + as * halfWidth + ac * halfHeight &&
         std::fabs(c * dx + s * dy) < halfWidth + ac * bx + as * by &&
         std::fabs(c * dy - s * dx) < halfHeight + as * bx + ac * by;
}

// The step along the unit direction (ex, ey) that takes a label whose text
// meets the box (its centre then lies within its radius of the box) out of
// the box widened by its radius and the gap on every side, and a hundredth
// of that width beyond: its text is then clear of the box by more than the
// gap.
double StepPast(const PlacedLabel& label, const TextArea& b, double gap, double ex, double ey) {
  const double reach = label.radius + gap;
  double step = HUGE_VAL;
  if (ex != 0.0) step = std::min(step, ((ex > 0.0 ? b.x1 + reach : b.x0 - reach) - label.x) / ex);
  if (ey != 0.0) step = std::min(step, ((ey > 0.0 ? b.y1 + reach : b.y0 - reach) - label.y) / ey);
  return step + 0.01 * reach;
}

}  // namespace

int32_t PlacingPasses(std::size_t obstacles) { return 4 * static_cast<int32_t>(obstacles) + 1; }

double TextWidth(int32_t characters, double height) { return 0.75 * height * characters; }

PlacedLabel PlaceLabel(double x, double y, double width, double height, double angle, double ex, double ey,
                       const LabelPlaces& places) {
  const PlacedLabel start{x, y, 0.5 * std::hypot(width, height)};
  PlacedLabel at = start;
  const double gap = 0.25 * height;
  bool moved = true;
  for (int32_t pass = PlacingPasses(places.written.size() + places.texts.size()); moved && pass > 0; --pass) {
    moved = false;
    for (const PlacedLabel& other : places.written) {
      const double dx = at.x - other.x, dy = at.y - other.y;
      const double apart = at.radius + other.radius + gap;
      if (dx * dx + dy * dy >= apart * apart) continue;
      // The step along the direction that puts it a little beyond that distance.
      const double along = dx * ex + dy * ey;
      const double beyond = 1.01 * apart;
      const double step = -along + std::sqrt(along * along - (dx * dx + dy * dy) + beyond * beyond);
      at.x += step * ex;
      at.y += step * ey;
      moved = true;
    }
    for (const TextArea& b : places.texts) {
      if (!Meets(at.x, at.y, 0.5 * width, 0.5 * height, angle, b)) continue;
      const double step = StepPast(at, b, gap, ex, ey);
      at.x += step * ex;
      at.y += step * ey;
      moved = true;
    }
  }
  return moved ? start : at;
}

}  // namespace ek
