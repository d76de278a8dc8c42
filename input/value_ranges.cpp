#include "input/value_ranges.h"

#include <cmath>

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

// The quantity of a composite code's last two digits (that of the units core).
Dimensions CompositeQuantity(int32_t q) {
  switch (q) {
    case 11: return {1, 0, 0};
    case 12: return {2, 0, 0};
    case 13: return {3, 0, 0};
    case 14: return {4, 0, 0};
    case 21: return {-1, 0, 0};
    case 22: return {-2, 0, 0};
    case 30: return {2, 1, 0};   // a force: a stress over an area
    case 31: return {3, 1, 0};   // a moment
    case 32: return {4, 1, 0};
    case 41: return {1, 1, 0};   // a force per length
    case 42: return {0, 1, 0};   // a stress
    case 43: return {-1, 1, 0};
    case 50: return {0, 0, 1};
    case 51: return {-1, 0, 1};  // a curvature
    case 52: return {-2, 0, 1};
    default: return {};          // 0 and 20: plain numbers and strains
  }
}

Dimensions QuantityOf(int32_t unitCode) {
  if (unitCode < 0) return CompositeQuantity(-unitCode % 100);
  switch (unitCode) {
    case 1000:
    case 1001: return {0, 0, 1};
    case 1100:
    case 1101: return {1, 0, 0};
    case 1102: return {2, 0, 0};
    case 1103:
    case 1104: return {3, 0, 0};  // volumes and static moments
    case 1105: return {4, 0, 0};  // second moments of area
    case 1400:
    case 1401: return {2, 1, 0};
    case 1403: return {3, 1, 0};
    case 1406:
    case 1410: return {0, 1, 0};  // moduli and stresses
    default: return {};
  }
}

}  // namespace

ValueRange RangeOfUnit(int32_t unitCode) { return RangeOf(QuantityOf(unitCode)); }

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
