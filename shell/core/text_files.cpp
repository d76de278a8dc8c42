#include "shell/core/text_files.h"

#include "platform/file.h"

namespace ek {

bool ReadToEnd(uint32_t file, std::string& text) {
  text.clear();
  char buffer[8192];
  for (;;) {
    const int64_t n = platform::FileRead(file, buffer, sizeof buffer);
    if (n < 0) {
      text.clear();
      return false;
    }
    if (n == 0) return true;
    text.append(buffer, static_cast<size_t>(n));
  }
}

bool ReadWholeFile(const std::string& path, std::string& text, bool exclusive) {
  text.clear();
  const platform::FileHandle file = platform::FileOpen(path, platform::kOpenExisting, platform::kAccessRead, exclusive);
  if (file == 0) return false;
  const bool read = ReadToEnd(file, text);
  platform::FileClose(file);
  return read;
}

bool ReplaceFileText(const std::string& path, std::string_view text) {
  platform::FileStamp written;
  return platform::FileSaveReplacing(path, text.data(), text.size(), "", &written) || written.size >= 0;
}

}  // namespace ek
