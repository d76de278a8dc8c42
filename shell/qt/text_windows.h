// The two resizable text windows of the program. CErrorMessageDlg is the
// read-only window on a text given whole; ShowReportWindow and
// ShowErrorStreamWindow read the text and show it in one: the report text
// of a command (a file by its path) and every list of check messages (an
// open file from its position: the handle is neither closed nor moved
// back). CEditTextDlg edits the
// text of a print part before it is printed; OK writes it back. Both come
// back at the size and place they had when they were last closed
// ("ErrorWnd", "EditPreviewText" in the profile). A text whose read fails
// is shown in no window: the user is told, naming its file.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>

#include <cstdint>
#include <string>

class QPushButton;

namespace ek::qt {

// The text control: plain text, Enter a line break, no wrapping, with the
// formatting rectangle 10 pixels in from the left and 3 from the top. With
// a limit, the text as written back (a line break two characters) never
// grows beyond it: what would pass it is not taken.
class CTextControl : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit CTextControl(QWidget* parent);
  // Windows-1252 text, line ends CR LF, LF or CR.
  void SetAnsiText(const std::string& text);
  // The text as written back: Windows-1252, lines ended by CR LF.
  std::string AnsiText() const;
  // The length of AnsiText().
  int64_t WrittenLength() const;
  void SetLimit(int64_t limit) { limit_ = limit; }
  int64_t Limit() const { return limit_; }

 private:
  void Clip(int position, int added);
  int64_t limit_ = -1;
  bool clipping_ = false;
};

// The common part: the text control (or none) laid out with margins taken
// from the dialog's template, and the placement kept in a profile section.
class CTextWindowDlg : public QDialog {
  Q_OBJECT

 public:
  CTextControl* TextControl() const { return text_; }

 protected:
  // templateSize and editRect in dialog units.
  CTextWindowDlg(QWidget* owner, const char* section, QSize templateSize, QRect editRect, bool withText);
  ~CTextWindowDlg() override;
  // The saved placement over the window's current one.
  void RestorePlacement();
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  virtual void LayOut(int /*cx*/, int /*cy*/) {}

  int margin_ = -1;        // left margin, pixels
  int bottomMargin_ = -1;  // pixels
  CTextControl* text_ = nullptr;

 private:
  // The placement of a window that was shown; one that never came up (a
  // part that could not be read) leaves the saved one as it was.
  void SavePlacement();
  const char* section_;
  bool shown_ = false;
  bool saved_ = false;
};

class CErrorMessageDlg : public CTextWindowDlg {
  Q_OBJECT

 public:
  // The text of a report or of a message list as read from its file
  // (Windows-1252; lines ended by CR LF, LF or CR), read-only. The caption
  // is the string table's text of the caption id.
  CErrorMessageDlg(QWidget* owner, int32_t captionId, const std::string& text);

  QPushButton* OkButton() const { return ok_; }

 protected:
  void LayOut(int cx, int cy) override;

 private:
  void Build(int32_t captionId, const std::string& text);
  QPushButton* ok_ = nullptr;
};

class CEditTextDlg : public CTextWindowDlg {
  Q_OBJECT

 public:
  // A picture part shows only the buttons, and OK writes nothing.
  CEditTextDlg(QWidget* owner, const std::string& path, const QString& caption, bool picture);

  // 1 when the part was written back (or nothing was to be written), 2
  // after Cancel, when the part could not be opened or read (told with
  // 18517 naming it, as the print of the part tells it; the editor is not
  // shown), or when the edited text could not be written (the part then
  // unchanged, the reason shown).
  int Run();

  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  void accept() override;

 protected:
  void LayOut(int cx, int cy) override;

 private:
  std::string path_;
  bool picture_;
  bool unreadable_ = false;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// The read-only window on a command's report file, over the window that
// has the user's attention (the file is not deleted). A file that cannot be
// opened shows an empty window. A read of it that fails shows no window
// but 18517 naming the file: what came before the failure is not the
// report.
void ShowReportWindow(const std::string& path, int32_t captionId);
// The same on an open file from its position to its end (the message
// lists); the handle is neither closed nor moved back. A read that fails:
// no window, 18517 naming the file.
void ShowErrorStreamWindow(uint32_t file, int32_t captionId);

}  // namespace ek::qt
