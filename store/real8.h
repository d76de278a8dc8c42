// An 8-byte IEEE double stored with 4-byte alignment. The element and
// material records put their doubles at offsets that are 4 modulo 8 (after
// the 268-byte head); this type keeps those layouts exact without packing
// pragmas, and every access goes through memcpy, so no misaligned double is
// ever read or bound to a reference. It converts to and from double.
#pragma once

#include <cstring>
#include <type_traits>

namespace ek {

struct Real8 {
  Real8() = default;
  Real8(double v) { std::memcpy(bytes, &v, sizeof v); }  // NOLINT: converting by design
  operator double() const {                              // NOLINT
    double v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }
  Real8& operator=(double v) {
    std::memcpy(bytes, &v, sizeof v);
    return *this;
  }
  Real8& operator+=(double v) { return *this = double(*this) + v; }
  Real8& operator-=(double v) { return *this = double(*this) - v; }
  Real8& operator*=(double v) { return *this = double(*this) * v; }
  Real8& operator/=(double v) { return *this = double(*this) / v; }

  alignas(4) unsigned char bytes[8];
};
static_assert(sizeof(Real8) == 8 && alignof(Real8) == 4);
static_assert(std::is_trivially_copyable_v<Real8> && std::is_trivially_default_constructible_v<Real8>);

}  // namespace ek
