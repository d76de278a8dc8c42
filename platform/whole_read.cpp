#include "platform/whole_read.h"

#include <cerrno>

namespace ek::platform {

WholeReadResult ReadWholeOpenFile(FileHandle handle, std::vector<std::byte>& out, int64_t limit) {
  out.clear();
  if (!FileIsOpen(handle)) return {WholeRead::kNotOpen, 0};
  const int64_t size = FileSize(handle);
  if (size < 0) return {WholeRead::kFailed, errno};
  if (size > limit) return {WholeRead::kTooLarge, 0};
  if (!FileSeek(handle, 0)) return {WholeRead::kFailed, errno};
  out.resize(static_cast<size_t>(size));
  const int64_t got = size == 0 ? 0 : FileRead(handle, out.data(), out.size());
  if (got == size) return {WholeRead::kWhole, 0};
  const int error = errno;
  out.clear();
  if (got < 0) return {WholeRead::kFailed, error};
  return {WholeRead::kCut, 0};
}

namespace {

// The whole open file (0: it could not be opened, and missing tells why),
// closed again once read.
BoundedRead ReadOpenedBounded(FileHandle handle, bool missing, int64_t limit, std::vector<std::byte>& out) {
  out.clear();
  if (handle == 0) return missing ? BoundedRead::kMissing : BoundedRead::kRefused;
  // A file of more than the limit is refused before a byte of it is read.
  const WholeRead read = ReadWholeOpenFile(handle, out, limit).outcome;
  FileClose(handle);
  if (read == WholeRead::kWhole) return BoundedRead::kWhole;
  return read == WholeRead::kTooLarge ? BoundedRead::kTooLarge : BoundedRead::kRefused;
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
