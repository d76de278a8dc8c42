/*
 * Turns values into drawing texts by handing them to the row formatter of the string table, and
 * gives the scale and integer texts that go with them.
 */
#include "output/drawing_text.h"

#include <cmath>

#include "store/ucstring.h"
#include "store/units.h"

namespace ek {

int32_t DrawingValuesText(char16_t* text, int32_t stringId, const double* values, const int32_t* unitGroups,
                          int32_t count, int32_t width, bool trim) {
  constexpr int32_t kMaxValues = 4;
  int32_t widths[kMaxValues], storage[kMaxValues], sizes[kMaxValues], trims[kMaxValues];
  // The descriptor arrays hold four entries, so values beyond the fourth are dropped instead of
  // overrunning them.
  if (count > kMaxValues) count = kMaxValues;
  for (int32_t i = 0; i < count; ++i) {
    widths[i] = width;
    storage[i] = kStorageReal8;
    sizes[i] = 8;
    trims[i] = trim ? 1 : 0;
  }
  MKRowToUCString(text, kDrawingTextUnits, stringId, values, widths, storage, sizes, unitGroups, trims, count);
  return LenUCString(text, kDrawingTextUnits);
}

int32_t DrawingValueText(char16_t* text, int32_t stringId, double value, int32_t unitGroup, int32_t width,
                         bool trim) {
  return DrawingValuesText(text, stringId, &value, &unitGroup, 1, width, trim);
}

double DisplayFactor(int32_t unitGroup) {
  double factor = 1.0;
  int32_t mode = 0, digits = 0, plus = 0;
  ParametriUdM(unitGroup, factor, mode, digits, plus);
  // A zero, negative, infinite or NaN factor becomes 1, so callers can divide by the result.
  return factor > 0.0 && std::isfinite(factor) ? factor : 1.0;
}

int32_t IntegerText(int32_t value, char16_t* text) {
  char16_t field[16];
  Int4ToUString(value, field, 16);
  int32_t n = 0;
  for (char16_t unit : field) {
    // Blanks are dropped wherever they stand. Up to 16 units and the closing zero may be written,
    // so text needs room for 17.
    if (unit != u' ') text[n++] = unit;
  }
  text[n] = 0;
  return n;
}

}  // namespace ek
