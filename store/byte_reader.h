// A bounded little-endian reader over bytes read from a file: every read is
// checked against the end, so a damaged file can never lead past its data.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "store/files.h"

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

// Appends little-endian values to a byte vector.
inline void AppendBytes(std::vector<std::byte>& out, const void* data, size_t n) {
  if (n == 0) return;
  const size_t at = out.size();
  out.resize(at + n);
  std::memcpy(out.data() + at, data, n);
}
inline void AppendInt(std::vector<std::byte>& out, int32_t v) { AppendBytes(out, &v, 4); }

// The whole content of an open file, read from its start; false when it
// cannot be read or is larger than the limit.
bool ReadWholeFile(FileHandle handle, std::vector<std::byte>& out, int64_t limit);
// How ReadBoundedFile ended.
enum class BoundedRead : int32_t {
  kWhole = 0,  // the whole file is in out
  kMissing,   // nothing stands at the path
  kRefused,   // not a regular file (a folder, a FIFO, a device), or it cannot be opened or read
  kTooLarge,  // a regular file of more than the limit
};

// The whole file at the path (a link is followed), read only when it is a
// regular file of at most limit bytes. It is opened without waiting on
// whatever stands there (a FIFO or a device in its place never blocks the
// caller), without taking its lock, and closed again at once. Its size is
// known before anything is read: a larger file is refused without a byte
// read, and never more than limit bytes are read. out is empty unless kWhole.
BoundedRead ReadBoundedFile(std::string_view path, int64_t limit, std::vector<std::byte>& out);
// The same for a file named by the file system's own (UTF-8) name, for the
// program's own files under the user's folders, whose names need not fit
// the documents' Windows-1252 paths.
BoundedRead ReadBoundedNativeFile(const std::string& native, int64_t limit, std::vector<std::byte>& out);

// Makes the bytes the whole content of the open file at the path, so that
// the file on disk is always the old one or the new one whole (a new file is
// written beside it and renamed over it; without the path, or when the path
// is not the open file, the bytes are written in place from the start and the
// file ends after them). False on any failure (nothing is fatal here).
bool WriteWholeFile(FileHandle handle, const char* path, const std::vector<std::byte>& bytes);

}  // namespace ek
