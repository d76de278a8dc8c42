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

// Whether the bytes read as one whole PDF file, as a writer ends one: its
// one header, "%PDF-" and the version on the first line; at the end
// "startxref", the offset of the cross-reference table and "%%EOF", each on
// a line of its own (blanks allowed at the ends of the lines and after the
// last); at that offset the table, "xref" and its subsections, each a line
// of its first object number and its count and that many entries of 20
// bytes, each subsection beginning past the objects of the one before (so
// every object is listed once), every entry in use pointing, between the
// header and the table, at the "N G obj" of the object and generation it
// names; and right after the table "trailer" and its dictionary, read whole
// (each key a name, each value a number, a name, a reference "N G R", a
// string, an array or a dictionary, each well formed), whose /Size is one
// past the table's highest object number (its count of entries, for the
// single subsection from 0 that a new file has), whose /Root names an
// object in use, which names no earlier table (/Prev, /XRefStm), followed
// only by blanks up to "startxref". A file cut short, one that lost a piece
// of its table or its trailer, one written twice or pieced together from
// two files is not. Only the bytes given are read, each a bounded number of
// times: the time grows with the file's size alone.
bool PdfIsWhole(const std::vector<std::byte>& bytes);

class PrintFile {
 public:
  PrintFile() = default;
  ~PrintFile();
  PrintFile(const PrintFile&) = delete;
  PrintFile& operator=(const PrintFile&) = delete;

  // A job begins for the file of the path: a new scratch file; false when
  // none could be created, after 18516 naming the user's file (the scratch
  // file is the program's own, and the print the user asked for is the one
  // that cannot be written).
  bool Begin(const std::string& target);
  bool Active() const { return scratch_ != 0; }
  // The user's file, and the scratch file the printer writes.
  const std::string& Target() const { return target_; }
  const std::string& ScratchPath() const { return scratchPath_; }
  // The printer came to the end of the job; ended: it ended it as it
  // should. The file of an ended job, whole, goes under the user's name;
  // true once it is there. Otherwise false, after 18516 naming the user's
  // file (a job not ended, a file not whole or not written there). The
  // scratch file is deleted.
  bool Finish(bool ended);
  // The job stopped before its end, and a box has said why (the printer
  // could not begin, the report could not be read, no part to print): the
  // scratch file is deleted and the user's file stays as it was.
  void Abandon() { Discard(); }

 private:
  void Discard();

  std::string target_;
  std::string scratchPath_;
  uint32_t scratch_ = 0;
};

}  // namespace ek
