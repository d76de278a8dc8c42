#include "shell/core/text_files.h"

#include "platform/file.h"

namespace ek {

std::string ReadToEnd(uint32_t file) {
  std::string text;
  char buffer[8192];
  for (;;) {
    const int64_t n = platform::FileRead(file, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

bool ReadWholeFile(const std::string& path, std::string& text, bool exclusive) {
  text.clear();
  const platform::FileHandle file = platform::FileOpen(path, platform::kOpenExisting, platform::kAccessRead, exclusive);
  if (file == 0) return false;
  text = ReadToEnd(file);
  platform::FileClose(file);
  return true;
}

bool ReplaceFileText(const std::string& path, std::string_view text) {
  platform::FileStamp written;
  return platform::FileSaveReplacing(path, text.data(), text.size(), "", &written) || written.size >= 0;
}

}  // namespace ek
