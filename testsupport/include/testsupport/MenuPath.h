// The menu item a user reaches through a window's menu bar by its captions:
// the menu, then any submenus, then the item. A caption that is not there
// fails the test that asked for it.
#pragma once

#include <QAction>
#include <QList>
#include <QMenu>
#include <QMenuBar>

#include <stdexcept>
#include <string>
#include <vector>

namespace orvanta::testsupport {

inline QAction& menuItem(const QMenuBar& bar, const std::vector<std::string>& path) {
  QList<QAction*> actions = bar.actions();
  QAction* found = nullptr;
  for (const std::string& caption : path) {
    found = nullptr;
    for (QAction* action : actions)
      if (action->text().toStdString() == caption) found = action;
    if (found == nullptr) throw std::logic_error("no menu item " + caption);
    if (found->menu() != nullptr) actions = found->menu()->actions();
  }
  if (found == nullptr) throw std::logic_error("an empty menu path");
  return *found;
}

}  // namespace orvanta::testsupport
