// The text files that the text windows show and the print parts print: a
// whole file is its bytes, read from a handle's position the bytes from
// there, refused while another holds it when the read is exclusive; its
// lines are the text between the line ends (CR LF or LF) and give the file
// back with them; its pages hold every line that is not a form feed once,
// in order, and none more than a page of lines.
//
// The input: a control byte (bits 0-2 where a read from a handle begins, in
// eighths of the file; bit 3 another holds the file; bits 4-7 the lines a
// page less one), then the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/seams.h"
#include "shell/core/print_layout.h"
#include "shell/core/text_files.h"
#include "tests/fuzz/fuzz_support.h"

// A locked read beside a writer waits for it without pausing: this
// target's own pause, in place of the program's.
namespace ek::platform::seam {
void ReadLockPause(int, int) {}
}  // namespace ek::platform::seam

namespace {

using namespace ek;

// The lines against the file: each line's bytes, then "\n" or "\r\n" (none
// after the last when the file ends without one), and nothing else.
void CheckLines(const std::string& file, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find('\n') != std::string::npos || file.compare(at, line.size(), line) != 0) {
      fuzz::Fail("a line that is not the file's text between its line ends");
    }
    at += line.size();
    if (at == file.size()) {
      if (i + 1 != lines.size()) fuzz::Fail("lines after the end of the file");
      return;
    }
    if (file[at] == '\n') {
      if (!line.empty() && line.back() == '\r') fuzz::Fail("a line that keeps the CR of its CR LF");
      at += 1;
    } else if (file.compare(at, 2, "\r\n") == 0) {
      at += 2;
    } else {
      fuzz::Fail("a line cut before its line end");
    }
  }
  if (at != file.size()) fuzz::Fail("the lines leave out the end of the file");
}

void CheckPages(const std::vector<std::string>& lines, int32_t perPage) {
  const int32_t pages = CountPages(lines, perPage);
  if (!PageLines(lines, pages, perPage).empty()) fuzz::Fail("lines on a page after the last");
  std::vector<std::string> printed;
  for (const std::string& line : lines) {
    if (!IsFormFeedLine(line)) printed.push_back(line);
  }
  if (pages > 64) return;  // each page walks the whole file
  std::vector<std::string> paged;
  for (int32_t page = 0; page < pages; ++page) {
    const std::vector<std::string> on = PageLines(lines, page, perPage);
    if (static_cast<int32_t>(on.size()) > perPage) fuzz::Fail("a page of more lines than fit");
    paged.insert(paged.end(), on.begin(), on.end());
  }
  if (paged != printed) fuzz::Fail("the pages do not print each line once, in order");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  return fuzz::RunInput([&] {
    const uint8_t control = data[0];
    const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string path = fuzz::WriteFile("part.txt", data + 1, size - 1);

    std::string text;
    if (!ReadWholeTextFile(path, text, true) || text != file) fuzz::Fail("a whole file read as other bytes");
    const platform::FileHandle handle = platform::FileOpen(path, platform::kOpenExisting, platform::kAccessRead);
    if (handle == 0) fuzz::Fail("the file does not open");
    const size_t from = file.size() * (control & 7u) / 8;
    platform::FileSeek(handle, static_cast<int64_t>(from));
    std::string rest;
    if (!ReadToEnd(handle, rest) || rest != file.substr(from)) fuzz::Fail("a file read from a handle's position as other bytes");
    platform::FileClose(handle);

    if ((control & 8) != 0) {
      // A reader beside: every read goes on. A writer: the locked read
      // fails (its wait for the writer without its pauses), the unlocked
      // one goes on.
      const platform::FileHandle reader =
          platform::FileOpen(path, platform::kOpenExisting, platform::kAccessRead, true);
      if (reader == 0) fuzz::Fail("the file cannot be held");
      if (!ReadWholeTextFile(path, text, true) || text != file) fuzz::Fail("a locked read beside a reader failed");
      platform::FileClose(reader);
      const platform::FileHandle writer =
          platform::FileOpen(path, platform::kOpenExisting, platform::kAccessReadWrite, true);
      if (writer == 0) fuzz::Fail("the file cannot be held for writing");
      if (ReadWholeTextFile(path, text, true)) fuzz::Fail("a locked read of a file another writes");
      if (!ReadWholeTextFile(path, text, false) || text != file) fuzz::Fail("an unlocked read of a held file failed");
      platform::FileClose(writer);
    }

    std::vector<std::string> lines;
    if (!ReadTextLines(path, lines)) fuzz::Fail("the lines of a file that opens cannot be read");
    CheckLines(file, lines);
    CheckPages(lines, 1 + (control >> 4));
  });
}
