// "&Inserisci" and "&Analisi" in the menu bar: each popup is rebuilt from
// the application's menu tree every time it opens (shell/core/
// dynamic_menus.h); a submenu fills itself when it opens, and each command
// keeps the tree item it was built from, which it hands to the frame.
#pragma once

#include <QObject>

#include <cstdint>

class QMenu;

namespace ek::qt {

class CDOCMainFrame;

class DynamicMenus : public QObject {
  Q_OBJECT

 public:
  explicit DynamicMenus(CDOCMainFrame& frame);

  // The top-level popup of the tree kind rebuilds itself at every opening.
  void Attach(QMenu* popup, int32_t kind);
  // Every item of the popup replaced by the children of the parent item.
  void FillDynamicPopup(QMenu* popup, int32_t kind, int32_t parentId);

 private:
  CDOCMainFrame& frame_;
};

}  // namespace ek::qt
