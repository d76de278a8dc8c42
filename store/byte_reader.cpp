#include "store/byte_reader.h"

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

bool WriteWholeFile(FileHandle handle, const std::vector<std::byte>& bytes) {
  return platform::FileSeek(handle, 0) && platform::FileWrite(handle, bytes.data(), bytes.size()) &&
         platform::FileTruncateHere(handle);
}

}  // namespace ek
