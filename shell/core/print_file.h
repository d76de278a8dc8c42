// The PDF file a print writes for the user, put under the user's name only
// once it is whole. The printer writes the job into a scratch file of the
// program (a temporary file, named as the shell names its own); at the end
// of the job that file is read back, checked to be a whole PDF, and saved
// under the user's name as the documents are saved: a new file beside it,
// flushed, renamed over it (WriteWholeFile without a handle). So a print
// that cannot be written whole, for a full disk or a failed write or close,
// leaves the user's file as it was (absent, or the old one whole) and says
// so, naming it; the scratch file goes in every case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ek {

// Whether the bytes are a PDF file as a writer ends one, whole: "%PDF-" at
// the start, and at the end "startxref", the offset of the cross-reference
// table and "%%EOF", each on a line of its own (blanks allowed at the ends
// of the lines and after the last), where that offset holds "xref". A file
// cut short, or one that lost a piece before its table, is not.
bool PdfIsWhole(const std::vector<std::byte>& bytes);

class PrintFile {
 public:
  PrintFile() = default;
  ~PrintFile();
  PrintFile(const PrintFile&) = delete;
  PrintFile& operator=(const PrintFile&) = delete;

  // A job begins for the file of the path: a new scratch file; false when
  // none could be created (said, as for a print part).
  bool Begin(const std::string& target);
  bool Active() const { return scratch_ != 0; }
  // The user's file, and the scratch file the printer writes.
  const std::string& Target() const { return target_; }
  const std::string& ScratchPath() const { return scratchPath_; }
  // The job ended; painted: the printer began and ended it. A painted job's
  // file, whole, goes under the user's name; true once it is there. False
  // when the job was not painted (the printer said why), and, after 18516
  // naming the user's file, when the file is not whole or cannot be written
  // there. The scratch file is deleted.
  bool Finish(bool painted);

 private:
  void Discard();

  std::string target_;
  std::string scratchPath_;
  uint32_t scratch_ = 0;
};

}  // namespace ek
