/*
 * Replaces a file's whole content, through its open handle when there is one, by path alone
 * otherwise.
 */
#include "store/whole_file_write.h"

#include <string_view>

#include "store/paths.h"

namespace ek {

bool WriteWholeFile(FileHandle handle, const char* path, const std::vector<std::byte>& bytes) {
  const int32_t n = path == nullptr ? 0 : LenCString(path, kPathRecordSize);
  const std::string_view name(path == nullptr ? "" : path, static_cast<size_t>(n));
  // A null path counts as empty and is refused here before any write.
  if (handle == 0) return n > 0 && platform::FileSaveReplacing(name, bytes.data(), bytes.size(), "");
  return platform::FileReplace(handle, name, bytes.data(), bytes.size());
}

}  // namespace ek
