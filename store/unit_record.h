// The record of one unit-of-measure group, as the program keeps it in memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ek {

// The angle (1000) and force (1400) groups carry a second value and are
// exchanged as 120 bytes; every other group has no second value and is
// exchanged as 112 bytes (the same fields without `second`). In memory every
// group uses this 120-byte form.
struct UnitRecord {
  double factor = 0.0;      // a value is shown as internal value / factor
  double second = 0.0;      // force: newtons per kilogram-force; angle: 0
  uint8_t choice = 0;       // derived: 1 SI, 2 from the base units, 3 user; force: system * 10 + unit
  uint8_t format = 0;       // 1 fixed, 2 exponent, 3 automatic
  uint8_t digits = 0;       // decimal digits, 0-8
  uint8_t flags = 0;        // bit 0: "+" on positive values
  uint8_t reserved[2] = {0, 0};
  int8_t symbolLength = 0;  // 0-16
  int8_t nameLength = 0;    // 0-32
  char16_t symbol[16] = {};
  char16_t name[32] = {};
};
static_assert(sizeof(UnitRecord) == 120);
static_assert(offsetof(UnitRecord, choice) == 16);
static_assert(offsetof(UnitRecord, symbolLength) == 22);
static_assert(offsetof(UnitRecord, symbol) == 24);
static_assert(offsetof(UnitRecord, name) == 56);

// The force factor of a force unit record in newtons: the tens digit of the
// choice byte is the system of units, and 1 is the technical system, whose
// units count in kilograms-force of `second` newtons each.
inline double EffectiveForceFactor(const UnitRecord& force) {
  return (force.choice / 10) % 10 == 1 ? force.factor * force.second : force.factor;
}

}  // namespace ek
