/*
 * Fills a dialog in its constructor with an icon, two texts beside it and an OK button that closes
 * it through QDialog::accept; every widget has the dialog as its parent and is deleted with it.
 */
#include "shell/qt/about_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "resources/string_ids.h"
#include "shell/core/resource_tables.h"
#include "shell/qt/qt_text.h"

namespace ek::qt {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutDialog"));
  // Captioned as its menu item.
  if (const MenuNode* item = FindMenuCommand(MainMenuResource(), 57664)) setWindowTitle(FromUtf8(item->text));
  auto* layout = new QGridLayout(this);
  auto* icon = new QLabel(this);
  icon->setPixmap(QPixmap(QStringLiteral(":/ek/EK.xpm")));
  layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(new QLabel(Text(29003), this), 0, 1);
  layout->addWidget(new QLabel(Text(29004), this), 1, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setText(Text(kStrOk));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons, 2, 0, 1, 2);
  // Comes last: the size hint counts what the layout holds by now, and the window is locked to it.
  setFixedSize(sizeHint());
}

}  // namespace ek::qt
