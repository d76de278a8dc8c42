#include "shell/qt/progress_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/string_ids.h"
#include "shell/core/progress_state.h"
#include "shell/qt/box_owner.h"
#include "shell/qt/qt_text.h"

namespace ek::qt {
namespace {

class QtProgressWindow final : public ProgressWindowPort {
 public:
  void Create(std::string_view caption, bool withCancel) override {
    Destroy();
    dialog_ = new CDOCProgressDlg(BoxOwner(), withCancel, FromAnsi(caption));
    dialog_->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  // The window is looked up once: it may have gone with its owner.
  void SetBar(int32_t percent) override {
    CDOCProgressDlg* dialog = dialog_.data();
    if (dialog != nullptr) dialog->Bar()->setValue(percent < 0 ? 0 : percent > 100 ? 100 : percent);
  }
  void Pump(const std::function<bool()>& keepGoing) override {
    if (keepGoing()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  // The text is painted at once: the step that sets it runs its level
  // next, without handling events, and the window would otherwise show the
  // level before it (and none at the first level) until the next step.
  void SetText(std::string_view text) override {
    CDOCProgressDlg* dialog = dialog_.data();
    if (dialog == nullptr) return;
    QLabel* line = dialog->TextLine();
    line->setText(FromAnsi(text));
    line->repaint();
  }
  void Destroy() override {
    delete dialog_.data();
    dialog_.clear();
  }
  CDOCProgressDlg* Dialog() const { return dialog_.data(); }

 private:
  QPointer<CDOCProgressDlg> dialog_;
};

QtProgressWindow& Window() {
  static QtProgressWindow window;
  return window;
}

}  // namespace

CDOCProgressDlg::CDOCProgressDlg(QWidget* owner, bool withCancel, const QString& caption) : QDialog(owner) {
  setObjectName(QStringLiteral("ProgressDialog"));
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("ProgressText"));
  text_->setTextFormat(Qt::PlainText);
  text_->setMinimumHeight(text_->fontMetrics().lineSpacing() * 2);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(text_);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("ProgressBar"));
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setMinimumWidth(text_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40);
  layout->addWidget(bar_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(Text(kStrCancel), this);
  cancel_->setObjectName(QStringLiteral("ProgressCancel"));
  cancel_->setAutoDefault(false);
  buttons->addWidget(cancel_);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(cancel_, &QPushButton::clicked, this, [] { CurrentProgress().cancel = 1; });
  if (!withCancel) cancel_->hide();
  setWindowTitle(caption);
  // A quit asked for while the calculation runs waits for the command.
  qApp->installEventFilter(this);
  adjustSize();
  if (owner != nullptr) {
    const QRect frame = owner->window()->frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
  }
  show();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

CDOCProgressDlg::~CDOCProgressDlg() { qApp->removeEventFilter(this); }

void CDOCProgressDlg::reject() {}

void CDOCProgressDlg::closeEvent(QCloseEvent* event) { event->ignore(); }

bool CDOCProgressDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::Quit) {
    RequestCloseAfterCalculation();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

int32_t RunProgress(std::string_view text, int32_t value, int32_t operation) {
  // A window left over from a state that was reset goes first. (A window
  // that went with its owner leaves the steps nothing to show.)
  if (!CurrentProgress().open && Window().Dialog() != nullptr) Window().Destroy();
  return RunProgressOperation(Window(), text, value, operation);
}

CDOCProgressDlg* ProgressWindow() { return Window().Dialog(); }

}  // namespace ek::qt
