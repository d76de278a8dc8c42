// The integers of the program's texts: blanks, an optional sign and digits,
// blanks only at the end.
#pragma once

#include <cstdint>

namespace ek::platform {

int32_t FirstNonDigit(const char* text, int32_t length);
int32_t CheckIntegerText(const char* text, int32_t length);
int32_t StringToInt4(int32_t& value, const char* text, int32_t length);

}  // namespace ek::platform
