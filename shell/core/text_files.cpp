/*
 * Reads whole files through one loop, ReadToEnd, on which the other reads are built, and hands the
 * replacing of a file to the platform layer.
 */
#include "shell/core/text_files.h"

#include "platform/file.h"
#include "store/file_reads.h"

namespace ek {

bool ReadToEnd(uint32_t file, std::string& text) {
  text.clear();
  char buffer[8192];
  for (;;) {
    const int64_t n = platform::FileRead(file, buffer, sizeof buffer);
    if (n < 0) {
      // Drops what earlier rounds appended, so a caller that ignores the result does not get half
      // a file.
      text.clear();
      return false;
    }
    if (n == 0) return true;
    text.append(buffer, static_cast<size_t>(n));
  }
}

bool ReadToEndOrSay(uint32_t file, std::string& text) {
  if (ReadToEnd(file, text)) return true;
  ReportUnreadableFile(platform::FilePathOf(file).c_str());
  return false;
}

TextRead ReadFileText(const std::string& path, std::string& text, bool exclusive) {
  text.clear();
  const platform::FileHandle file = platform::FileOpen(path, platform::kOpenExisting, platform::kAccessRead, exclusive);
  if (file == 0) return TextRead::kNotOpened;
  // The result is kept until the handle is closed, so a failed read closes it too.
  const bool read = ReadToEnd(file, text);
  platform::FileClose(file);
  return read ? TextRead::kWhole : TextRead::kFailed;
}

bool ReadWholeTextFile(const std::string& path, std::string& text, bool exclusive) {
  return ReadFileText(path, text, exclusive) == TextRead::kWhole;
}

bool ReplaceFileText(const std::string& path, std::string_view text) {
  platform::FileStamp written;
  // A size of 0 or more in the stamp counts as replaced although the call returned false; 0 is
  // included because an empty text may be written.
  return platform::FileSaveReplacing(path, text.data(), text.size(), "", &written) || written.size >= 0;
}

}  // namespace ek
