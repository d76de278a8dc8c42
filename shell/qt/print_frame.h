// Printing and print preview of the main frame: the report parts that the
// application writes (shell/core/print_parts.h) laid out with the print
// font and the margins on the application's printer, printed without a
// dialog, or shown in the preview, where the print font can be changed and
// a part's text edited before it is printed. Without a printer the job goes
// into a PDF file whose name the file dialog gives, asked once the parts are
// chosen and before they are written, which takes the job only once it is
// whole (shell/core/print_file.h). Page setup keeps the
// margins in the profile and the printer chosen for the next jobs.
#pragma once

#include <QDialog>
#include <QPageLayout>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "shell/core/print_file.h"
#include "shell/core/print_parts.h"

class QMenu;
class QPainter;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

namespace ek {
class CDOCApp;
}

namespace ek::qt {

class CDOCMainFrame;
class CDOCFramePrint;

// Commands of the preview and of its part menu.
enum : int32_t {
  kCmdPreviewClose = 58112,
  kCmdPreviewPages = 58113,
  kCmdPreviewNext = 58114,
  kCmdPreviewPrev = 58115,
  kCmdPreviewPrint = 58116,
  kCmdPreviewZoomIn = 58117,
  kCmdPreviewZoomOut = 58118,
  kCmdPreviewMenu = 21162,
  kCmdPrintFont = 21163,
  kCmdEditPartFirst = 21164,
  kCmdEditPartLast = 21179,
};

// The preview: its buttons ("cmd<id>" objects) over the pages.
class CPrintPreviewDlg : public QDialog {
  Q_OBJECT

 public:
  CPrintPreviewDlg(QWidget* owner, QPrinter& printer, CDOCFramePrint& print);

  QPrintPreviewWidget* Pages() const { return pages_; }
  QPushButton* Button(int32_t command) const;
  // The preview's commands, as its buttons give them.
  void OnCommand(int32_t command);

 public slots:
  void reject() override;

 private:
  CDOCFramePrint& print_;
  QPrintPreviewWidget* pages_ = nullptr;
  bool twoPages_ = false;
};

class CDOCFramePrint {
 public:
  CDOCFramePrint(CDOCMainFrame& frame, CDOCApp& app);
  ~CDOCFramePrint();
  CDOCFramePrint(const CDOCFramePrint&) = delete;
  CDOCFramePrint& operator=(const CDOCFramePrint&) = delete;

  // 57607: the parts printed on the application's printer, no dialog.
  void OnFilePrint();
  // 57609: the parts in the preview.
  void OnFilePrintPreview();
  // 57605: the page setup dialog; OK keeps its margins and printer.
  void OnPageSetup();
  // The preview's commands: 21162 the part menu, 21163 the print font,
  // 21164 + i the editor of part i, 58116 print from the preview.
  void OnPreviewMenu(QPushButton* button);
  void OnPrintFont();
  void OnEditPrintPart(int32_t index);
  // The part menu: one item per part (21164 + i, its title), a separator,
  // 21163 "&Carattere...".
  void FillPartMenu(QMenu& menu);

  // How a job on a printer ended.
  enum class PrintEnd {
    kEnded,    // every page printed, and the printer ended the job
    kUnended,  // every page printed, but the printer did not end the job
    kStopped,  // stopped before a page was printed, and a box said why: the
               // printer could not begin, a part's text could not be read
  };
  // The pages of the job on a printer: pagination, then every page.
  PrintEnd PrintAllPages(QPrinter& printer);

  PrintJobCore& Job() { return job_; }
  CPrintPreviewDlg* Preview() const { return preview_; }
  // The printer chosen in page setup; empty for the system's default.
  const QString& PrinterName() const { return printerName_; }

  // The name of the system's default printer; empty when there is none
  // (tests put a printer-less system in its place).
  std::function<QString()> defaultPrinterName;

 private:
  friend class CPrintPreviewDlg;
  // The printer of a job: the chosen one or the default, else a PDF file
  // named through the file dialog, which the printer writes as a scratch
  // file first (pdf_); false when there is none to print on.
  bool SetUpPrinter(QPrinter& printer);
  void ApplyLayout(QPrinter& printer) const;
  int32_t PaginatePrintParts(QPrinter& printer);
  void PrintPartPage(QPainter& painter, QPrinter& printer, int32_t page);
  // The preview again on the same parts (after a font change or an edit).
  void ReopenPreview();

  CDOCMainFrame& frame_;
  CDOCApp& app_;
  PrintJobCore job_;
  QString printerName_;
  std::unique_ptr<QPageLayout> layout_;
  CPrintPreviewDlg* preview_ = nullptr;
  // The PDF file of the print under way, put in place once whole.
  PrintFile pdf_;
  bool reopen_ = false;
  bool printAfterPreview_ = false;
  // The preview's job stopped (its box said why): the preview is not shown.
  bool previewStopped_ = false;
};

}  // namespace ek::qt
