#include "input/value_ranges.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace ek::test {
namespace {

// The range of each quantity the masks use, from the base bounds: lengths
// 1e-6 to 1e4, stresses 1e-3 to 1e14, angles 1e-9 to 1e3, plain numbers 1e-9
// to 1e6; a force is a stress times an area, a negative power of a length
// takes its bounds from the other end.
TEST(ValueRangesTest, RangeOfEachQuantity) {
  struct Case {
    int32_t code;
    double largest;
    double smallestPositive;
  };
  const Case cases[] = {
      {0, 1e6, 1e-9},       {1000, 1e3, 1e-9},    {1001, 1e3, 1e-9},    {1100, 1e4, 1e-6},
      {1101, 1e4, 1e-6},    {1102, 1e8, 1e-12},   {1103, 1e12, 1e-18},  {1104, 1e12, 1e-18},
      {1105, 1e16, 1e-24},  {1400, 1e22, 1e-15},  {1401, 1e22, 1e-15},  {1403, 1e26, 1e-21},
      {1406, 1e14, 1e-3},   {1410, 1e14, 1e-3},   {1402, 1e6, 1e-9},    {1500, 1e6, 1e-9},
      {-1111, 1e4, 1e-6},   {-1212, 1e8, 1e-12},  {-3313, 1e12, 1e-18}, {-2014, 1e16, 1e-24},
      {-1120, 1e6, 1e-9},   {-1121, 1e6, 1e-4},   {-1122, 1e12, 1e-8},  {-1130, 1e22, 1e-15},
      {-1131, 1e26, 1e-21}, {-1132, 1e30, 1e-27}, {-1141, 1e18, 1e-9},  {-1142, 1e14, 1e-3},
      {-1143, 1e20, 1e-7},  {-1150, 1e3, 1e-9},   {-1151, 1e9, 1e-13},  {-1152, 1e15, 1e-17},
      {-1199, 1e6, 1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const ValueRange r = RangeOfUnit(c.code);
    EXPECT_NEAR(r.largest, c.largest, 1e-12 * c.largest);
    EXPECT_NEAR(r.smallestPositive, c.smallestPositive, 1e-12 * c.smallestPositive);
  }
}

}  // namespace
}  // namespace ek::test
