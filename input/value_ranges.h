// The ranges of the values the masks take, by the quantity a field's unit
// code stands for, in one place.
//
// The engine integrates fourth powers of lengths (second moments of area),
// products of stresses with areas and lengths (forces and moments) and the
// squares of those; a number that does not survive them comes back as an
// infinity or as nothing at all (a tiny length to the fourth power is 0). The
// bounds are built from four base bounds:
//
//   lengths     1e-6 m (a micrometre) to 1e4 m (ten kilometres)
//   stresses    1e-3 N/m² to 1e14 N/m² (some 500 times the modulus of steel)
//   angles      1e-9 rad to 1e3 rad
//   numbers     1e-9 to 1e6 (ratios, coefficients, strains)
//
// and each quantity takes the products of its dimensions: an area lies
// within the squares of the lengths, a force within the stresses times the
// areas, a moment within the forces times the lengths. With these bounds the
// integrals the engine forms and their squares stay between 1e-60 and 1e60
// in magnitude, far inside what a double holds, and a real section is orders
// of magnitude inside every bound.
#pragma once

#include <cstdint>

namespace ek {

struct ValueRange {
  double largest = 0.0;           // no value beyond it in magnitude
  double smallestPositive = 0.0;  // no value that must not be zero nearer to 0 than it
};

// The range of a unit code: a unit group (1000-1410), a composite code below 0,
// or 0 and any other code for a plain number.
ValueRange RangeOfUnit(int32_t unitCode);

// The bounds a value of the style's sign class lies within: [-largest,
// largest], from 0 (style 101), from the smallest positive (102), up to 0
// (103), up to minus the smallest positive (104).
void BoundsOfStyle(const ValueRange& range, int32_t style, double& low, double& high);

// Whether the value is a number that the engine can integrate: finite, no
// larger than the range and, when it is not zero, not nearer to 0 than the
// smallest positive while mustNotBeTiny. A value of the wrong sign is left to
// the checks of the sign classes.
bool WithinRange(double value, const ValueRange& range, bool mustNotBeTiny);

}  // namespace ek
