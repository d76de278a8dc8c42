// The window a box or a dialog of the program stands over.
#pragma once

class QWidget;

namespace ek::qt {

// The active modal dialog, else the main window; nullptr when there is
// neither.
QWidget* BoxOwner();

}  // namespace ek::qt
