/*
 * Builds the window's menus and shortcuts from a table of command rows and routes what the user
 * picks to the controller. Set comes first; the other methods work on the actions and rows it
 * leaves behind. Apart from toggles, a menu choice closes the menus and runs later from the event
 * loop, while a shortcut runs its command directly. Each path asks the controller's CanRun before
 * it acts, and Refresh uses the same answer to grey the items.
 */
#include "platform/qt/QtWindowCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include "platform/qt/QtTemplateForm.h"

namespace korvane::qt {

namespace {

// The bar shows the menus in this order. A row may name only a menu listed here, as Set looks it
// up with at().
constexpr std::array kMenus = {WindowMenu::File, WindowMenu::Edit, WindowMenu::View,
                               WindowMenu::Play, WindowMenu::Cut,  WindowMenu::Help};

QList<QKeySequence> SequencesOf(const CommandRow& row) {
    QList<QKeySequence> keys;
    for (std::string_view key : row.keys) {
        if (!key.empty()) {
            keys.push_back(QKeySequence::fromString(ToQString(key), QKeySequence::PortableText));
        }
    }
    return keys;
}

// "&1 /music/a&&b.wav": the number is the item's mnemonic, the path shows as it is.
QString RecentItemText(std::size_t index, const std::string& path) {
    QString text = QString::number(index + 1);
    // The ampersand goes before the last digit: index 0 gives "&1" and index 9 gives "1&0", so the
    // tenth item answers to 0.
    text.insert(text.size() - 1, QLatin1Char('&'));
    return text + QLatin1Char(' ') +
           ToQString(path).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

QtWindowCommands::QtWindowCommands(QWidget& window, QMenuBar& bar, MainWindowController& controller)
    : window_(window), bar_(bar), controller_(controller) {}

// Starts over on each call. The handlers keep references to the rows, so the table behind the span
// has to stay in place for as long as the menus and shortcuts are in use.
void QtWindowCommands::Set(std::span<const CommandRow> rows) {
    bar_.clear();
    // The shortcuts are children of the window, so clearing the bar leaves them. Beside new ones
    // with the same keys they would make those keys ambiguous, and Qt does not emit activated for
    // an ambiguous key.
    for (QObject* shortcut : shortcuts_) {
        delete shortcut;
    }
    shortcuts_.clear();
    actions_.clear();
    menus_.clear();
    rows_ = rows;
    for (WindowMenu menu : kMenus) {
        QMenu* shown = bar_.addMenu(ToQString(MenuTitle(menu)));
        // Greyed as the window stands when the menu opens, by mouse, key or assistive technology.
        QObject::connect(shown, &QMenu::aboutToShow, shown, [this] { Refresh(); });
        menus_[menu] = shown;
    }
    QActionGroup* modes = nullptr;
    for (const CommandRow& row : rows_) {
        if (row.menu) {
            QMenu& menu = *menus_.at(*row.menu);
            if (row.separatorBefore) {
                menu.addSeparator();
            }
            QAction* action = AddItem(menu, row);
            if (row.kind == CommandKind::ModeChoice) {
                if (modes == nullptr) {
                    modes = new QActionGroup(&menu);
                }
                modes->addAction(action);
            }
            actions_[row.command] = action;
        }
        // Also reached by rows without a menu, whose keys then work with no item to show them.
        BindKeys(row);
    }
    Refresh();
}

QAction* QtWindowCommands::AddItem(QMenu& menu, const CommandRow& row) {
    if (row.kind == CommandKind::RecentFiles) {
        // Returning the submenu's own action lets Refresh grey it like any other item.
        recentMenu_ = menu.addMenu(ToQString(row.text));
        return recentMenu_->menuAction();
    }
    QAction* action = menu.addAction(ToQString(row.text));
    // Shown beside the item, and working while its menu is open; elsewhere the window's
    // shortcuts below take the keys.
    action->setShortcuts(SequencesOf(row));
    action->setShortcutContext(Qt::WidgetShortcut);
    if (row.kind == CommandKind::Toggle) {
        action->setCheckable(true);
        // Qt emits triggered for a user's choice but not for setChecked, so SetChecked can set the
        // mark without calling back into the controller.
        QObject::connect(action, &QAction::triggered, action, [this, &row](bool on) {
            if (controller_.CanRun(row.command) && row.toggle != nullptr) {
                (controller_.*row.toggle)(on);
            }
        });
        return action;
    }
    action->setCheckable(row.kind == CommandKind::ModeChoice);
    QObject::connect(action, &QAction::triggered, action,
                     [this, &row] { AfterTheMenu([this, &row] { Run(row); }); });
    return action;
}

void QtWindowCommands::BindKeys(const CommandRow& row) {
    if (row.route != KeyRoute::Window) {
        return;
    }
    for (const QKeySequence& keys : SequencesOf(row)) {
        auto* shortcut = new QShortcut(keys, &window_);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &window_, [this, &row] { Run(row); });
        shortcuts_.push_back(shortcut);
    }
}

void QtWindowCommands::AfterTheMenu(std::function<void()> command) {
    // However the item was chosen (assistive technology triggers it with its menu still open),
    // the menus close first, and the command runs from the event loop: a box or chooser it opens
    // does not run inside the menu's own event handling.
    bar_.setActiveAction(nullptr);
    if (recentMenu_ && recentMenu_->isVisible()) {
        recentMenu_->hide();
    }
    for (const auto& [name, menu] : menus_) {
        if (menu && menu->isVisible()) {
            menu->hide();
        }
    }
    // With the window as context, a queued command is dropped if the window is destroyed first.
    QMetaObject::invokeMethod(&window_, std::move(command), Qt::QueuedConnection);
}

void QtWindowCommands::Run(const CommandRow& row) {
    // Asked again at this point because a key can arrive without a menu having opened to refresh
    // the greying, and a queued command runs later than it was chosen.
    if (!controller_.CanRun(row.command)) {
        return;
    }
    if (row.command == WindowCommand::PressButton) {
        PressFocusedButton();
    } else if (row.run != nullptr) {
        (controller_.*row.run)();
    }
}

void QtWindowCommands::PressFocusedButton() {
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (button != nullptr && button->window() == &window_ && button->isEnabled()) {
        button->click();
    }
}

void QtWindowCommands::Refresh() {
    for (const CommandRow& row : rows_) {
        if (auto found = actions_.find(row.command); found != actions_.end() && found->second) {
            found->second->setEnabled(controller_.CanRun(row.command));
        }
    }
}

void QtWindowCommands::SetChecked(WindowCommand command, bool on) {
    if (QAction* action = Action(command)) {
        action->setChecked(on);
    }
}

void QtWindowCommands::CheckModeOf(void (MainWindowController::*handler)()) {
    for (const CommandRow& row : rows_) {
        if (row.kind == CommandKind::ModeChoice) {
            SetChecked(row.command, row.run == handler);
        }
    }
}

void QtWindowCommands::SetRecentFiles(const std::vector<std::string>& paths) {
    // Nothing to fill until Set has met a row for recent files. Each such Set makes a new, empty
    // submenu, so the paths have to be given again after it.
    if (!recentMenu_) {
        return;
    }
    recentMenu_->clear();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        QAction* action = recentMenu_->addAction(RecentItemText(i, paths[i]));
        // The handler holds its own copy of the path, since the caller's list need not last until
        // the item is chosen.
        QObject::connect(action, &QAction::triggered, action, [this, path = paths[i]] {
            AfterTheMenu([this, path] {
                if (controller_.CanRun(WindowCommand::OpenRecent)) {
                    controller_.OnOpenRecent(path);
                }
            });
        });
    }
}

bool QtWindowCommands::TakeUnclaimedKey(const QKeyEvent& event) {
    // Without the keypad flag, a key on the keypad matches the sequence written for the main one.
    const QKeySequence pressed(
        QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
    for (const CommandRow& row : rows_) {
        if (row.route == KeyRoute::Unclaimed && SequencesOf(row).contains(pressed)) {
            Run(row);
            // The key counts as taken even if Run declined the command.
            return true;
        }
    }
    return false;
}

QAction* QtWindowCommands::Action(WindowCommand command) const {
    const auto found = actions_.find(command);
    return found != actions_.end() ? found->second.data() : nullptr;
}

QMenu* QtWindowCommands::Menu(WindowMenu menu) const {
    const auto found = menus_.find(menu);
    return found != menus_.end() ? found->second.data() : nullptr;
}

}  // namespace korvane::qt
