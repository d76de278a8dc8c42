#include "shell/qt/print_frame.h"

#include <QFontDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <new>

#include "bridge/bridge.h"
#include "platform/cp1252.h"
#include "platform/on_unwind.h"
#include "resources/string_ids.h"
#include "shell/core/app.h"
#include "shell/core/main_frame_core.h"
#include "shell/core/memory_short.h"
#include "shell/core/message_boxes.h"
#include "shell/qt/box_owner.h"
#include "shell/qt/button_mnemonics.h"
#include "shell/qt/dialog_run.h"
#include "shell/qt/main_frame.h"
#include "shell/qt/print_font.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/text_windows.h"
#include "store/caption_text.h"
#include "store/shared_values.h"

namespace ek::qt {
namespace {

// The preview's buttons, in the order they stand.
constexpr int32_t kPreviewButtons[] = {kCmdPreviewPrint,   kCmdPreviewNext,    kCmdPreviewPrev,  kCmdPreviewPages,
                                       kCmdPreviewZoomIn,  kCmdPreviewZoomOut, kCmdPreviewClose, kCmdPreviewMenu};

// Sizes of the print font the dialog may give, in points.
constexpr double kSmallestPoints = 4.0;
constexpr double kLargestPoints = 1024.0;

// A page of A4 upright until page setup chooses another paper.
QPageLayout DefaultLayout() {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

int32_t Hundredths(double millimetres) { return static_cast<int32_t>(std::lround(millimetres * 100.0)); }

}  // namespace

// ---- the preview --------------------------------------------------------------------

CPrintPreviewDlg::CPrintPreviewDlg(QWidget* owner, QPrinter& printer, CDOCFramePrint& print)
    : QDialog(owner), print_(print) {
  setObjectName(QStringLiteral("PrintPreview"));
  if (owner != nullptr) {
    setWindowTitle(owner->window()->windowTitle());
    setGeometry(owner->window()->geometry());
  } else {
    resize(800, 600);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 4, 4, 4);
  for (const int32_t command : kPreviewButtons) {
    auto* button = new QPushButton(command == kCmdPreviewPages ? Text(kStrTwoPages) : Text(command), this);
    button->setObjectName(QStringLiteral("cmd%1").arg(command));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, command] { OnCommand(command); });
    bar->addWidget(button);
  }
  bar->addStretch(1);
  layout->addLayout(bar);
  pages_ = new QPrintPreviewWidget(&printer, this);
  pages_->setObjectName(QStringLiteral("Pages"));
  pages_->setZoomMode(QPrintPreviewWidget::FitInView);
  connect(pages_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* pages) {
    // The toolkit's widget asks for the pages: memory refused while they
    // are drawn is held until the preview is back (OnFilePrintPreview).
    CDOCFramePrint::PrintEnd end = CDOCFramePrint::PrintEnd::kStopped;
    try {
      end = print_.PrintAllPages(*pages);
    } catch (const std::bad_alloc&) {
      HoldMemoryShort();
    }
    if (end != CDOCFramePrint::PrintEnd::kStopped) return;
    // Pages that cannot all be drawn are not shown as if they were the report.
    print_.previewStopped_ = true;
    if (isVisible()) done(QDialog::Rejected);
  });
  connect(pages_, &QPrintPreviewWidget::previewChanged, this, [this] {
    Button(kCmdPreviewPrev)->setEnabled(pages_->currentPage() > 1);
    Button(kCmdPreviewNext)->setEnabled(pages_->currentPage() < pages_->pageCount());
  });
  layout->addWidget(pages_, 1);
  ClickButtonsOnMnemonic(this);
}

QPushButton* CPrintPreviewDlg::Button(int32_t command) const {
  return findChild<QPushButton*>(QStringLiteral("cmd%1").arg(command));
}

void CPrintPreviewDlg::OnCommand(int32_t command) {
  switch (command) {
    case kCmdPreviewClose: done(QDialog::Rejected); break;
    case kCmdPreviewPrint:
      // The print that follows uses the same parts.
      print_.job_.printFromPreview = 1;
      print_.printAfterPreview_ = true;
      done(QDialog::Accepted);
      break;
    case kCmdPreviewNext: pages_->setCurrentPage(pages_->currentPage() + 1); break;
    case kCmdPreviewPrev: pages_->setCurrentPage(pages_->currentPage() - 1); break;
    case kCmdPreviewPages:
      twoPages_ = !twoPages_;
      pages_->setViewMode(twoPages_ ? QPrintPreviewWidget::FacingPagesView : QPrintPreviewWidget::SinglePageView);
      Button(kCmdPreviewPages)->setText(Text(twoPages_ ? kStrOnePage : kStrTwoPages));
      break;
    case kCmdPreviewZoomIn: pages_->zoomIn(); break;
    case kCmdPreviewZoomOut: pages_->zoomOut(); break;
    case kCmdPreviewMenu: print_.OnPreviewMenu(Button(kCmdPreviewMenu)); break;
    default: break;
  }
}

void CPrintPreviewDlg::reject() { OnCommand(kCmdPreviewClose); }

// ---- the frame's printing ------------------------------------------------------------

CDOCFramePrint::CDOCFramePrint(CDOCMainFrame& frame, CDOCApp& app)
    : frame_(frame), app_(app), job_(app.Host()), layout_(std::make_unique<QPageLayout>(DefaultLayout())) {
  defaultPrinterName = [] { return QPrinterInfo::defaultPrinterName(); };
  frame_.SetCommandHandler(kCmdPrint, [this] { OnFilePrint(); });
  frame_.SetCommandHandler(kCmdPrintPreview, [this] { OnFilePrintPreview(); });
  frame_.SetCommandHandler(kCmdPageSetup, [this] { OnPageSetup(); });
}

CDOCFramePrint::~CDOCFramePrint() = default;

void CDOCFramePrint::ApplyLayout(QPrinter& printer) const {
  if (layout_) {
    printer.setPageSize(layout_->pageSize());
    printer.setPageOrientation(layout_->orientation());
  }
  // The frame's margins are laid out inside what the device can print: its
  // paper less its own least margins (none for a PDF file). So no margin
  // kept in the profile, not even 0, puts a character where a printer
  // cannot print it.
  const QPageLayout device = printer.pageLayout();
  printer.setPageMargins(device.minimumMargins(), device.units());
}

bool CDOCFramePrint::SetUpPrinter(QPrinter& printer) {
  const QString name = printerName_.isEmpty() && defaultPrinterName ? defaultPrinterName() : printerName_;
  if (!name.isEmpty()) {
    printer.setPrinterName(name);
    ApplyLayout(printer);
    if (printer.isValid()) return true;
  }
  FileDialogRequest request;
  request.save = true;
  request.title = platform::Cp1252ToUtf16(LoadText(kStrPdfTitle));
  request.filters = {{platform::Cp1252ToUtf16(LoadText(kStrPdfFilter)), u"*.pdf"}};
  request.overwritePrompt = true;
  request.initialPath = "EK.pdf";
  std::string path;
  if (!RunFileDialog(request, path) || path.empty() || !pdf_.Begin(path)) return false;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(FromPath(pdf_.ScratchPath()));
  ApplyLayout(printer);
  return true;
}

int32_t CDOCFramePrint::PaginatePrintParts(QPrinter& printer) {
  PrintDevice device;
  device.dpiX = printer.logicalDpiX();
  device.dpiY = printer.logicalDpiY();
  device.width = printer.width();
  device.height = printer.height();
  // The line height is the height of "0" in the print font on the device.
  const QFontMetrics metrics(PrintFontFor(LoadPrintFontRecord(), device.dpiY), &printer);
  return job_.PaginatePrintParts(device, metrics.height());
}

void CDOCFramePrint::PrintPartPage(QPainter& painter, QPrinter& printer, int32_t page) {
  QFont font = PrintFontFor(LoadPrintFontRecord(), printer.logicalDpiY());
  const QFontMetrics metrics(font, &printer);
  const PrintRect& r = job_.Printable();
  const std::vector<std::string> lines = job_.PrintPartPage(page);
  std::vector<QString> printed;
  for (const std::string& line : lines) printed.push_back(FromAnsi(PrintedPart(line)));
  // A page whose widest line is wider than the printable area is printed in
  // a smaller font, so that no character of it is lost; the lines keep
  // their places, one line height of the print font apart.
  const auto widthAt = [&](int32_t pixels) {
    QFont sized = font;
    sized.setPixelSize(pixels);
    const QFontMetrics sizedMetrics(sized, &printer);
    int32_t widest = 0;
    for (const QString& text : printed) widest = std::max<int32_t>(widest, sizedMetrics.horizontalAdvance(text));
    return widest;
  };
  font.setPixelSize(FittingFontSize(font.pixelSize(), r.right - r.left, widthAt));
  painter.save();
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.setClipRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
  int y = r.top;
  for (const std::string& line : lines) {
    painter.drawText(QPoint(r.left, y + metrics.ascent()), FromAnsi(line));
    y += metrics.height();
  }
  painter.restore();
}

CDOCFramePrint::PrintEnd CDOCFramePrint::PrintAllPages(QPrinter& printer) {
  // The texts are read before the printer begins: a job whose report
  // cannot be read puts nothing on paper or into a file.
  const int32_t total = PaginatePrintParts(printer);
  if (total < 0) return PrintEnd::kStopped;
  QPainter painter;
  if (!painter.begin(&printer)) {
    // The user's file is named, not the scratch file the printer writes.
    const QString device = pdf_.Active()                       ? FromPath(pdf_.Target())
                           : printer.outputFileName().isEmpty() ? printer.printerName()
                                                                : printer.outputFileName();
    const std::string message = FillPercentS(LoadText(kStrCannotPrint), ToAnsi(device));
    ShowMessageBox(kMainWindowId, message.c_str(), app_.AppTitle().c_str(), kMbOk | kMbIconWarning);
    return PrintEnd::kStopped;
  }
  for (int32_t page = 1; page <= total; ++page) {
    if (page > 1) printer.newPage();
    PrintPartPage(painter, printer, page);
  }
  return painter.end() ? PrintEnd::kEnded : PrintEnd::kUnended;
}

void CDOCFramePrint::OnFilePrint() {
  job_.previewRequested = 0;
  if (!job_.ChoosePrintParts()) return;
  // A job that stopped, or that memory cut short, leaves the user's file as
  // it was; its parts go. (The printer goes first: its file is let go.)
  struct EndOfJob {
    CDOCFramePrint& print;
    ~EndOfJob() {
      print.pdf_.Abandon();
      print.job_.DeletePrintParts(false);
    }
  } const endOfJob{*this};
  QPrinter printer(QPrinter::HighResolution);
  // Where the print goes is known before its parts are written: a part that
  // cannot be written is said as the print it is, naming the user's file.
  if (SetUpPrinter(printer) && job_.WritePrintParts(pdf_.Active() ? pdf_.Target() : std::string())) {
    const PrintEnd end = PrintAllPages(printer);
    // A PDF file goes under its name once the printer has let it go whole.
    if (pdf_.Active() && end != PrintEnd::kStopped) pdf_.Finish(end == PrintEnd::kEnded);
  }
}

void CDOCFramePrint::OnFilePrintPreview() {
  ShellHost* host = app_.Host();
  for (;;) {
    job_.previewRequested = 1;
    if (host != nullptr) host->SendDocNotify(kNotifyDrawingsChanged);
    if (!job_.PreparePrintParts()) {
      if (host != nullptr) host->SendDocNotify(kNotifyNoPrintPart);
      return;
    }
    QPrinter printer(QPrinter::HighResolution);
    const QString name = printerName_.isEmpty() && defaultPrinterName ? defaultPrinterName() : printerName_;
    if (!name.isEmpty()) printer.setPrinterName(name);
    if (name.isEmpty() || !printer.isValid()) printer.setOutputFormat(QPrinter::PdfFormat);
    ApplyLayout(printer);

    job_.EnterPreview();
    reopen_ = false;
    printAfterPreview_ = false;
    // A preview that memory cut short leaves no part behind.
    const platform::OnUnwind endOnUnwind{[this] {
      preview_ = nullptr;
      job_.LeavePreview();
      job_.DeletePrintParts(true);
    }};
    CPrintPreviewDlg dialog(&frame_, printer, *this);
    preview_ = &dialog;
    // The job begins: the parts are paginated once, on the same parts when
    // the preview opens again.
    previewStopped_ = false;
    dialog.Pages()->updatePreview();
    ResumeMemoryShort();
    job_.keepParts = 0;
    if (!previewStopped_) RunDialog(dialog);
    preview_ = nullptr;
    job_.LeavePreview();
    job_.DeletePrintParts(true);
    if (reopen_) continue;
    if (printAfterPreview_) OnFilePrint();
    return;
  }
}

void CDOCFramePrint::ReopenPreview() {
  if (preview_ == nullptr) return;
  job_.keepParts = 1;
  reopen_ = true;
  preview_->done(QDialog::Rejected);
}

void CDOCFramePrint::FillPartMenu(QMenu& menu) {
  const std::vector<PrintPart>& parts = job_.Parts();
  for (size_t i = 0; i < parts.size() && kCmdEditPartFirst + static_cast<int32_t>(i) <= kCmdEditPartLast; ++i) {
    QAction* action = menu.addAction(FromAnsi(parts[i].title));
    action->setData(kCmdEditPartFirst + static_cast<int32_t>(i));
  }
  menu.addSeparator();
  menu.addAction(Text(kStrFontItem))->setData(kCmdPrintFont);
}

void CDOCFramePrint::OnPreviewMenu(QPushButton* button) {
  QMenu menu(preview_ != nullptr ? static_cast<QWidget*>(preview_) : &frame_);
  menu.setObjectName(QStringLiteral("PartMenu"));
  FillPartMenu(menu);
  const QPoint at = button != nullptr ? button->mapToGlobal(QPoint(0, button->height() + 2)) : QCursor::pos();
  const QAction* chosen = menu.exec(at);
  if (chosen == nullptr) return;
  const int32_t command = chosen->data().toInt();
  if (command == kCmdPrintFont) {
    OnPrintFont();
  } else if (command >= kCmdEditPartFirst && command <= kCmdEditPartLast) {
    OnEditPrintPart(command - kCmdEditPartFirst);
  }
}

void CDOCFramePrint::OnPrintFont() {
  PrintFontRecord record = LoadPrintFontRecord();
  QFont current = PrintFontFor(record, frame_.logicalDpiY());
  current.setPointSizeF(record.height > 0 ? record.height / 10.0 : 10.0);
  QFontDialog dialog(current, preview_ != nullptr ? static_cast<QWidget*>(preview_) : BoxOwner());
  dialog.setObjectName(QStringLiteral("PrintFontDialog"));
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setOption(QFontDialog::MonospacedFonts);
  dialog.setOption(QFontDialog::ScalableFonts);
  dialog.setCurrentFont(current);
  ClickButtonsOnMnemonic(&dialog);
  if (RunDialog(dialog) != QDialog::Accepted) return;
  QFont chosen = dialog.selectedFont();
  double points = chosen.pointSizeF();
  if (points <= 0) points = record.height / 10.0;
  chosen.setPointSizeF(std::clamp(points, kSmallestPoints, kLargestPoints));
  record = PrintFontRecordOf(chosen, record);
  StoreValueGV(&record, kSvPrintFont);
  if (job_.PreviewShowing()) ReopenPreview();
}

void CDOCFramePrint::OnEditPrintPart(int32_t index) {
  const std::vector<PrintPart>& parts = job_.Parts();
  if (index < 0 || static_cast<size_t>(index) >= parts.size()) return;
  const PrintPart part = parts[static_cast<size_t>(index)];
  CEditTextDlg dialog(preview_ != nullptr ? static_cast<QWidget*>(preview_) : BoxOwner(), part.path,
                      FromAnsi(part.caption), false);
  if (dialog.Run() == kDlgOk && job_.PreviewShowing()) ReopenPreview();
}

void CDOCFramePrint::OnPageSetup() {
  QPrinter printer(QPrinter::HighResolution);
  const QString name = printerName_.isEmpty() && defaultPrinterName ? defaultPrinterName() : printerName_;
  if (!name.isEmpty()) printer.setPrinterName(name);
  if (name.isEmpty() || !printer.isValid()) printer.setOutputFormat(QPrinter::PdfFormat);
  QPageLayout layout = layout_ ? *layout_ : printer.pageLayout();
  layout.setUnits(QPageLayout::Millimeter);
  const PrintMargins& m = job_.Margins();
  layout.setMargins(QMarginsF(m.left / 100.0, m.top / 100.0, m.right / 100.0, m.bottom / 100.0));
  printer.setPageLayout(layout);
  QPageSetupDialog dialog(&printer, BoxOwner());
  dialog.setObjectName(QStringLiteral("PageSetup"));
  if (RunDialog(dialog) != QDialog::Accepted) return;
  const QMarginsF chosen = printer.pageLayout().margins(QPageLayout::Millimeter);
  PrintMargins margins;
  margins.left = Hundredths(chosen.left());
  margins.top = Hundredths(chosen.top());
  margins.right = Hundredths(chosen.right());
  margins.bottom = Hundredths(chosen.bottom());
  job_.SetMargins(margins);
  // The printer chosen, with its paper.
  if (printer.outputFormat() == QPrinter::NativeFormat && printer.isValid()) printerName_ = printer.printerName();
  layout_ = std::make_unique<QPageLayout>(printer.pageLayout());
}

}  // namespace ek::qt
