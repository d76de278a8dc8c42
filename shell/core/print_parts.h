// The print parts of the main frame: the report text that the application
// writes part by part (data, results) into temporary files, their pages on
// a print device with the print font and the margins, and the flags that
// carry the parts from a preview to the print that follows it or to the
// preview opened again after a font change or a part edit.
//
// Print: prepare (selection mask, part files) -> paginate -> each page ->
// delete the part files. Preview: prepare -> paginate -> pages on demand ->
// at its end the part files are deleted, unless the preview's Print button
// keeps them for the print that follows (which deletes them) or a font
// change or part edit keeps them while the preview opens again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/core/print_layout.h"

namespace ek {

class ShellHost;

struct PrintPart {
  std::string path;     // the temporary file of the part's text; empty once deleted
  std::string title;    // in the preview's part menu
  std::string caption;  // of the part's edit window
  int32_t pages = 0;    // on the current device and font
};

class PrintJobCore {
 public:
  // The margins come from the profile ("DOCPrint" / "Margins").
  explicit PrintJobCore(ShellHost* host);
  ~PrintJobCore();
  PrintJobCore(const PrintJobCore&) = delete;
  PrintJobCore& operator=(const PrintJobCore&) = delete;

  // True when there are parts to print: the parts kept (keep parts, print
  // from preview) or new ones. The print selection comes first; each part
  // is written into a new temporary file; a file that cannot be created
  // ends the preparation with the parts written so far. The same as
  // ChoosePrintParts, then WritePrintParts.
  bool PreparePrintParts();
  // The print selection, for a print that learns where it goes between the
  // choice of its parts and their writing. True when parts are to be
  // written, or are kept.
  bool ChoosePrintParts();
  // The parts chosen, each written into its file; true when there are parts
  // to print (the kept ones at once). A part that cannot be written whole
  // ends the job with no part: its write error (18516) names the part's
  // file, or `shownAs` in its place, the user's file of a print into one,
  // which is what cannot be written. A part whose file cannot be created
  // ends the preparation with the parts written so far (20501 naming that
  // file), but in a print into the user's file, which would go under its
  // name without the part, it ends the job with no part as a write error
  // does, 18516 naming `shownAs`.
  bool WritePrintParts(const std::string& shownAs = std::string());
  // The beginning of a job on the device; line height in device units of
  // the print font. Each part's text is read here, once for all the pages
  // of the job: a file that cannot be opened or whose read fails ends the
  // job before a page is printed, after 18517 naming the file. Returns the
  // total pages, -1 when the job ends so.
  int32_t PaginatePrintParts(const PrintDevice& device, int32_t lineHeight);
  // What a page of the job (counted from 1) prints: the lines, drawn from
  // the printable top-left one line height apart. Nothing beyond the total.
  std::vector<std::string> PrintPartPage(int32_t page) const;
  // The end of a print (preview false) or preview job.
  void DeletePrintParts(bool previewJob);

  // The preview begins (print from preview cleared) and ends.
  void EnterPreview();
  void LeavePreview();
  bool PreviewShowing() const { return previewShowing_; }

  // Page setup confirmed: the margins kept and written to the profile.
  void SetMargins(const PrintMargins& margins);

  const std::vector<PrintPart>& Parts() const { return parts_; }
  const PrintMargins& Margins() const { return margins_; }
  const PrintRect& Printable() const { return printable_; }
  int32_t LinesPerPageNow() const { return linesPerPage_; }
  int32_t TotalPages() const { return totalPages_; }

  int32_t previewRequested = 0;
  int32_t printFromPreview = 0;
  int32_t keepParts = 0;

 private:
  void DeletePartFiles();
  // The parts' files deleted and the parts forgotten: the job has none.
  void DropParts();

  ShellHost* host_;
  bool previewShowing_ = false;
  // The part the selection leaves to be written first; 0 when none.
  int32_t firstPart_ = 0;
  PrintMargins margins_;
  int32_t linesPerPage_ = 1;
  int32_t totalPages_ = 0;
  PrintRect printable_;
  std::vector<PrintPart> parts_;
  // The lines of each part, as the pagination of the job read them.
  std::vector<std::vector<std::string>> partLines_;
};

}  // namespace ek
