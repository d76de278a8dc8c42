// A bounded little-endian reader over bytes read from a file: every read is
// checked against the end, so a damaged file can never lead past its data.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ek {

// The files' integers and reals are little-endian and are copied here in the
// host's order: a build for another host must not read them as garbage.
static_assert(std::endian::native == std::endian::little, "the file readers copy little-endian values as they are");

class ByteReader {
 public:
  ByteReader(const std::byte* data, int64_t size) : data_(data), size_(size < 0 ? 0 : size) {}

  int64_t Position() const { return pos_; }
  int64_t Remaining() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ == size_; }
  bool Has(int64_t n) const { return n >= 0 && n <= size_ - pos_; }
  const std::byte* Here() const { return data_ + pos_; }

  bool Int(int32_t& v) {
    if (!Has(4)) return false;
    std::memcpy(&v, data_ + pos_, 4);
    pos_ += 4;
    return true;
  }
  bool Bytes(void* out, int64_t n) {
    if (!Has(n)) return false;
    if (n > 0) std::memcpy(out, data_ + pos_, static_cast<size_t>(n));
    pos_ += n;
    return true;
  }
  bool Skip(int64_t n) {
    if (!Has(n)) return false;
    pos_ += n;
    return true;
  }

 private:
  const std::byte* data_;
  int64_t size_;
  int64_t pos_ = 0;
};

}  // namespace ek
