#include "viewer/viewer_window.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTabWidget>
#include <QWindow>

#include <cstring>

#include "platform/cp1252.h"
#include "platform/screen_fit.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"
#include "viewer/drawing_widget.h"

namespace ek::viewer {
namespace {

// The window's size where the screen has room for it.
constexpr int kWantedWidth = 900;
constexpr int kWantedHeight = 700;

constexpr int kRetryMs = 100;
constexpr int kRetries = 50;
// How long the socket goes unwatched when no descriptor is free for a
// connection, unless one of the connections closes first.
constexpr int kAcceptAgainMs = 250;

QString FromAnsi(const std::string& text) { return QString::fromStdString(platform::Cp1252ToUtf8(text)); }

}  // namespace

QString Text(int32_t id) {
  const std::u16string_view text = platform::StringResource(static_cast<uint32_t>(id));
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

ViewerWindow::ViewerWindow(const ViewerSetup& setup, QWidget* parent)
    : QMainWindow(parent), setup_(setup), server_(setup.socketPath), data_(setup.dataFolder) {
  setWindowTitle(Text(kStrTitle));
  tabs_ = new QTabWidget(this);
  setCentralWidget(tabs_);
  run_ = new QLabel(this);
  statusBar()->addPermanentWidget(run_);
  resize(kWantedWidth, kWantedHeight);
  FitOnScreen();

  retry_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, [this] { Load(); });
  acceptAgain_.setSingleShot(true);
  connect(&acceptAgain_, &QTimer::timeout, this, [this] { AcceptAgain(); });
  if (Listening()) {
    listenerNotifier_ = std::make_unique<QSocketNotifier>(server_.Listener().Socket(), QSocketNotifier::Read);
    connect(listenerNotifier_.get(), &QSocketNotifier::activated, this, [this] { Accept(); });
  } else {
    Status(Text(kStrCannotListen).arg(QString::fromStdString(setup.socketPath), QString::fromLocal8Bit(std::strerror(ListenError()))));
  }
  Log(QStringLiteral("listening %1").arg(Listening() ? 1 : 0));
  if (setup_.dataFolder.empty()) {
    Status(Text(kStrNoDataFolder));
  } else {
    Reload();
  }
}

void ViewerWindow::FitOnScreen() {
  const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QMargins m = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
  const QRect client = geometry();
  const platform::ScreenRect fitted = platform::FitWithin({client.x(), client.y(), client.width(), client.height()},
                                                          {m.left(), m.top(), m.right(), m.bottom()},
                                                          {area.x(), area.y(), area.width(), area.height()});
  const QRect wanted(fitted.x, fitted.y, fitted.width, fitted.height);
  if (wanted == client) return;
  // Before the window is shown only its size counts: where it opens is the
  // window manager's to choose.
  if (isVisible()) {
    setGeometry(wanted);
  } else {
    resize(wanted.size());
  }
}

void ViewerWindow::FitOnceFramed() {
  if (framedFit_ || !isVisible() || windowHandle() == nullptr || windowHandle()->frameMargins().isNull()) return;
  framedFit_ = true;
  FitOnScreen();
}

void ViewerWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  FitOnceFramed();
}

void ViewerWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FitOnceFramed();
}

ViewerWindow::~ViewerWindow() {
  // The notifiers go before the descriptors they watch.
  clients_.clear();
  listenerNotifier_.reset();
}

DrawingWidget* ViewerWindow::DrawingAt(int tab) const { return dynamic_cast<DrawingWidget*>(tabs_->widget(tab)); }

QString ViewerWindow::StatusText() const { return statusBar()->currentMessage(); }

QString ViewerWindow::RunText() const { return run_->text(); }

void ViewerWindow::Accept() {
  for (int client = server_.Accept(); client >= 0; client = server_.Accept()) {
    auto notifier = std::make_unique<QSocketNotifier>(client, QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, [this, client] { Serve(client); });
    clients_[client] = std::move(notifier);
  }
  if (server_.Stalled()) {
    // The connection that could not be taken keeps the socket readable:
    // watched, it would wake the loop at once, again and again.
    listenerNotifier_->setEnabled(false);
    acceptAgain_.start(kAcceptAgainMs);
  }
}

void ViewerWindow::AcceptAgain() {
  if (listenerNotifier_ == nullptr || listenerNotifier_->isEnabled()) return;
  acceptAgain_.stop();
  listenerNotifier_->setEnabled(true);
  Accept();
}

void ViewerWindow::Serve(int client) {
  bool hungUp = false;
  const std::vector<int32_t> codes = server_.Serve(client, hungUp);
  if (hungUp) {
    // The notifier stops watching before the descriptor is closed, and goes
    // once its own signal is over.
    auto at = clients_.find(client);
    if (at != clients_.end()) {
      at->second->setEnabled(false);
      at->second.release()->deleteLater();
      clients_.erase(at);
    }
    server_.Close(client);
  }
  for (int32_t code : codes) Received(code);
  // A descriptor is free again for a connection that waits.
  if (hungUp) AcceptAgain();
}

void ViewerWindow::Received(int32_t code) {
  switch (code) {
    case kViewerHello:
      Status(Text(kStrHello));
      Log(QStringLiteral("hello"));
      break;
    case kViewerGoodbye:
      Status(Text(kStrGoodbye));
      Log(QStringLiteral("goodbye"));
      break;
    case kViewerDataChanged: Reload(); break;
    default: break;
  }
}

void ViewerWindow::Reload() {
  attempts_ = 0;
  retry_.stop();
  Load();
}

void ViewerWindow::Load() {
  ShowRun();
  if (setup_.dataFolder.empty()) return;
  switch (data_.Load()) {
    case LoadOutcome::kShown:
      ShowDrawings();
      break;
    case LoadOutcome::kBusy:
      if (++attempts_ < kRetries) {
        retry_.start(kRetryMs);
      } else {
        Status(Text(kStrBusy));
        Log(QStringLiteral("busy"));
      }
      break;
    case LoadOutcome::kRefused: {
      // No request yet (EK has drawn nothing in this folder) is not a fault of the request.
      if (data_.Refusal() == VexShowRefusal::kMissing) {
        Status(Text(kStrNone));
        Log(QStringLiteral("none"));
        break;
      }
      // A request that opened but could not be read has no line at fault.
      if (data_.Refusal() == VexShowRefusal::kUnreadable) {
        Status(Text(kStrRequestUnreadable));
        Log(QStringLiteral("unreadable"));
        break;
      }
      // The reasons of a request read and refused follow the refusal's text.
      const int reason = static_cast<int>(data_.Refusal());
      Status(Text(kStrRefused).arg(data_.RefusedLine()).arg(Text(kStrRefused + reason)));
      Log(QStringLiteral("refused %1 line %2").arg(reason).arg(data_.RefusedLine()));
      break;
    }
  }
}

void ViewerWindow::ShowDrawings() {
  while (tabs_->count() > 0) {
    QWidget* page = tabs_->widget(0);
    tabs_->removeTab(0);
    delete page;
  }
  QStringList titles;
  for (const ShownDrawing& shown : data_.Drawings()) {
    const QString title = FromAnsi(shown.title);
    QWidget* page = nullptr;
    switch (shown.state) {
      case ShownDrawing::State::kShown: page = new DrawingWidget(shown.scene); break;
      case ShownDrawing::State::kMissing: page = new QLabel(Text(kStrMissing).arg(FromAnsi(shown.file))); break;
      case ShownDrawing::State::kRefused:
        page = new QLabel(Text(kStrUnreadable).arg(FromAnsi(shown.file), FromAnsi(shown.error)));
        break;
    }
    if (auto* label = dynamic_cast<QLabel*>(page)) {
      label->setAlignment(Qt::AlignCenter);
      label->setWordWrap(true);
    }
    tabs_->addTab(page, title);
    titles << title;
  }
  Status(titles.isEmpty() ? Text(kStrNone) : Text(kStrShown).arg(titles.size()));
  Log(QStringLiteral("shown %1: %2").arg(titles.size()).arg(titles.join(QStringLiteral(" | "))));
}

void ViewerWindow::ShowRun() {
  const int32_t run = data_.LastRun();
  if (run > 0) {
    run_->setText(Text(kStrRun).arg(QString::fromLatin1(kCountedProgram)).arg(run));
  } else if (run == 0) {
    run_->setText(Text(kStrNoRun).arg(QString::fromLatin1(kCountedProgram)));
  }
}

void ViewerWindow::Status(const QString& text) { statusBar()->showMessage(text); }

void ViewerWindow::Log(const QString& line) const {
  if (setup_.logFile.empty()) return;
  QFile file(QString::fromStdString(setup_.logFile));
  if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.write((line + QLatin1Char('\n')).toUtf8());
}

}  // namespace ek::viewer
