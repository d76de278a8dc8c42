// Answers a modal window of the shell while the code under test waits in
// it: the answer runs once the active modal widget is of the type (and of
// the object name, when one is given) and visible; polled every 10 ms for as
// long as the object lives. Once, or for every such window that comes up.
#pragma once

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace ek::test {

enum class Answering { kOnce, kEvery };

template <typename T>
class WhenShown {
 public:
  explicit WhenShown(std::function<void(T*)> answer, QString name = QString(), Answering how = Answering::kOnce) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this, answer = std::move(answer), name, how] {
      auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
      if (widget == nullptr || !widget->isVisible() || (!name.isEmpty() && widget->objectName() != name)) return;
      if (widget == last_.data()) return;
      last_ = widget;
      if (how == Answering::kOnce) timer_.stop();
      ++answered;
      answer(widget);
    });
    timer_.start();
  }

  int answered = 0;

 private:
  QTimer timer_;
  QPointer<QWidget> last_;
};

// Keeps a picture of the window as it is painted now in the test's artifact
// folder (name.png), for the eye: a window whose checks pass while it shows
// nothing or a garbled text is a failed window.
inline void KeepPicture(QWidget* window, const char* name) {
#ifdef EK_SHELL_ARTIFACTS
  QDir().mkpath(QStringLiteral(EK_SHELL_ARTIFACTS));
  window->grab().save(QStringLiteral(EK_SHELL_ARTIFACTS "/%1.png").arg(QLatin1String(name)));
#else
  (void)window;
  (void)name;
#endif
}

}  // namespace ek::test
