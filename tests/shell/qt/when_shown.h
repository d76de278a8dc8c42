// Answers a modal window of the shell while the code under test waits in
// it: the answer runs once the active modal widget is of the type (and of
// the object name, when one is given) and visible; polled every 10 ms for as
// long as the object lives. Once, or for every such window that comes up.
#pragma once

#include <QApplication>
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

}  // namespace ek::test
