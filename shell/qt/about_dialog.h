// "Informazioni su EK": the program's icon, its name and version, the
// maker's rights notice and an OK button.
#pragma once

#include <QDialog>

namespace ek::qt {

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace ek::qt
