// Texts of the drawings: string-table lines with their values filled in, in
// the display units, ready for the text entities.
#pragma once

#include <cstdint>

namespace ek {

// Room for one line of a drawing.
inline constexpr int32_t kDrawingTextUnits = 256;

// The string of the id with each "[§V]" in turn replaced by one of the reals
// (internal units), converted into the display unit of its unit group and
// formatted in the width (leading blanks trimmed when trim is set), and the
// group's symbol in place of the "[§UdM]" after it. Returns the length.
int32_t DrawingValuesText(char16_t* text, int32_t stringId, const double* values, const int32_t* unitGroups,
                          int32_t count, int32_t width, bool trim);
int32_t DrawingValueText(char16_t* text, int32_t stringId, double value, int32_t unitGroup, int32_t width,
                         bool trim);

// The factor of a unit group's display unit (display = internal / factor);
// 1 for a factor that is not a positive number.
double DisplayFactor(int32_t unitGroup);

// The integer as text without blanks; returns the length.
int32_t IntegerText(int32_t value, char16_t* text);

}  // namespace ek
