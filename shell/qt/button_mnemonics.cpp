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
  explicit MnemonicClicker(QWidget* window) : QObject(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Shortcut) return QObject::eventFilter(watched, event);
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr || static_cast<QShortcutEvent*>(event)->isAmbiguous() || !button->isEnabled()) {
      return QObject::eventFilter(watched, event);
    }
    // As the toolkit's own click on a mnemonic: a radio or a check box that
    // a click would give the focus takes it, then the click, before the
    // next key is read. A focus kept where it was (the field left holds a
    // text refused, its message said) stops the click, as it stops a click
    // of the mouse.
    if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus) != 0) {
      button->setFocus(Qt::ShortcutFocusReason);
      if (button->window()->focusWidget() != button) return true;
    }
    button->click();
    return true;
  }
};

}  // namespace

void ClickButtonsOnMnemonic(QWidget* window) {
  // One clicker for the window, however often its buttons are made again:
  // a button already watched is watched once still.
  QObject* clicker = nullptr;
  for (QObject* child : window->children()) {
    if (dynamic_cast<MnemonicClicker*>(child) != nullptr) clicker = child;
  }
  if (clicker == nullptr) clicker = new MnemonicClicker(window);
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) button->installEventFilter(clicker);
}

}  // namespace ek::qt
