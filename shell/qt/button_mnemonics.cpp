#include "shell/qt/button_mnemonics.h"

#include <QAbstractButton>
#include <QEvent>
#include <QObject>
#include <QShortcutEvent>
#include <QWidget>

namespace ek::qt {
namespace {

class MnemonicClicker final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Shortcut) return QObject::eventFilter(watched, event);
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr || static_cast<QShortcutEvent*>(event)->isAmbiguous() || !button->isEnabled()) {
      return QObject::eventFilter(watched, event);
    }
    // As the toolkit's own click on a mnemonic: a radio or a check box
    // takes the focus, then the click, before the next key is read.
    if (button->isCheckable() && (button->focusPolicy() & Qt::TabFocus) != 0) button->setFocus(Qt::ShortcutFocusReason);
    button->click();
    return true;
  }
};

}  // namespace

void ClickButtonsOnMnemonic(QWidget* window) {
  auto* clicker = new MnemonicClicker(window);
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) button->installEventFilter(clicker);
}

}  // namespace ek::qt
