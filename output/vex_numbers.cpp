#include "output/vex_numbers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bridge/bridge.h"
#include "store/ucstring.h"

namespace ek {
namespace {

// A field of the report formatters, turned into the drawing's 8-bit field:
// the '?' fill stays as it is; kNumberPlus puts '+' in the blank left of a
// number that is not negative (no blank left: the number does not fit);
// kNumberStart moves the number to the start. The report fields write only
// ASCII, so each unit is its byte.
template <typename Field>
int32_t FinishField(const Field& field, bool notNegative, char* text, int32_t width, int32_t flags) {
  bool overflow = field[static_cast<size_t>(width) - 1] == u'?';
  int32_t first = 0;
  while (first < width && field[static_cast<size_t>(first)] == u' ') ++first;
  const bool plus = (flags & kNumberPlus) != 0 && notNegative;
  if (!overflow && plus && first == 0) overflow = true;
  if (overflow) {
    std::fill(text, text + width, '?');
    return width;
  }
  std::fill(text, text + width, ' ');
  const int32_t length = width - first + (plus ? 1 : 0);
  const int32_t start = (flags & kNumberStart) != 0 ? 0 : width - length;
  int32_t at = start;
  if (plus) text[at++] = '+';
  for (int32_t k = first; k < width; ++k) text[at++] = static_cast<char>(field[static_cast<size_t>(k)]);
  return (flags & kNumberStart) != 0 ? length : width;
}

}  // namespace

int32_t Real8ToString(double value, char* text, int32_t width, int32_t mode, int32_t decimals, int32_t flags) {
  if (width < 1 || mode < kRealFixed || mode > kRealAuto || decimals < 0 || decimals > 9) {
    FatalError("Real8ToString");
  }
  std::u16string field(static_cast<size_t>(width), u' ');
  Real8ToUString(value, field.data(), width, mode, decimals);
  // NaN is neither negative nor anything else; its field is all '?' already.
  return FinishField(field, !(value < 0.0), text, width, flags);
}

double VexFieldValue(double value) {
  // 9.999999995e-100 and above round to 1.00000000E-99 at nine digits.
  constexpr double kLeastWritten = 9.999999995e-100;
  return std::fabs(value) < kLeastWritten ? 0.0 : value;
}

int32_t Int4ToStringFlags(int32_t value, char* text, int32_t width, int32_t flags) {
  if (width < 1) FatalError("Int4ToString");
  std::string field(static_cast<size_t>(width), ' ');
  Int4ToString(value, field.data(), width);
  return FinishField(field, value >= 0, text, width, flags);
}

}  // namespace ek
