/*
 * Moves whole files between disk and byte vectors, with a size limit on the reading side. The two
 * path-based readers differ only in how they open the file and learn that it is missing; one
 * helper then reads, closes and classifies the outcome. ReadWholeFile itself leaves the handle
 * open for its caller.
 */
#include "store/byte_reader.h"

#include <string>
#include <string_view>

#include "platform/file.h"

namespace ek {

bool ReadWholeFile(FileHandle handle, std::vector<std::byte>& out, int64_t limit) {
  out.clear();
  const int64_t size = platform::FileSize(handle);
  // The negative size of a failed query must stop here, before the cast to size_t, and the seek
  // makes the result independent of where the handle stood.
  if (size < 0 || size > limit || !platform::FileSeek(handle, 0)) return false;
  out.resize(static_cast<size_t>(size));
  const int64_t got = size == 0 ? 0 : platform::FileRead(handle, out.data(), out.size());
  if (got != size) {
    // After a short read the caller gets no bytes rather than a partial file.
    out.clear();
    return false;
  }
  return true;
}

namespace {

// The whole open file (0: it could not be opened, and missing tells why),
// closed again once read.
BoundedRead ReadOpenedBounded(platform::FileHandle handle, bool missing, int64_t limit, std::vector<std::byte>& out) {
  out.clear();
  if (handle == 0) return missing ? BoundedRead::kMissing : BoundedRead::kRefused;
  // Taken while the handle is still open, because the choice between too large and refused is made
  // after the close.
  const int64_t size = platform::FileSize(handle);
  // ReadWholeFile refuses a file of more than the limit before a byte is read.
  const bool read = ReadWholeFile(handle, out, limit);
  platform::FileClose(handle);
  if (read) return BoundedRead::kWhole;
  return size > limit ? BoundedRead::kTooLarge : BoundedRead::kRefused;
}

}  // namespace

BoundedRead ReadBoundedFile(std::string_view path, int64_t limit, std::vector<std::byte>& out) {
  const platform::FileHandle handle = platform::FileOpen(path, platform::kOpenExisting, platform::kAccessRead, false);
  // The existence check runs only after a failed open, when the reason for the failure matters.
  return ReadOpenedBounded(handle, handle == 0 && !platform::PathExists(path), limit, out);
}

BoundedRead ReadBoundedNativeFile(const std::string& native, int64_t limit, std::vector<std::byte>& out) {
  bool missing = false;
  const platform::FileHandle handle = platform::FileOpenNativeForReading(native, missing);
  return ReadOpenedBounded(handle, missing, limit, out);
}

bool WriteWholeFile(FileHandle handle, const char* path, const std::vector<std::byte>& bytes) {
  const int32_t n = path == nullptr ? 0 : LenCString(path, kPathRecordSize);
  return platform::FileReplace(handle, std::string_view(path == nullptr ? "" : path, static_cast<size_t>(n)),
                               bytes.data(), bytes.size());
}

}  // namespace ek
