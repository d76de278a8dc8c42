#include "store/byte_reader.h"

#include <string_view>

#include "platform/file.h"

namespace ek {

bool ReadWholeFile(FileHandle handle, std::vector<std::byte>& out, int64_t limit) {
  out.clear();
  const int64_t size = platform::FileSize(handle);
  if (size < 0 || size > limit || !platform::FileSeek(handle, 0)) return false;
  out.resize(static_cast<size_t>(size));
  const int64_t got = size == 0 ? 0 : platform::FileRead(handle, out.data(), out.size());
  if (got != size) {
    out.clear();
    return false;
  }
  return true;
}

BoundedRead ReadBoundedFile(std::string_view path, int64_t limit, std::vector<std::byte>& out) {
  out.clear();
  const platform::FileHandle handle = platform::FileOpen(path, platform::kOpenExisting, platform::kAccessRead, false);
  if (handle == 0) return platform::PathExists(path) ? BoundedRead::kRefused : BoundedRead::kMissing;
  const int64_t size = platform::FileSize(handle);
  const bool read = size >= 0 && size <= limit && ReadWholeFile(handle, out, limit);
  platform::FileClose(handle);
  if (read) return BoundedRead::kWhole;
  return size > limit ? BoundedRead::kTooLarge : BoundedRead::kRefused;
}

bool WriteWholeFile(FileHandle handle, const char* path, const std::vector<std::byte>& bytes) {
  const int32_t n = path == nullptr ? 0 : LenCString(path, kPathRecordSize);
  return platform::FileReplace(handle, std::string_view(path == nullptr ? "" : path, static_cast<size_t>(n)),
                               bytes.data(), bytes.size());
}

}  // namespace ek
