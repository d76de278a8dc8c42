#include "store/whole_file_write.h"

#include <string_view>

#include "store/paths.h"

namespace ek {

bool WriteWholeFile(FileHandle handle, const char* path, const std::vector<std::byte>& bytes) {
  const int32_t n = path == nullptr ? 0 : LenCString(path, kPathRecordSize);
  return platform::FileReplace(handle, std::string_view(path == nullptr ? "" : path, static_cast<size_t>(n)),
                               bytes.data(), bytes.size());
}

}  // namespace ek
