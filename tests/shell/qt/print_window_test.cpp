// Printing and print preview in the program window, on a system without a
// printer: the job goes into a PDF file whose name the file dialog gives.
#include <gtest/gtest.h>

#include <QDir>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QRegularExpression>
#include <QFontDialog>
#include <QImage>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "run/run_driver.h"
#include "engine/section_model.h"
#include "input/menu_tree.h"
#include "platform/file.h"
#include "run/section_reader.h"
#include "shell/core/document.h"
#include "shell/core/print_file.h"
#include "shell/core/profile.h"
#include "shell/qt/print_frame.h"
#include "shell/qt/qt_bridge_backend.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/text_windows.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/document.h"
#include "store/document_settings.h"
#include "store/file_io.h"
#include "store/gv_block.h"
#include "tests/shell/qt/program_window.h"
#include "tests/shell/qt/qt_test_backend.h"
#include "tests/shell/qt/when_shown.h"
#include "tests/support/seams/file_faults.h"
#include "tests/support/seams/memory_faults.h"
#include "tests/support/seams/seam_doubles.h"

namespace ek::qt {
namespace {

using test::Answering;
using test::WhenShown;

// n numbered report lines, CR LF each.
std::string ReportLines(int n, const std::string& what) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += what + " riga " + std::to_string(i) + "   N = " + std::to_string(i * 10) + ".00\r\n";
  return text;
}

// The text of a PDF inside a rectangle of its pages, in points (pdftotext,
// the page's layout kept, a form feed after each page); empty when it
// cannot be read.
QString PdfText(const std::string& pdf, const QRect& points) {
  QProcess text;
  text.start(QStringLiteral("pdftotext"),
             {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-r"),
              QStringLiteral("72"), QStringLiteral("-x"), QString::number(points.x()), QStringLiteral("-y"),
              QString::number(points.y()), QStringLiteral("-W"), QString::number(points.width()),
              QStringLiteral("-H"), QString::number(points.height()), QString::fromStdString(pdf),
              QStringLiteral("-")});
  if (!text.waitForFinished(60000) || text.exitCode() != 0) return QString();
  return QString::fromUtf8(text.readAllStandardOutput());
}

// A page of a PDF (counted from 1) as a picture of that many dots per inch
// (pdftoppm), through the file png.png; a null picture when it cannot.
QImage PdfPage(const std::string& pdf, int page, int dpi, const std::string& png) {
  QProcess render;
  render.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"),
                QString::fromStdString(pdf), QString::fromStdString(png)});
  if (!render.waitForFinished(30000) || render.exitCode() != 0) return QImage();
  return QImage(QString::fromStdString(png + ".png"));
}

// The lines that hold text, the blanks of each run together: what a reader
// sees of the lines of a report on paper.
std::vector<QString> SeenLines(const QString& text) {
  std::vector<QString> lines;
  for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n\f]")))) {
    const QString seen = line.simplified();
    if (!seen.isEmpty()) lines.push_back(seen);
  }
  return lines;
}

// The program window with the print selection confirmed for the data part
// (130 lines) and the results part (10 lines, two form feeds, 10 lines),
// written as the report chapters write (a write that fails is a file
// failure), no printer, and the file dialog answering out.pdf.
class PrintWindowTest : public test::ProgramWindowTest {
 protected:
  PrintWindowTest() {
    previous_ = InstallBridgeBackend(&backend);
    test::Seams().printPartNext = [this](int32_t& index, uint32_t file, int32_t& titleId, int32_t& captionId) {
      if (index == 0) {
        ++selections;
        index = 1;
        return;
      }
      const int32_t part = index;
      index = part >= 3 ? 0 : part + 1;
      if (part > 2) {
        if (partsWritten) partsWritten();
        return;
      }
      const std::string& text = part == 1 ? dataText : resultsText;
      partPaths.push_back(platform::FilePathOf(file));
      WriteFile(file, 0, text.data(), static_cast<int32_t>(text.size()));
      titleId = captionId = part == 1 ? 15001 : 15002;
    };
    Frame().Print().defaultPrinterName = [] { return QString(); };
    pdf = temp.File("out.pdf");
    backend.fileDialog = [this](const FileDialogRequest& request, std::string& path) {
      asked.push_back(request);
      path = pdf;
      return true;
    };
    // The document's print font, as a new document has it.
    InitPrintFont(PrintFont());
  }
  ~PrintWindowTest() override { InstallBridgeBackend(previous_); }

  // The page count of the PDF, as pdfinfo reads it; -1 when it cannot.
  int PdfPages() const {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf)});
    if (!info.waitForFinished(30000) || info.exitCode() != 0) return -1;
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
      if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    }
    return -1;
  }
  // The parts' files left in the temporary folder (the scratch file aside).
  size_t PartFilesLeft() const { return TempFilesLeft().size() - 1; }

  test::QtTestBackend backend;
  std::string pdf;
  std::string dataText = ReportLines(130, "Dati");
  std::string resultsText = ReportLines(10, "Risultati") + "\f\r\n\f\r\n" + ReportLines(10, "Altri");
  int selections = 0;
  std::vector<FileDialogRequest> asked;
  // The files the parts were written into, and what is done once they are.
  std::vector<std::string> partPaths;
  std::function<void()> partsWritten;

 private:
  BridgeBackend* previous_ = nullptr;
};

TEST_F(PrintWindowTest, WithoutAPrinterThePagesGoIntoTheNamedPdf) {
  EXPECT_TRUE(Frame().Action(kCmdPrint)->isEnabled());
  Frame().OnCommand(kCmdPrint);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].save);
  const PrintJobCore& job = Frame().Print().Job();
  ASSERT_EQ(job.Parts().size(), 2u);
  const int32_t perPage = job.LinesPerPageNow();
  ASSERT_GT(perPage, 20) << "10 points on A4";
  // The data part of 130 lines at that many lines a page, then the results
  // of 10, an empty page between the form feeds, and 10.
  const int32_t dataPages = (130 + perPage - 1) / perPage;
  EXPECT_EQ(job.Parts()[0].pages, dataPages);
  EXPECT_EQ(job.Parts()[1].pages, 3);
  EXPECT_EQ(job.TotalPages(), dataPages + 3);
  EXPECT_EQ(PdfPages(), job.TotalPages());
  EXPECT_EQ(PartFilesLeft(), 0u);
  EXPECT_EQ(selections, 1);

  // The first page, for the eye: text from the top-left corner down.
  const QImage page = PdfPage(pdf, 1, 50, temp.File("page"));
  ASSERT_FALSE(page.isNull());
  EXPECT_NEAR(static_cast<double>(page.height()) / page.width(), 297.0 / 210.0, 0.01) << "A4 upright";
  int inkTop = 0, inkBottom = 0;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width() / 2; ++x) {
      if (qGray(page.pixel(x, y)) < 128) (y < page.height() / 2 ? inkTop : inkBottom)++;
    }
  }
  EXPECT_GT(inkTop, 100);
  EXPECT_GT(inkBottom, 100) << "a full page of lines";
  QDir().mkpath(QStringLiteral(EK_SHELL_ARTIFACTS));
  page.save(QStringLiteral(EK_SHELL_ARTIFACTS "/print-page-1.png"));
}

TEST_F(PrintWindowTest, TheMarginsOfPageSetupGoIntoTheProfileAndThePrintableArea) {
  WhenShown<QPageSetupDialog> setup([](QPageSetupDialog* dialog) {
    const std::pair<const char*, double> margins[] = {
        {"leftMargin", 20.0}, {"rightMargin", 10.0}, {"topMargin", 15.0}, {"bottomMargin", 5.0}};
    for (const auto& [name, mm] : margins) {
      auto* box = dialog->findChild<QDoubleSpinBox*>(QString::fromLatin1(name));
      ASSERT_NE(box, nullptr) << name;
      box->setValue(mm);
    }
    dialog->accept();
  });
  Frame().OnCommand(kCmdPageSetup);
  ASSERT_EQ(setup.answered, 1);
  const PrintMargins& m = Frame().Print().Job().Margins();
  EXPECT_EQ(m.left, 2000);
  EXPECT_EQ(m.top, 1500);
  EXPECT_EQ(m.right, 1000);
  EXPECT_EQ(m.bottom, 500);
  ASSERT_TRUE(ProfileStore().FlushProfile());
  EXPECT_NE(ReadIni().find("Margins=2000,1000,1500,500"), std::string::npos) << ReadIni();

  // The next print lays its lines out inside those margins.
  Frame().OnCommand(kCmdPrint);
  const PrintRect& r = Frame().Print().Job().Printable();
  EXPECT_EQ(r.left, MulDiv(2000, 1200, 2540));
  EXPECT_EQ(r.top, MulDiv(1500, 1200, 2540));
  EXPECT_EQ(PdfPages(), Frame().Print().Job().TotalPages());
}

TEST_F(PrintWindowTest, AFontChangeInThePreviewRepaginatesTheSamePartsAndClosingDeletesThem) {
  struct {
    std::vector<int> pages;
  } seen;
  WhenShown<QFontDialog> font([](QFontDialog* dialog) {
    QFont bigger(QStringLiteral("Liberation Mono"));
    bigger.setPointSize(20);
    dialog->setCurrentFont(bigger);
    dialog->accept();
  });
  WhenShown<CPrintPreviewDlg> preview(
      [&](CPrintPreviewDlg* dialog) {
        seen.pages.push_back(dialog->Pages()->pageCount());
        EXPECT_EQ(PartFilesLeft(), 2u);
        if (seen.pages.size() == 1) {
          test::KeepPicture(dialog, "print-preview");
          for (int32_t command : {58116, 58114, 58115, 58113, 58117, 58118, 58112, 21162}) {
            EXPECT_NE(dialog->Button(command), nullptr) << command;
          }
          EXPECT_EQ(dialog->Button(21162)->text().toStdString(), "&Modifica");
          QMenu menu;
          Frame().Print().FillPartMenu(menu);
          ASSERT_EQ(menu.actions().size(), 4);
          EXPECT_EQ(menu.actions()[0]->text().toStdString(), "Dati");
          EXPECT_EQ(menu.actions()[0]->data().toInt(), 21164);
          EXPECT_EQ(menu.actions()[1]->text().toStdString(), "Risultati");
          EXPECT_EQ(menu.actions()[1]->data().toInt(), 21165);
          EXPECT_TRUE(menu.actions()[2]->isSeparator());
          EXPECT_EQ(menu.actions()[3]->data().toInt(), 21163);
          Frame().Print().OnPrintFont();
        } else {
          dialog->Button(kCmdPreviewClose)->click();
        }
      },
      QString(), Answering::kEvery);
  Frame().OnCommand(kCmdPrintPreview);
  ASSERT_EQ(seen.pages.size(), 2u) << "closed and opened again after the font change";
  EXPECT_EQ(font.answered, 1);
  EXPECT_GT(seen.pages[1], seen.pages[0]) << "20 points take more pages than 10";
  EXPECT_EQ(selections, 1) << "the selection was not shown again";
  EXPECT_EQ(PrintFont().height, 200) << "the print font of the document";
  EXPECT_EQ(CleanFlag(), 0);
  EXPECT_EQ(PartFilesLeft(), 0u) << "closing the preview deletes the parts";
  EXPECT_TRUE(asked.empty()) << "nothing printed";
  shell.AnswerBoxes({kIdNo});  // the changed document is not saved at the end
}

// A button's mnemonic and the key typed right after it, as the display
// hands them to the focus: the button acts first. Enter after "&Underline"
// keeps the print font underlined; Escape after "Stam&pa..." in the pages
// comes when the preview has already gone to print.
TEST_F(PrintWindowTest, AKeyRightAfterAMnemonicComesAfterTheButtonsClick) {
  // To the dialog's focus, the dialog made the active window first.
  auto type = [](QWidget* dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QWidget* focus = dialog->focusWidget();
    QTest::keyClick(focus != nullptr ? focus : dialog, key, modifiers);
  };
  WhenShown<QFontDialog> font([&](QFontDialog* dialog) {
    type(dialog, Qt::Key_U, Qt::AltModifier);
    type(dialog, Qt::Key_Return);
    if (dialog->isVisible()) {
      ADD_FAILURE() << "Enter left the font dialog open";
      dialog->reject();
    }
  });
  Frame().Print().OnPrintFont();
  EXPECT_EQ(font.answered, 1);
  EXPECT_EQ(PrintFont().underline, 1);
  WhenShown<CPrintPreviewDlg> preview([&](CPrintPreviewDlg* dialog) {
    dialog->Pages()->setFocus(Qt::MouseFocusReason);  // as after a click into the pages
    type(dialog, Qt::Key_P, Qt::AltModifier);
    // To the preview while it is up, else to the program window.
    type(dialog->isVisible() ? static_cast<QWidget*>(dialog) : &Frame(), Qt::Key_Escape);
  });
  Frame().OnCommand(kCmdPrintPreview);
  EXPECT_EQ(preview.answered, 1);
  EXPECT_EQ(asked.size(), 1u) << "printed from the preview";
  shell.AnswerBoxes({kIdNo});  // the changed document is not saved at the end
}

TEST_F(PrintWindowTest, PrintFromThePreviewUsesItsPartsThenDeletesThem) {
  int shown = 0;
  WhenShown<CPrintPreviewDlg> preview([&](CPrintPreviewDlg* dialog) {
    shown = dialog->Pages()->pageCount();
    dialog->Button(kCmdPreviewPrint)->click();
  });
  Frame().OnCommand(kCmdPrintPreview);
  EXPECT_GT(shown, 0);
  EXPECT_EQ(selections, 1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(PdfPages(), shown) << "the pages of the preview";
  EXPECT_EQ(PartFilesLeft(), 0u);
  EXPECT_EQ(Frame().Print().Job().printFromPreview, 0);
}

TEST_F(PrintWindowTest, AnEditedPartIsPaginatedAgainInThePreview) {
  std::vector<int> pages;
  WhenShown<CEditTextDlg> editor([](CEditTextDlg* dialog) {
    test::KeepPicture(dialog, "print-part-editor");
    dialog->TextControl()->moveCursor(QTextCursor::End);
    dialog->TextControl()->insertPlainText(QStringLiteral("\f\n\f\n"));
    dialog->OkButton()->click();
  });
  WhenShown<CPrintPreviewDlg> preview(
      [&](CPrintPreviewDlg* dialog) {
        pages.push_back(dialog->Pages()->pageCount());
        if (pages.size() == 1) {
          Frame().Print().OnEditPrintPart(1);
        } else {
          dialog->Button(kCmdPreviewClose)->click();
        }
      },
      QString(), Answering::kEvery);
  Frame().OnCommand(kCmdPrintPreview);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(editor.answered, 1);
  EXPECT_EQ(pages[1], pages[0] + 1) << "two form feeds at the end of the results: one empty page more";
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(PartFilesLeft(), 0u);
}

// A print whose PDF cannot be written whole says so and leaves the user's
// file as it was: the PDF named in a folder of its own, with no file there
// before or an old one. `onDialog` runs as the file dialog answers, before
// the PDF's scratch file is made; `arm` once the parts are written.
class PdfFileFaultTest : public PrintWindowTest {
 protected:
  PdfFileFaultTest() {
    pdf = docs.File("r.pdf");
    backend.fileDialog = [this](const FileDialogRequest&, std::string& path) {
      path = pdf;
      if (onDialog) onDialog();
      return true;
    };
    partsWritten = [this] {
      if (arm) arm();
    };
  }

  // Runs the print (or another command), answering every box; true when it
  // showed no box. Each box's text goes into `said`.
  bool Print(int32_t command = kCmdPrint) {
    said.clear();
    WhenShown<QMessageBox> box(
        [this](QMessageBox* b) {
          said.push_back(b->text().toStdString());
          test::KeepPicture(b, picture);
          b->accept();
        },
        QString(), test::Answering::kEvery);
    Frame().OnCommand(command);
    return said.empty();
  }
  // What a failed print leaves: the box that names the file, the folder as
  // it was (`old`, or no file where there was none) and nothing of the
  // print in the temporary folder.
  void ExpectUnwritten(const std::string& old) {
    ASSERT_EQ(said.size(), 1u) << "the user is told";
    EXPECT_EQ(said[0], pdf + "\nErrore in scrittura del file.");
    if (old.empty()) {
      EXPECT_TRUE(test::FolderNames(docs.path()).empty()) << "no file where there was none";
    } else {
      EXPECT_EQ(test::FolderNames(docs.path()), std::vector<std::string>{"r.pdf"}) << "nothing left beside";
      EXPECT_EQ(docs.Read("r.pdf"), old) << "the old file whole";
    }
    EXPECT_EQ(PartFilesLeft(), 0u) << "no part or scratch file left";
  }

  test::TempDir docs;
  const char* picture = "print-write-error";  // of the boxes, for the eye
  std::function<void()> onDialog;
  std::function<void()> arm;
  std::vector<std::string> said;
};

// Through the platform's fault seams: the disk full, each write (the mode
// change of a file replaced, the bytes, the flush) and each end (the close
// of the new file, the flush of its folder) failing with EIO in turn. A
// close or a flush after the new file took the name of an old one leaves
// the new one there, whole.
TEST_F(PdfFileFaultTest, APdfThatCannotBeWrittenWholeIsSaidAndLeavesTheFileAsItWas) {
  using platform::FileOperation;
  const std::string old = "%PDF-1.4 an old print";
  struct Fault {
    FileOperation op;
    int64_t nth;  // 0: every write under the PDF's folder, as on a full disk
  };
  std::vector<Fault> faults = {{FileOperation::kWrite, 0}};
  for (const FileOperation op : {FileOperation::kWrite, FileOperation::kFinish}) {
    for (int64_t n = 1; n <= 3; ++n) faults.push_back({op, n});
  }
  for (const bool existing : {false, true}) {
    for (const Fault& f : faults) {
      SCOPED_TRACE(testing::Message() << (existing ? "over an old PDF" : "a new name") << ", operation "
                                      << static_cast<int>(f.op) << ", n = " << f.nth);
      platform::FileDelete(pdf);
      if (existing) docs.Write("r.pdf", old);
      arm = [&] {
        if (f.nth == 0) {
          platform::InjectFullFolder(docs.path());
        } else {
          platform::InjectFileFault(f.op, f.nth, EIO);
        }
      };
      const bool printed = Print();
      const bool struck = f.nth == 0 || platform::FileFaultStruck();
      platform::ClearFileFaults();
      if (!struck) {
        // Fewer operations of the kind than n.
        EXPECT_TRUE(printed);
        EXPECT_EQ(PdfPages(), Frame().Print().Job().TotalPages()) << "printed whole";
        continue;
      }
      EXPECT_FALSE(printed);
      if (existing && f.op == FileOperation::kFinish) {
        ASSERT_EQ(said.size(), 1u) << "the user is told";
        EXPECT_EQ(said[0], pdf + "\nErrore in scrittura del file.");
        EXPECT_EQ(PdfPages(), Frame().Print().Job().TotalPages()) << "the new file in place, whole";
        continue;
      }
      ExpectUnwritten(existing ? old : "");
    }
  }
}

// A small file system of its own, mounted for the test and filled to its
// last byte: where this process may not mount one, the test is left out
// (the seams' test above holds the same rules without it).
class FullFileSystem {
 public:
  explicit FullFileSystem(const std::string& folder) : folder_(folder) {
    if (!platform::MakeDirectory(folder) ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0) {
      return;
    }
    mounted_ = true;
    const int fd = ::open((folder + "/pieno").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    char block[4096] = {};
    // 64 KiB are 16 blocks: the 17th write at the latest finds no room.
    for (int i = 0; i < 32 && fd >= 0 && ::write(fd, block, sizeof block) == static_cast<ssize_t>(sizeof block); ++i) {
    }
    for (int i = 0; i < 4096 && fd >= 0 && ::write(fd, block, 1) == 1; ++i) {
    }
    if (fd >= 0) ::close(fd);
  }
  ~FullFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  FullFileSystem(const FullFileSystem&) = delete;
  FullFileSystem& operator=(const FullFileSystem&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// On a real full disk: the PDF's folder full, and the program's temporary
// folder full where the printer writes the job (what the printer could not
// write is missing from its end): the user is told, naming the file, and
// no file is left under its name.
TEST_F(PdfFileFaultTest, OnAFullDiskThePrintIsSaidAndLeavesNoFile) {
  const FullFileSystem full(docs.File("pieno"));
  if (!full.Mounted()) GTEST_SKIP() << "no file system can be mounted here";
  struct Case {
    const char* name;
    bool scratchThere;  // the job's scratch file on the full disk, the PDF's folder not
  };
  for (const Case& c : {Case{"the PDF's folder full", false}, Case{"the temporary folder full", true}}) {
    SCOPED_TRACE(c.name);
    pdf = c.scratchThere ? docs.File("r.pdf") : docs.File("pieno/r.pdf");
    // The next temporary file, once the file dialog has answered, is the
    // PDF's scratch file; the parts' files come after it.
    onDialog = [&] {
      if (!c.scratchThere) return;
      test::Seams().createTempFile = [&, made = 0](std::string& path) mutable {
        if (made++ > 0) return platform::TempFileCreate(path);
        path = docs.File("pieno/~$0F0F0F.TMP");
        return platform::FileOpen(path, platform::kCreateNew, platform::kAccessReadWrite);
      };
    };
    EXPECT_FALSE(Print());
    test::Seams().createTempFile = nullptr;
    ASSERT_EQ(said.size(), 1u) << "the user is told";
    EXPECT_EQ(said[0], pdf + "\nErrore in scrittura del file.");
    EXPECT_FALSE(platform::PathExists(pdf)) << "no file where there was none";
    EXPECT_EQ(test::FolderNames(docs.File("pieno")), std::vector<std::string>{"pieno"}) << "nothing left there";
    EXPECT_EQ(PartFilesLeft(), 0u);
  }
}

std::vector<std::byte> Bytes(const std::string& text) {
  const auto* first = reinterpret_cast<const std::byte*>(text.data());
  return std::vector<std::byte>(first, first + text.size());
}

// The toolkit's prints, of 1 to 35 pages, go under their names whole; a
// print damaged as a file system or a second writer damages one is not
// whole: written twice, pieced together from two prints, its trailer or
// entries of its table lost, an object listed twice, a reference of its
// trailer damaged, every cut of it.
TEST_F(PdfFileFaultTest, TheToolkitsPrintsAreWholeAndTheirDamagedFormsAreNot) {
  std::string onePage;
  for (int pages = 1; pages <= 35; ++pages) {
    SCOPED_TRACE(testing::Message() << pages << " pages");
    // A page a line, each ended by a form feed.
    dataText.clear();
    for (int i = 1; i <= pages; ++i) dataText += (i > 1 ? "\f\r\n" : "") + ReportLines(1, "Pagina " + std::to_string(i));
    resultsText.clear();
    ASSERT_TRUE(Print()) << said.front();
    EXPECT_EQ(PdfPages(), pages);
    EXPECT_TRUE(PdfIsWhole(Bytes(docs.Read("r.pdf"))));
    if (pages == 1) onePage = docs.Read("r.pdf");
  }
  dataText = ReportLines(130, "Dati");
  resultsText = ReportLines(10, "Risultati");
  ASSERT_TRUE(Print()) << said.front();
  const std::string print = docs.Read("r.pdf");
  ASSERT_TRUE(PdfIsWhole(Bytes(print)));

  // The table: "xref", "0 <count>", its entries of 20 bytes; its trailer.
  const size_t table = print.rfind("\nxref\n") + 1;
  const size_t entries = print.find('\n', table + 5) + 1;
  const size_t trailer = print.rfind("trailer");
  const size_t start = print.rfind("startxref");
  ASSERT_LT(entries + 4 * 20, trailer);
  // Its one subsection "0 <count>" split in two that both list object 1:
  // "0 2" of objects 0 and 1, then "1 <count - 1>" of objects 1 on.
  const size_t count = std::stoul(print.substr(table + 7, entries - table - 7));
  ASSERT_EQ(print.substr(table, 7), "xref\n0 ");
  ASSERT_EQ(entries + count * 20, trailer);
  const std::string listedTwice = print.substr(0, table + 5) + "0 2\n" + print.substr(entries, 40) + "1 " +
                                  std::to_string(count - 1) + "\n" + print.substr(entries + 20);
  // The reference of its /Info, "N G R" ending its line: its R lost, its R
  // against its generation, its last three bytes written twice.
  const size_t r = print.find('\n', print.find("/Info ", trailer)) - 1;
  ASSERT_EQ(print[r], 'R');
  ASSERT_LT(r, start);
  // Pieced at the middle of the shorter print: the head's objects stand
  // where the other's table does not look for them.
  const size_t middle = std::min(print.size(), onePage.size()) / 2;
  ASSERT_NE(print.substr(0, middle), onePage.substr(0, middle));
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"written twice one after the other", print + print},
      {"the head of one print followed by the tail of another", print.substr(0, middle) + onePage.substr(middle)},
      {"the head of the other followed by the tail of the one", onePage.substr(0, middle) + print.substr(middle)},
      {"its trailer's dictionary lost", print.substr(0, trailer) + print.substr(start)},
      {"an entry of its table lost", print.substr(0, entries + 2 * 20) + print.substr(entries + 3 * 20)},
      {"its last entries lost", print.substr(0, trailer - 2 * 20) + print.substr(trailer)},
      {"two bytes inside its table lost", print.substr(0, entries + 45) + print.substr(entries + 47)},
      {"object 1 listed in both of two subsections", listedTwice},
      {"the R of its /Info lost", print.substr(0, r) + print.substr(r + 1)},
      {"the R of its /Info against its generation", print.substr(0, r - 1) + print.substr(r)},
      {"three bytes of its /Info written twice", print.substr(0, r + 1) + print.substr(r - 2)},
  };
  for (const Case& c : cases) EXPECT_FALSE(PdfIsWhole(Bytes(c.bytes))) << c.what;
  // Cut anywhere before its last line end.
  std::vector<std::byte> cut = Bytes(print);
  for (size_t n = print.size() - 1; n-- > 0;) {
    cut.resize(n);
    if (PdfIsWhole(cut)) ADD_FAILURE() << "cut to " << n << " bytes of " << print.size();
  }
}

// A report whose text cannot be read stops the print into a PDF over an
// old one, and the preview: EIO at each read in turn, once the parts are
// written. Each read of a part's text ends the job with the read error
// naming that file; the print's own read of its PDF, the last, with the
// write error naming the user's file. The old PDF stays byte for byte, no
// preview is shown, and nothing of the job is left in the temporary folder.
TEST_F(PdfFileFaultTest, AReportThatCannotBeReadStopsThePrintAndThePreview) {
  using platform::FileOperation;
  const std::string old = "%PDF-1.4 an old print";
  picture = "print-read-error";
  struct Job {
    const char* what;
    int32_t command;
    bool pdfReadLast;
  };
  for (const Job& job : {Job{"the print", kCmdPrint, true}, Job{"the preview", kCmdPrintPreview, false}}) {
    SCOPED_TRACE(job.what);
    int previews = 0;
    WhenShown<CPrintPreviewDlg> preview(
        [&](CPrintPreviewDlg* dialog) {
          ++previews;
          dialog->Button(kCmdPreviewClose)->click();
        },
        QString(), Answering::kEvery);
    // The reads of the job, counted once it runs whole.
    docs.Write("r.pdf", old);
    arm = [] { platform::InjectFileFault(FileOperation::kRead, 0); };
    ASSERT_TRUE(Print(job.command));
    const int64_t reads = platform::FileOperationCount(FileOperation::kRead);
    ASSERT_GE(reads, job.pdfReadLast ? 3 : 2) << "the two parts' texts, and the print's PDF";
    EXPECT_EQ(previews, job.command == kCmdPrintPreview ? 1 : 0);
    for (int64_t n = 1; n <= reads; ++n) {
      SCOPED_TRACE(testing::Message() << "read " << n << " of " << reads);
      docs.Write("r.pdf", old);
      partPaths.clear();
      previews = 0;
      arm = [n] { platform::InjectFileFault(FileOperation::kRead, n, EIO); };
      EXPECT_FALSE(Print(job.command));
      EXPECT_TRUE(platform::FileFaultStruck());
      platform::ClearFileFaults();
      EXPECT_EQ(said.size(), 1u) << "the user is told";
      if (said.size() != 1) continue;
      if (job.pdfReadLast && n == reads) {
        EXPECT_EQ(said[0], pdf + "\nErrore in scrittura del file.");
      } else {
        ASSERT_EQ(partPaths.size(), 2u);
        const bool named = said[0] == partPaths[0] + "\nImpossibile aprire il file." ||
                           said[0] == partPaths[1] + "\nImpossibile aprire il file.";
        EXPECT_TRUE(named) << said[0];
      }
      EXPECT_EQ(previews, 0) << "no preview of a report that could not be read";
      EXPECT_EQ(test::FolderNames(docs.path()), std::vector<std::string>{"r.pdf"});
      EXPECT_EQ(docs.Read("r.pdf"), old) << "the old PDF byte for byte";
      EXPECT_EQ(PartFilesLeft(), 0u) << "no part or scratch file left";
    }
    // A part gone from the temporary folder before the job reads it is not
    // an empty part either.
    docs.Write("r.pdf", old);
    partPaths.clear();
    previews = 0;
    arm = [this] { platform::FileDelete(partPaths.at(0)); };
    EXPECT_FALSE(Print(job.command));
    ASSERT_EQ(said.size(), 1u) << "a part that cannot be opened is said";
    EXPECT_EQ(said[0], partPaths.at(0) + "\nImpossibile aprire il file.");
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(docs.Read("r.pdf"), old) << "the old PDF byte for byte";
    EXPECT_EQ(PartFilesLeft(), 0u);
  }
  arm = nullptr;
}

// A print into a PDF that fails in the temporary folder names the user's
// PDF, the print that could not be written, and not the program's own
// file there: its scratch file not made; a part's write failing, or the
// folder full, as the parts are written after the file dialog answered;
// the second part's file not made, after the first part was written (the
// PDF would go under its name without it).
TEST_F(PdfFileFaultTest, APrintThatFailsInTheTemporaryFolderNamesTheUsersPdf) {
  const std::string old = "%PDF-1.4 an old print";
  int made = 0;
  struct Case {
    const char* what;
    std::function<void()> before;  // armed as the print command comes
    std::function<void()> dialog;  // armed as the file dialog answers
    size_t written;                // the parts given a file before the failure
  };
  const Case cases[] = {
      {"the PDF's scratch file cannot be made", nullptr,
       [&] {
         made = 0;
         test::Seams().createTempFile = [&](std::string& path) -> uint32_t {
           if (made++ > 0) return platform::TempFileCreate(path);
           path = temp.File("~$0E9508.TMP");
           return 0;
         };
       },
       0},
      {"a write of a part fails", [] { platform::InjectFileFault(platform::FileOperation::kWrite, 1, EIO); }, nullptr,
       1},
      {"the temporary folder full", [this] { platform::InjectFullFolder(temp.path()); }, nullptr, 1},
      // The opens after the dialog: the PDF's scratch file, the first
      // part's file, the second part's.
      {"the second part's file cannot be made", nullptr,
       [] { platform::InjectFileFault(platform::FileOperation::kOpen, 3); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    docs.Write("r.pdf", old);
    onDialog = c.dialog;
    if (c.before) c.before();
    partPaths.clear();
    EXPECT_FALSE(Print());
    EXPECT_EQ(partPaths.size(), c.written);
    platform::ClearFileFaults();
    platform::InjectFullFolder("");
    test::Seams().createTempFile = nullptr;
    ExpectUnwritten(old);
  }
  onDialog = nullptr;
}

// The widest reports the program writes, printed through the report chapters
// into a PDF on A4 upright: the text inside the printable area holds every
// line of the report whole and in order.
class WideReportTest : public test::ProgramWindowTest {
 protected:
  WideReportTest() {
    // The print selection confirmed with the parts the test chose; each part
    // the chapters write is kept as it was written.
    test::Seams().printPartNext = [this](int32_t& index, uint32_t file, int32_t& titleId, int32_t& captionId) {
      if (index == 0) {
        index = 1;
        return;
      }
      PrintPartNext(index, file, titleId, captionId);
      if (index == 0) return;
      std::string text(static_cast<size_t>(platform::FileSize(file)), '\0');
      platform::FileSeek(file, 0);
      platform::FileRead(file, text.data(), text.size());
      report += text;
    };
    Frame().Print().defaultPrinterName = [] { return QString(); };
    pdf = temp.File("report.pdf");
    shell.fileDialog = [this](const FileDialogRequest&, std::string& path) {
      path = pdf;
      return true;
    };
  }

  std::string report;  // Windows-1252, as the parts were written
  std::string pdf;
};

void PutDomainActions(int count) {
  std::vector<DomainActionRow> rows(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    DomainActionRow& row = rows[static_cast<size_t>(i)];
    row.n = -100e3 * (i % 12);
    row.mx = 5e3 * (i % 7);
    row.my = 10e3 * (i % 9);
    const std::u16string text = u"Combinazione SLU fondamentale n. " + std::u16string(1, char16_t(u'A' + i % 26)) +
                                u" con vento e neve dominanti, campata";
    for (size_t k = 0; k < text.size() && k + 1 < kRowDescriptionUnits; ++k) row.description[k] = text[k];
  }
  BoxPacketPut(rows.data(), static_cast<int32_t>(rows.size() * sizeof(DomainActionRow)), count, kPkDomainActionsSlu,
               0);
}

TEST_F(WideReportTest, EveryLineOfTheWidestReportsReachesThePageWhole) {
  struct Case {
    const char* what;
    const char* document;
    void (*prepare)();
    int32_t printData, printResults;
    int32_t margin;      // hundredths of a millimetre, all four; 0 for the defaults
    const char* widest;  // a text of the widest table, on the page kept for the eye
    const char* picture;
  };
  // The default margins first, in the margins of a new profile.
  const Case cases[] = {
      {"the N-Mx-My domain at the ultimate limit state against 40 described actions, the default margins",
       "Metodo3-SLU.EK",
       [] {
         PutDomainActions(40);
         SectionModel model;
         ASSERT_EQ(BuildSectionModel(model, 0), 0);
         int32_t error = 9;
         RunAnalysis(model, error);
         ASSERT_EQ(error, 0);
         ResultsFlags() = 2;
       },
       0, 1, 0, "SOLLECITAZIONI DI VERIFICA", "print-domain-actions"},
      {"the tendon field of a section under the allowable stresses, 15 mm margins", "Gruppo6-Trefoli.EK",
       [] { DocSettings().calcMethod = kMethodMta; }, 1, 0, 1500, "dY (m)", "print-tendon-field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(app.OpenDocumentFile(EK_FIXTURES_DIR "/" + std::string(c.document)));
    c.prepare();
    if (HasFatalFailure()) return;
    GV().printSelection[0] = c.printData;
    GV().printSelection[1] = c.printResults;
    PrintJobCore& job = Frame().Print().Job();
    if (c.margin > 0) job.SetMargins(PrintMargins{c.margin, c.margin, c.margin, c.margin});
    // The margins a new profile gives are 10 mm.
    const int32_t margin = c.margin > 0 ? c.margin : 1000;
    report.clear();
    platform::FileDelete(pdf);
    Frame().OnCommand(kCmdPrint);
    ASSERT_FALSE(report.empty());

    // The widest line is wider than the printable area at the print font:
    // the report is one that does not fit unless printed smaller.
    size_t widest = 0;
    for (size_t at = 0, end = 0; at < report.size(); at = end + 1) {
      end = std::min(report.find('\r', at), report.size());
      widest = std::max(widest, PrintedPart(std::string_view(report).substr(at, end - at)).size());
    }
    const double printableMm = 210.0 - 2 * margin / 100.0;
    EXPECT_GT(widest * 0.6 * 10 * 25.4 / 72, printableMm) << widest << " characters at 10 points";

    // The printable area in points, from the margins of the page's edges.
    const auto points = [](int32_t hundredths) { return hundredths * 72.0 / 2540.0; };
    const int inset = static_cast<int>(std::ceil(points(margin)));
    const QRect area(QPoint(inset, inset), QPoint(595 - inset - 1, 842 - inset - 1));
    const QString text = PdfText(pdf, area);
    const std::vector<QString> written = SeenLines(FromAnsi(report));
    const std::vector<QString> printed = SeenLines(text);
    ASSERT_FALSE(printed.empty()) << "no text in the PDF";
    EXPECT_EQ(printed.size(), written.size());
    // The first line that differs, of each report.
    for (size_t i = 0; i < written.size(); ++i) {
      const std::string seen = i < printed.size() ? printed[i].toStdString() : std::string("(nothing)");
      if (seen == written[i].toStdString()) continue;
      ADD_FAILURE() << "line " << i + 1 << " of the report\n  written: " << written[i].toStdString()
                    << "\n  printed: " << seen;
      break;
    }

    // The page of the widest table, for the eye.
    const QStringList pages = text.split(QLatin1Char('\f'));
    for (int page = 0; page < pages.size(); ++page) {
      if (!pages[page].contains(QString::fromUtf8(c.widest))) continue;
      const QImage picture = PdfPage(pdf, page + 1, 100, temp.File("wide"));
      ASSERT_FALSE(picture.isNull());
      QDir().mkpath(QStringLiteral(EK_SHELL_ARTIFACTS));
      picture.save(QStringLiteral(EK_SHELL_ARTIFACTS "/%1.png").arg(QLatin1String(c.picture)));
      break;
    }
    CleanFlag() = 1;  // the next document opens without the save question
  }
}

// Memory refused to a print, or to a preview, as the report chapters write
// their parts: the block each asks for refused in turn, the command ends
// with the user told once, no PDF and no part left, the changed document as
// it was, its changes still to be saved and saved whole afterwards; with
// memory enough again the same print ends whole.
TEST_F(WideReportTest, MemoryRefusedToAPrintEndsItAndLeavesNoFile) {
  ASSERT_TRUE(app.OpenDocumentFile(EK_FIXTURES_DIR "/Gruppo6-Trefoli.EK"));
  DocSettings().calcMethod = kMethodMta;
  // The changed document as a save writes it before the prints.
  test::TempDir copies;
  ASSERT_TRUE(app.Document()->DoSave(copies.File("before.EK"), false));
  CleanFlag() = 0;
  struct Clean {  // the window closes without the save question
    ~Clean() { CleanFlag() = 1; }
  } const clean;
  GV().printSelection[0] = 1;
  GV().printSelection[1] = 0;
  int previews = 0;
  WhenShown<CPrintPreviewDlg> preview(
      [&](CPrintPreviewDlg* dialog) {
        ++previews;
        dialog->Button(kCmdPreviewClose)->click();
      },
      QString(), test::Answering::kEvery);
  const std::string said = test::Ansi("Memoria insufficiente: il comando è stato interrotto.");
  for (const int32_t command : {kCmdPrint, kCmdPrintPreview}) {
    SCOPED_TRACE(command == kCmdPrint ? "the print" : "the preview");
    // The blocks a whole job asks for.
    platform::FileDelete(pdf);
    previews = 0;
    report.clear();
    platform::InjectAllocationFault(0);
    Frame().OnCommand(command);
    const int64_t blocks = platform::AllocationCount();
    ASSERT_TRUE(shell.boxes.empty());
    ASSERT_FALSE(report.empty());
    ASSERT_EQ(previews, command == kCmdPrint ? 0 : 1);
    ASSERT_EQ(platform::PathExists(pdf), command == kCmdPrint);
    ASSERT_GE(blocks, 3);
    const std::string whole = report;
    int64_t struck = 0;
    for (int64_t n = 1; n <= blocks; ++n) {
      SCOPED_TRACE(testing::Message() << "block " << n << " of " << blocks);
      platform::FileDelete(pdf);
      previews = 0;
      report.clear();
      shell.AnswerBoxes({kIdOk});
      platform::InjectAllocationFault(n);
      Frame().OnCommand(command);
      const bool refused = platform::AllocationFaultStruck();
      platform::ClearAllocationFaults();
      if (!refused) {
        shell.boxAnswers.clear();
        EXPECT_TRUE(shell.boxes.empty());
        continue;
      }
      ++struck;
      ASSERT_EQ(shell.boxes.size(), 1u) << "the user is told once";
      EXPECT_EQ(shell.boxes[0].text, said);
      shell.boxes.clear();
      EXPECT_FALSE(platform::PathExists(pdf)) << "no PDF of a report cut short";
      EXPECT_EQ(previews, 0) << "no preview of a report cut short";
      EXPECT_EQ(TempFilesLeft().size(), 1u) << "the scratch file only";
      EXPECT_EQ(CleanFlag(), 0) << "the changes are still to be saved";
      EXPECT_EQ(DocSettings().calcMethod, kMethodMta);
    }
    EXPECT_EQ(struck, blocks) << "every block of the job was its own";
    // With memory enough the job ends whole again.
    platform::FileDelete(pdf);
    previews = 0;
    report.clear();
    Frame().OnCommand(command);
    EXPECT_TRUE(shell.boxes.empty());
    EXPECT_EQ(report, whole);
    EXPECT_EQ(previews, command == kCmdPrint ? 0 : 1);
    EXPECT_EQ(platform::PathExists(pdf), command == kCmdPrint);
  }
  ASSERT_TRUE(app.Document()->DoSave(copies.File("after.EK"), false));
  EXPECT_TRUE(copies.Read("after.EK") == copies.Read("before.EK")) << "the changed document saves as it was";
}

}  // namespace
}  // namespace ek::qt
