#include "store/typed_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "bridge/bridge.h"

namespace ek {
namespace {

template <typename T>
T Read(const void* value) {
  T v{};
  std::memcpy(&v, value, sizeof v);
  return v;
}

}  // namespace

bool ParseNumberFormat(std::string_view format, NumberFormat& out) {
  size_t i = 0;
  if (i >= format.size() || format[i++] != '%') return false;
  if (i < format.size() && format[i] == '+') {
    out.plus = true;
    ++i;
  }
  if (i < format.size() && format[i] == '.') {
    ++i;
    int digits = 0;
    int value = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9' && digits < 2) {
      value = value * 10 + (format[i++] - '0');
      ++digits;
    }
    out.precision = value;
  }
  if (i + 1 != format.size()) return false;
  const char c = format[i];
  if (c != 'f' && c != 'e' && c != 'g' && c != 'E' && c != 'G') return false;
  out.conversion = c;
  return true;
}

std::string FormatNumber(double v, const NumberFormat& f) {
  char buf[512];
  const int p = f.precision < 0 ? 6 : f.precision;
  const size_t size = sizeof buf;
  int n = 0;
  switch (f.conversion) {
    case 'f': n = f.plus ? std::snprintf(buf, size, "%+.*f", p, v) : std::snprintf(buf, size, "%.*f", p, v); break;
    case 'e': n = f.plus ? std::snprintf(buf, size, "%+.*e", p, v) : std::snprintf(buf, size, "%.*e", p, v); break;
    case 'E': n = f.plus ? std::snprintf(buf, size, "%+.*E", p, v) : std::snprintf(buf, size, "%.*E", p, v); break;
    case 'g': n = f.plus ? std::snprintf(buf, size, "%+.*g", p, v) : std::snprintf(buf, size, "%.*g", p, v); break;
    default: n = f.plus ? std::snprintf(buf, size, "%+.*G", p, v) : std::snprintf(buf, size, "%.*G", p, v); break;
  }
  if (n < 0) return {};
  return std::string(buf, std::min(static_cast<size_t>(n), size - 1));
}

std::string FormatTypedValue(const void* value, int32_t row, int32_t kind, int32_t byteSize, int32_t unitCode,
                             std::string_view format, double factor) {
  if (kind == kStoreRowNumber) return std::to_string(row);
  if (value == nullptr) return {};
  switch (kind) {
    case kStoreInt1:
    case kStoreBool1: return std::to_string(Read<int8_t>(value));
    case kStoreInt2:
    case kStoreBool2: return std::to_string(Read<int16_t>(value));
    case kStoreInt4:
    case kStoreBool4: return std::to_string(Read<int32_t>(value));
    case kStoreReal4:
    case kStoreReal8: {
      NumberFormat f;
      if (format.empty() || !ParseNumberFormat(format, f)) return {};
      double v = kind == kStoreReal4 ? static_cast<double>(Read<float>(value)) : Read<double>(value);
      v = unitCode == kUnitOffsetCode ? v - factor : v / factor;
      if (!std::isfinite(v)) return std::string(kNotANumberText);
      return FormatNumber(v, f);
    }
    case kStoreAnsi: {
      if (byteSize <= 0) return {};
      const char* text = static_cast<const char*>(value);
      size_t n = 0;
      while (n < static_cast<size_t>(byteSize) && text[n] != '\0') ++n;
      return std::string(text, n);
    }
    case kStoreWide: {
      if (byteSize < 2) return {};
      const int32_t units = byteSize / 2;
      std::u16string text(static_cast<size_t>(units), u'\0');
      std::memcpy(text.data(), value, static_cast<size_t>(units) * 2);
      std::string out;
      WideToAnsiTrimmed(text.data(), out, units);
      return out;
    }
    default: return {};
  }
}

void PadToWidth(std::string& text, int32_t width, int32_t mode) {
  if (width <= 0) {
    text.clear();
    return;
  }
  const auto w = static_cast<size_t>(width);
  if (mode == kAlignBlank) {
    text.assign(w, ' ');
  } else if (text.size() > w || text == kNotANumberText) {
    text = " " + std::string(w - 1, '*');
  } else if (mode == kAlignLeft) {
    text.append(w - text.size(), ' ');
  } else {
    text.insert(0, w - text.size(), ' ');
  }
}

}  // namespace ek
