// A button's mnemonic (Alt and its underlined letter) clicks the button at
// once. The toolkit shows such a button pressed and clicks it only a tenth
// of a second later; a key typed in that time acts first, so Alt+C, Enter
// typed quickly in a dialog took OK on the choice as it was before Alt+C,
// and the choice typed was lost. A letter that several buttons of the
// window share still only moves the focus among them.
#pragma once

class QWidget;

namespace ek::qt {

// Every button the window holds now clicks at once on its mnemonic. A
// window that makes buttons anew calls it again after making them.
void ClickButtonsOnMnemonic(QWidget* window);

}  // namespace ek::qt
