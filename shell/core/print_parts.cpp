#include "shell/core/print_parts.h"

#include "bridge/bridge.h"
#include "platform/file.h"
#include "platform/on_unwind.h"
#include "resources/string_ids.h"
#include "shell/core/app.h"
#include "shell/core/message_boxes.h"
#include "shell/core/seams.h"
#include "store/caption_text.h"
#include "store/file_failures.h"
#include "store/gv_block.h"
#include "store/file_reads.h"

namespace ek {

PrintJobCore::PrintJobCore(ShellHost* host) : host_(host), margins_(LoadPrintMargins()) {}

// Parts still on disk when the frame goes (a job that never ended) go too.
PrintJobCore::~PrintJobCore() { DeletePartFiles(); }

bool PrintJobCore::PreparePrintParts() { return ChoosePrintParts() && WritePrintParts(); }

bool PrintJobCore::ChoosePrintParts() {
  if (keepParts != 0 || printFromPreview != 0) return true;
  // Files of earlier parts were deleted at the end of their job.
  parts_.clear();
  partLines_.clear();
  int32_t index = 0, titleId = 0, captionId = 0;
  {
    const WaitCursor wait(host_);
    seam::PrintPartNext(index, 0, titleId, captionId);
  }
  firstPart_ = index;
  return index != 0;
}

bool PrintJobCore::WritePrintParts(const std::string& shownAs) {
  if (keepParts != 0 || printFromPreview != 0) return true;
  int32_t index = firstPart_;
  firstPart_ = 0;
  if (index == 0) return false;
  bool failed = false;
  {
    const WaitCursor wait(host_);
    while (index != 0) {
      std::string path;
      const uint32_t file = seam::CreateShellTempFile(path);
      if (file == 0) {
        if (shownAs.empty()) {
          // The parts made so far are printed; the one missing is said.
          ReportTempFileNotCreated(path);
        } else {
          // The user's file would go under its name without the part: the
          // print is not made, as for a part that cannot be written, and
          // the file it cannot write is named.
          DropParts();
          ReportNotWritten(shownAs);
        }
        failed = true;
        break;
      }
      int32_t titleId = 0, captionId = 0;
      {
        // A part that memory cut short goes, file and all, and the job's
        // parts with it (the print's command ends).
        const platform::OnUnwind drop{[&] {
          platform::FileClose(file);
          platform::FileDelete(path);
          DropParts();
        }};
        seam::PrintPartNext(index, file, titleId, captionId);
      }
      platform::FileClose(file);
      if (index != 0 && (shownAs.empty() ? EndFileFailures() : EndFileFailuresNaming(shownAs))) {
        // A part that could not be written whole is not printed, nor is the
        // job: the write error was shown.
        platform::FileDelete(path);
        DropParts();
        failed = true;
        break;
      }
      if (index == 0) {
        platform::FileDelete(path);
        break;
      }
      PrintPart part;
      part.path = path;
      part.title = LoadText(captionId);
      part.caption = part.title;
      parts_.push_back(std::move(part));
    }
  }
  // A selection confirmed with no part chosen would otherwise end in
  // silence, the user waiting for a print or a preview.
  if (!failed && parts_.empty()) {
    ShowMessageBox(GV().mainWindow, LoadText(kStrNoPartChosen).c_str(), LoadText(kStrAppTitle).c_str(),
                   kMbOk | kMbIconWarning);
  }
  return !parts_.empty();
}

int32_t PrintJobCore::PaginatePrintParts(const PrintDevice& device, int32_t lineHeight) {
  if (keepParts == 0 && printFromPreview == 0) printable_ = PrintableRect(margins_, device);
  linesPerPage_ = LinesPerPage(printable_, lineHeight);
  totalPages_ = 0;
  partLines_.assign(parts_.size(), {});
  for (size_t i = 0; i < parts_.size(); ++i) {
    PrintPart& part = parts_[i];
    if (!ReadTextLines(part.path, partLines_[i])) {
      // A part that cannot be opened or read is not an empty one: printed
      // so, it would stand for the report.
      ReportUnreadableFile(part.path.c_str());
      for (PrintPart& each : parts_) each.pages = 0;
      partLines_.clear();
      totalPages_ = 0;
      return -1;
    }
    part.pages = CountPages(partLines_[i], linesPerPage_);
    totalPages_ += part.pages;
  }
  return totalPages_;
}

std::vector<std::string> PrintJobCore::PrintPartPage(int32_t page) const {
  int32_t before = 0;
  for (size_t i = 0; i < parts_.size(); ++i) {
    const int32_t pages = parts_[i].pages;
    if (page <= before + pages) {
      if (page <= before || i >= partLines_.size()) return {};
      return PageLines(partLines_[i], page - before - 1, linesPerPage_);
    }
    before += pages;
  }
  return {};
}

void PrintJobCore::DeletePrintParts(bool previewJob) {
  // The job has ended: a selection whose parts were never written (the
  // file dialog of a print cancelled) is forgotten with it.
  firstPart_ = 0;
  if (keepParts != 0) return;
  if (previewJob && printFromPreview != 0) return;
  DeletePartFiles();
  if (!previewJob && printFromPreview != 0) {
    if (host_ != nullptr) host_->RepaintMainWindow();
    printFromPreview = 0;
  }
}

void PrintJobCore::DeletePartFiles() {
  // The parts stay listed with their pages until the next preparation; a
  // deleted file's name is forgotten, so that it is never deleted again.
  for (PrintPart& part : parts_) {
    if (!part.path.empty()) platform::FileDelete(part.path);
    part.path.clear();
  }
  partLines_.clear();
}

void PrintJobCore::DropParts() {
  DeletePartFiles();
  parts_.clear();
}

void PrintJobCore::EnterPreview() {
  printFromPreview = 0;
  previewShowing_ = true;
}

void PrintJobCore::LeavePreview() { previewShowing_ = false; }

void PrintJobCore::SetMargins(const PrintMargins& margins) {
  margins_ = margins;
  StorePrintMargins(margins);
}

}  // namespace ek
