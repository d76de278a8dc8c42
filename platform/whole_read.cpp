#include "platform/whole_read.h"

namespace ek::platform {

bool ReadWholeFile(FileHandle handle, std::vector<std::byte>& out, int64_t limit) {
  out.clear();
  const int64_t size = FileSize(handle);
  if (size < 0 || size > limit || !FileSeek(handle, 0)) return false;
  out.resize(static_cast<size_t>(size));
  const int64_t got = size == 0 ? 0 : FileRead(handle, out.data(), out.size());
  if (got != size) {
    out.clear();
    return false;
  }
  return true;
}

namespace {

// The whole open file (0: it could not be opened, and missing tells why),
// closed again once read.
BoundedRead ReadOpenedBounded(FileHandle handle, bool missing, int64_t limit, std::vector<std::byte>& out) {
  out.clear();
  if (handle == 0) return missing ? BoundedRead::kMissing : BoundedRead::kRefused;
  const int64_t size = FileSize(handle);
  // ReadWholeFile refuses a file of more than the limit before a byte is read.
  const bool read = ReadWholeFile(handle, out, limit);
  FileClose(handle);
  if (read) return BoundedRead::kWhole;
  return size > limit ? BoundedRead::kTooLarge : BoundedRead::kRefused;
}

}  // namespace

BoundedRead ReadBoundedFile(std::string_view path, int64_t limit, std::vector<std::byte>& out) {
  const FileHandle handle = FileOpen(path, kOpenExisting, kAccessRead, false);
  return ReadOpenedBounded(handle, handle == 0 && !PathExists(path), limit, out);
}

BoundedRead ReadBoundedNativeFile(const std::string& native, int64_t limit, std::vector<std::byte>& out) {
  bool missing = false;
  const FileHandle handle = FileOpenNativeForReading(native, missing);
  return ReadOpenedBounded(handle, missing, limit, out);
}

}  // namespace ek::platform
