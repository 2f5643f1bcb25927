#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/MainWindow.h"

class QKeyEvent;

namespace korvane::qt {

// The main window's menu bar and keys, made from its command table. An item shows its keys; its
// keys are QShortcuts of the window, which an edit that takes the letters keeps for itself (the
// Unclaimed ones reach the window only when the control with the focus has no use for them).
// Each menu asks the controller which of its items can act whenever it opens, and a key does
// nothing while its command can not act.
class QtWindowCommands {
  public:
    QtWindowCommands(QWidget& window, QMenuBar& bar, MainWindowController& controller);
    QtWindowCommands(const QtWindowCommands&) = delete;
    QtWindowCommands& operator=(const QtWindowCommands&) = delete;

    void Set(std::span<const CommandRow> rows);
    // Enables or greys every item as the controller says.
    void Refresh();
    void SetChecked(WindowCommand command, bool on);
    // Checks the mode item that runs handler (the mode's radio's), clearing the others.
    void CheckModeOf(void (MainWindowController::*handler)());
    void SetRecentFiles(const std::vector<std::string>& paths);
    // A key that came up to the window unused; true when a command took it.
    bool TakeUnclaimedKey(const QKeyEvent& event);

    // The item of command; nullptr when the table has none.
    QAction* Action(WindowCommand command) const;
    QMenu* Menu(WindowMenu menu) const;

  private:
    QAction* AddItem(QMenu& menu, const CommandRow& row);
    void BindKeys(const CommandRow& row);
    void AfterTheMenu(std::function<void()> command);
    void Run(const CommandRow& row);
    void PressFocusedButton();

    QWidget& window_;
    QMenuBar& bar_;
    MainWindowController& controller_;
    std::span<const CommandRow> rows_;
    std::map<WindowCommand, QPointer<QAction>> actions_;
    std::map<WindowMenu, QPointer<QMenu>> menus_;
    QPointer<QMenu> recentMenu_;
    std::vector<QObject*> shortcuts_;
};

}  // namespace korvane::qt
