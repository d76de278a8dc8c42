/*
 * Shows Windows-1252 text in resizable dialogs, one for reading and one for editing a file. A
 * derived constructor fills the text control, makes its buttons and ends with RestorePlacement,
 * which sets the geometry and runs the derived LayOut. Bytes enter the document through
 * SetAnsiText and come back through AnsiText, while Clip trims insertions once a limit is set.
 * Closing goes through done(), which saves the placement before the window hides, and the
 * destructor catches a window that never got there.
 */
#include "shell/qt/text_windows.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>

#include "bridge/bridge.h"
#include "platform/file.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"
#include "shell/core/message_boxes.h"
#include "shell/core/print_layout.h"
#include "shell/core/profile.h"
#include "shell/core/text_files.h"
#include "shell/qt/box_owner.h"
#include "shell/qt/dialog_run.h"
#include "shell/qt/print_font.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/window_placement.h"
#include "store/file_reads.h"

namespace ek::qt {
namespace {

// The paragraph separator of the toolkit's documents.
constexpr char16_t kParagraph = 0x2029;

// The dialog's own units: a quarter of the font's average character width
// across, an eighth of its height down.
int DluX(const QWidget* w, int units) { return MulDiv(units, QFontMetrics(w->font()).averageCharWidth(), 4); }
// At a font height of 16 pixels, 14 units give 14 * 16 / 8 = 28 pixels.
int DluY(const QWidget* w, int units) { return MulDiv(units, QFontMetrics(w->font()).height(), 8); }

// The text of a string id as the string table holds it.
QString TableText(int32_t id) {
  const std::u16string_view text = platform::StringResource(static_cast<uint32_t>(id));
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).trimmed();
}

}  // namespace

// ---- the text control --------------------------------------------------------------

CTextControl::CTextControl(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("TextControl"));
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTabChangesFocus(false);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setViewportMargins(10, 3, 0, 0);
  // Clip runs on each change of the document, loading included; with limit_ still at -1 it lets a
  // loaded text through untouched.
  connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
    Clip(position, added);
  });
}

void CTextControl::SetAnsiText(const std::string& text) {
  QString t = FromAnsi(text);
  // CR LF pairs must go first: with lone CRs replaced before them, "a\r\nb" would become "a\n\nb",
  // a line too many.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  setPlainText(t);
}

std::string CTextControl::AnsiText() const {
  std::string out;
  // The break goes before each block but the first, so the text ends in CR LF just when the last
  // block is empty: blocks "a", "b", "" give "a\r\nb\r\n".
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    if (block != document()->begin()) out += "\r\n";
    out += ToAnsi(block.text());
  }
  return out;
}

int64_t CTextControl::WrittenLength() const {
  // Every character one byte, every line break two (CR LF).
  return int64_t{document()->characterCount()} - 1 + (document()->blockCount() - 1);
}

void CTextControl::Clip(int position, int added) {
  // Removing the excess below changes the document and so calls Clip again; clipping_ stops that
  // inner call. A negative limit means none, and a pure deletion cannot pass the limit.
  if (clipping_ || limit_ < 0 || added <= 0) return;
  int64_t excess = WrittenLength() - limit_;
  if (excess <= 0) return;
  // The last cursor position is characterCount() - 1. The reported count can include the closing
  // separator, so the end is held to that position.
  const int end = std::min(position + added, document()->characterCount() - 1);
  QTextCursor cursor(document());
  cursor.setPosition(position);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  const QString inserted = cursor.selectedText();
  // The tail of what came in that brings the text back within the limit.
  qsizetype cut = inserted.size();
  // Works back from the end of the insertion. With "xy", a line break and an excess of 3, the
  // break takes 2, "y" takes 1, and cut stops at 1, keeping "x". A break dropped for an excess of
  // 1 leaves the text one byte under the limit.
  while (cut > 0 && excess > 0) {
    --cut;
    excess -= inserted[cut] == QChar(kParagraph) ? 2 : 1;
  }
  clipping_ = true;
  cursor.setPosition(position + static_cast<int>(cut));
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  clipping_ = false;
  // The removal leaves this cursor where the kept part ends, so typing goes on from there.
  setTextCursor(cursor);
}

// ---- the common window ---------------------------------------------------------------

CTextWindowDlg::CTextWindowDlg(QWidget* owner, const char* section, QSize templateSize, QRect editRect,
                               bool withText)
    : QDialog(owner), section_(section) {
  setSizeGripEnabled(true);
  resize(DluX(this, templateSize.width()), DluY(this, templateSize.height()));
  // The template's edit gives the margins: its left edge, and the client
  // height below its bottom.
  margin_ = DluX(this, editRect.left());
  // For the template 158 high with an edit from 4 to 135, a font height of 16 gives 316 - 270 = 46
  // pixels.
  bottomMargin_ = DluY(this, templateSize.height()) - DluY(this, editRect.top() + editRect.height());
  if (withText) text_ = new CTextControl(this);
}

CTextWindowDlg::~CTextWindowDlg() { SavePlacement(); }

void CTextWindowDlg::RestorePlacement() {
  QWidget* owner = parentWidget();
  QRect rect(QPoint(0, 0), size());
  if (owner != nullptr) {
    rect.moveCenter(owner->window()->geometry().center());
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    rect.moveCenter(screen->availableGeometry().center());
  }
  WindowPlacementStore store;
  store.record.left = rect.left();
  store.record.top = rect.top();
  // right and bottom are one past the last pixel, unlike QRect::right(). Left 100 and width 300
  // store 400, and the subtraction in setGeometry gives 300 again.
  store.record.right = rect.left() + rect.width();
  store.record.bottom = rect.top() + rect.height();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect full = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
  store.LoadPlacement(section_, false, full.width(), full.height());
  const WindowPlacement& wp = store.record;
  setGeometry(wp.left, wp.top, wp.right - wp.left, wp.bottom - wp.top);
  if (wp.showCmd == kSwShowMaximized) setWindowState(windowState() | Qt::WindowMaximized);
  // A hidden window gets its resize event only when it is shown, so the controls are placed here
  // directly.
  LayOut(width(), height());
}

void CTextWindowDlg::SavePlacement() {
  // done() and the destructor both come here; saved_ makes the first call count.
  if (saved_ || !shown_) return;
  saved_ = true;
  const WindowPlacement wp = PlacementOf(*this);
  WindowPlacementStore store;
  store.SavePlacement(section_, wp);
}

void CTextWindowDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOut(event->size().width(), event->size().height());
}

void CTextWindowDlg::showEvent(QShowEvent* event) {
  shown_ = true;
  QDialog::showEvent(event);
}

void CTextWindowDlg::done(int result) {
  // accept() and reject() end in done(), so the placement is read here while the window is still
  // up.
  SavePlacement();
  QDialog::done(result);
}

// ---- the read-only window --------------------------------------------------------------

CErrorMessageDlg::CErrorMessageDlg(QWidget* owner, int32_t captionId, const std::string& text)
    : CTextWindowDlg(owner, "ErrorWnd", QSize(238, 158), QRect(4, 4, 230, 131), true) {
  Build(captionId, text);
}

void CErrorMessageDlg::Build(int32_t captionId, const std::string& text) {
  setObjectName(QStringLiteral("ErrorWnd"));
  setWindowTitle(TableText(captionId));
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPointSize(8);
  text_->setFont(font);
  text_->SetAnsiText(text);
  text_->setReadOnly(true);
  ok_ = new QPushButton(Text(kStrOk), this);
  ok_->setObjectName(QStringLiteral("OK"));
  ok_->setDefault(true);
  ok_->resize(DluX(this, 50), DluY(this, 14));
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  // Last, since LayOut returns early until the text and the button exist. It is called from the
  // derived class because a virtual call in the base constructor would reach the empty LayOut.
  RestorePlacement();
}

void CErrorMessageDlg::LayOut(int cx, int cy) {
  if (margin_ < 0 || bottomMargin_ < 0 || text_ == nullptr || ok_ == nullptr) return;
  const int m = margin_, b = bottomMargin_;
  // With m = 8, b = 46 and cy = 316 the text is 270 high and ends at 278. The button starts at 286
  // and gets 316 - 8 - 286 = 22 pixels; its height follows the window and never falls below 1.
  text_->setGeometry(m, m, cx - 2 * m, cy - b);
  const int top = m + (cy - b) + m;
  ok_->setGeometry((cx - ok_->width()) / 2, top, ok_->width(), std::max(1, cy - m - top));
}

void ShowReportWindow(const std::string& path, int32_t captionId) {
  std::string text;
  // A file that cannot be opened leaves the window empty; one whose read
  // fails shows none: what came before the failure is not the report.
  if (ReadFileText(path, text, true) == TextRead::kFailed) {
    ReportUnreadableFile(path.c_str());
    return;
  }
  CErrorMessageDlg dialog(BoxOwner(), captionId, text);
  RunDialog(dialog);
}

void ShowErrorStreamWindow(uint32_t file, int32_t captionId) {
  std::string text;
  if (!ReadToEndOrSay(file, text)) return;
  CErrorMessageDlg dialog(BoxOwner(), captionId, text);
  RunDialog(dialog);
}

// ---- the print-part editor ----------------------------------------------------------------

CEditTextDlg::CEditTextDlg(QWidget* owner, const std::string& path, const QString& caption, bool picture)
    : CTextWindowDlg(owner, "EditPreviewText", QSize(322, 193), QRect(4, 4, 314, 168), !picture),
      path_(path),
      picture_(picture) {
  setObjectName(QStringLiteral("EditPreviewText"));
  setWindowTitle(caption);
  // The base makes text_ just when picture is false, so this test also guards the pointer.
  if (!picture_) {
    text_->setFont(PrintFontFor(LoadPrintFontRecord(), logicalDpiY()));
    std::string text;
    // A part that cannot be opened or read is no empty part: the editor
    // ends before it shows, after 18517 naming it, as the print of the
    // part would say.
    if (ReadFileText(path_, text, true) != TextRead::kWhole) {
      ReportUnreadableFile(path_.c_str());
      unreadable_ = true;
    } else {
      text_->SetAnsiText(text);
      // The user can add at most 5000 characters.
      text_->SetLimit(std::max<int64_t>(static_cast<int64_t>(text.size()), text_->WrittenLength()) + 5000);
    }
  }
  ok_ = new QPushButton(Text(kStrOk), this);
  ok_->setObjectName(QStringLiteral("OK"));
  ok_->resize(DluX(this, 50), DluY(this, 14));
  cancel_ = new QPushButton(Text(kStrEditCancel), this);
  cancel_->setObjectName(QStringLiteral("Cancel"));
  cancel_->resize(DluX(this, 50), DluY(this, 14));
  connect(ok_, &QPushButton::clicked, this, &CEditTextDlg::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  if (!unreadable_) RestorePlacement();
}

int CEditTextDlg::Run() {
  // The constructor has already told the user, so nothing is shown, and shown_ stays false.
  if (unreadable_) return kDlgCancel;
  return RunDialog(*this) == QDialog::Accepted ? kDlgOk : kDlgCancel;
}

void CEditTextDlg::accept() {
  // For a picture the test stops at the first operand: text_ is null there and no file is written.
  if (!picture_ && !ReplaceFileText(path_, text_->AnsiText())) {
    // The part stays as it was; the edit is not taken.
    const std::string message = FillPercentS(LoadText(kStrCannotWrite), platform::Utf8ToCp1252(path_));
    ShowMessageBox(1, message.c_str(), LoadText(kStrAppTitle).c_str(), kMbOk | kMbIconWarning);
    // Ends the dialog as rejected, so Run returns kDlgCancel.
    done(QDialog::Rejected);
    return;
  }
  QDialog::accept();
}

void CEditTextDlg::LayOut(int cx, int cy) {
  // text_ is not tested here, as it is null for a picture; the buttons keep the same places
  // without it.
  if (margin_ < 0 || bottomMargin_ < 0 || ok_ == nullptr || cancel_ == nullptr) return;
  const int m = margin_, b = bottomMargin_;
  if (text_ != nullptr) text_->setGeometry(m, m, cx - 2 * m, cy - b - m);
  const int top = cy - b + m;
  // The buttons are centred on the thirds of the width: at cx = 600 their middles lie at 200 and
  // 400.
  ok_->move(cx / 3 - ok_->width() / 2, top);
  cancel_->move(2 * cx / 3 - cancel_->width() / 2, top);
}

}  // namespace ek::qt
