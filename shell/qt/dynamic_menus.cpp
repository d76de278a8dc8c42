/*
 * Rebuilds a popup menu from a list of entries whenever the popup is about to show. Attach hooks
 * the top popup, and a submenu made during a fill is hooked in the same way with its own item as
 * the parent, so a level of the tree is read only when it opens. A command's trigger goes to the
 * frame.
 */
#include "shell/qt/dynamic_menus.h"

#include <QAction>
#include <QMenu>

#include "shell/core/dynamic_menus.h"
#include "shell/qt/main_frame.h"
#include "shell/qt/qt_text.h"

namespace ek::qt {
namespace {

// Marks the submenus that a rebuild made, which the next rebuild removes.
constexpr const char* kBuiltProperty = "ekDynamicMenu";

}  // namespace

DynamicMenus::DynamicMenus(CDOCMainFrame& frame) : frame_(frame) {}

void DynamicMenus::Attach(QMenu* popup, int32_t kind) {
  if (popup == nullptr || kind == 0) return;
  connect(popup, &QMenu::aboutToShow, this, [this, popup, kind] { FillDynamicPopup(popup, kind, 0); });
}

void DynamicMenus::FillDynamicPopup(QMenu* popup, int32_t kind, int32_t parentId) {
  // Every item goes, the placeholder of the first opening too.
  for (QMenu* built : popup->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
    // clear() below removes actions only; the submenus are children of the popup and would pile up
    // with every opening.
    if (built->property(kBuiltProperty).toBool()) built->deleteLater();
  }
  popup->clear();
  for (const DynamicMenuEntry& entry : DynamicMenuEntries(kind, parentId)) {
    switch (entry.kind) {
      case DynamicEntryKind::kSeparator: popup->addSeparator(); break;
      case DynamicEntryKind::kSubmenu: {
        auto* sub = new QMenu(FromAnsi(entry.text), popup);
        sub->setProperty(kBuiltProperty, true);
        QAction* action = popup->addMenu(sub);
        action->setEnabled(entry.state > 0);
        // State 0 or less is greyed, 1 is enabled, 2 is enabled with a check mark.
        action->setCheckable(entry.state == 2);
        action->setChecked(entry.state == 2);
        const int32_t itemId = entry.item.itemId;
        connect(sub, &QMenu::aboutToShow, this, [this, sub, kind, itemId] { FillDynamicPopup(sub, kind, itemId); });
        break;
      }
      case DynamicEntryKind::kCommand: {
        QAction* action = popup->addAction(FromAnsi(entry.text));
        action->setData(entry.item.commandId);
        if (!entry.prompt.empty()) action->setStatusTip(FromAnsi(entry.prompt));
        action->setEnabled(entry.state > 0);
        action->setCheckable(entry.state == 2);
        action->setChecked(entry.state == 2);
        // Copied, since the entry is gone when the user triggers the action.
        const MenuItem item = entry.item;
        connect(action, &QAction::triggered, &frame_, [this, item, kind] { frame_.OnDynamicMenuCommand(item, kind); });
        break;
      }
    }
  }
}

}  // namespace ek::qt
