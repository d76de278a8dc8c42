#include "shell/core/print_file.h"

#include <string_view>

#include "platform/file.h"
#include "platform/whole_read.h"
#include "resources/string_ids.h"
#include "shell/core/message_boxes.h"
#include "shell/core/seams.h"
#include "store/messages.h"
#include "store/whole_file_write.h"

namespace ek {
namespace {

// A print of the largest report is some megabytes; a scratch file larger
// than this is no print of the program's.
constexpr int64_t kMaxPrintBytes = int64_t{1} << 30;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return IsLineEnd(c) || c == ' ' || c == '\t'; }

// Past the end of the line at `at`: blanks, then at least one line end;
// npos when the line does not end there.
size_t PastLineEnd(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at >= text.size() || !IsLineEnd(text[at])) return std::string_view::npos;
  while (at < text.size() && IsLineEnd(text[at])) ++at;
  return at;
}

}  // namespace

bool PdfIsWhole(const std::vector<std::byte>& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.substr(0, 5) != "%PDF-") return false;
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  const std::string_view tail = text.substr(0, end);
  constexpr std::string_view kEof = "%%EOF";
  constexpr std::string_view kStart = "startxref";
  if (tail.size() < kEof.size() || tail.substr(tail.size() - kEof.size()) != kEof) return false;
  const size_t start = tail.rfind(kStart);
  if (start == std::string_view::npos || start == 0 || !IsLineEnd(tail[start - 1])) return false;
  size_t at = PastLineEnd(tail, start + kStart.size());
  if (at == std::string_view::npos) return false;
  const size_t digits = at;
  uint64_t offset = 0;
  while (at < tail.size() && tail[at] >= '0' && tail[at] <= '9' && at - digits < 15) {
    offset = offset * 10 + static_cast<uint64_t>(tail[at] - '0');
    ++at;
  }
  if (at == digits) return false;
  at = PastLineEnd(tail, at);
  if (at != tail.size() - kEof.size()) return false;
  return offset < start && text.substr(static_cast<size_t>(offset), 4) == "xref";
}

PrintFile::~PrintFile() { Discard(); }

bool PrintFile::Begin(const std::string& target) {
  Discard();
  std::string path;
  const uint32_t file = seam::CreateShellTempFile(path);
  if (file == 0) {
    ReportTempFileNotCreated(path);
    return false;
  }
  target_ = target;
  scratchPath_ = path;
  scratch_ = file;
  return true;
}

bool PrintFile::Finish(bool painted) {
  if (scratch_ == 0) return false;
  std::vector<std::byte> bytes;
  const bool whole = painted && platform::ReadWholeFile(scratch_, bytes, kMaxPrintBytes) && PdfIsWhole(bytes);
  const std::string target = target_;
  Discard();
  if (!painted) return false;
  if (whole && WriteWholeFile(0, target.c_str(), bytes)) return true;
  MsgBoxPath(kStrWriteError, kBoxError, target.c_str(), static_cast<int32_t>(target.size()) + 1);
  return false;
}

void PrintFile::Discard() {
  if (scratch_ != 0) {
    platform::FileClose(scratch_);
    platform::FileDelete(scratchPath_);
  }
  scratch_ = 0;
  scratchPath_.clear();
  target_.clear();
}

}  // namespace ek
