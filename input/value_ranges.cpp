#include "input/value_ranges.h"

#include <cmath>

#include "store/units_core.h"

namespace ek {
namespace {

// The base bounds (see the header).
constexpr double kShortestLength = 1e-6;
constexpr double kLongestLength = 1e4;
constexpr double kSmallestStress = 1e-3;
constexpr double kLargestStress = 1e14;
constexpr double kSmallestAngle = 1e-9;
constexpr double kLargestAngle = 1e3;
constexpr double kSmallestNumber = 1e-9;
constexpr double kLargestNumber = 1e6;

// A quantity as the powers of its dimensions: length, stress, angle; a plain
// number has none.
struct Dimensions {
  int length = 0;
  int stress = 0;
  int angle = 0;
};

ValueRange RangeOf(const Dimensions& d) {
  // A negative power of a length takes its bounds from the other end.
  const double longLength = d.length >= 0 ? kLongestLength : kShortestLength;
  const double shortLength = d.length >= 0 ? kShortestLength : kLongestLength;
  ValueRange r;
  r.largest = std::pow(longLength, d.length) * std::pow(kLargestStress, d.stress) * std::pow(kLargestAngle, d.angle);
  r.smallestPositive =
      std::pow(shortLength, d.length) * std::pow(kSmallestStress, d.stress) * std::pow(kSmallestAngle, d.angle);
  if (d.length == 0 && d.stress == 0 && d.angle == 0) r = {kLargestNumber, kSmallestNumber};
  return r;
}

// The dimensions of a quantity of the units core: a force is a stress times an
// area.
Dimensions DimensionsOf(const UnitQuantity& q) { return {q.length + 2 * q.force, q.force, q.angle}; }

}  // namespace

ValueRange RangeOfUnit(int32_t unitCode) { return RangeOf(DimensionsOf(QuantityOfUnit(unitCode))); }

void BoundsOfStyle(const ValueRange& range, int32_t style, double& low, double& high) {
  low = -range.largest;
  high = range.largest;
  switch (style) {
    case 101: low = 0.0; break;
    case 102: low = range.smallestPositive; break;
    case 103: high = 0.0; break;
    case 104: high = -range.smallestPositive; break;
    default: break;
  }
}

bool WithinRange(double value, const ValueRange& range, bool mustNotBeTiny) {
  if (!std::isfinite(value) || std::fabs(value) > range.largest) return false;
  return !mustNotBeTiny || value == 0.0 || std::fabs(value) >= range.smallestPositive;
}

}  // namespace ek
