#pragma once

#include "state/app_commands.h"

#include <QHash>
#include <QMenuBar>

#include <functional>

class QAction;
class QMenu;

namespace orvanta {

// What the menu bar offers beyond the commands: the items of the application itself.
struct AppMenuHooks {
    std::function<void()> openSettings; // "Settings..." at the end of Edit
    std::function<void()> quit;         // "Quit" at the end of File
    std::function<void()> about;        // "About Orvanta" in Help
};

// The main window's menu bar, built from AppCommands: File, Edit, View, Compare, Organize,
// Groups and Help. Each action's enabling follows its command's rule (updated when the commands
// say so and whenever a menu is about to show), so a disabled command's shortcut never fires.
// The unmodified Return, Up and Down act only while a photo view has the focus; elsewhere they
// go to the focused widget as usual.
class AppMenuBar : public QMenuBar {
    Q_OBJECT
public:
    AppMenuBar(AppCommands& commands, AppMenuHooks hooks, QWidget* parent = nullptr);
    ~AppMenuBar() override;

    QAction* action(AppCommand command) const { return m_actions.value(command); }
    QAction* settingsAction() const { return m_settings; }
    QAction* quitAction() const { return m_quit; }
    QAction* aboutAction() const { return m_about; }
    QMenu* menu(AppMenu menu) const { return m_menus.value(menu); }

    // True when `widget` is, or lies inside, a view of photos: the photo grids and tables, the
    // results screen, or a widget that says so with the property "photoView". Text entry and
    // other controls never are.
    static bool isPhotoView(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyEnabling();

    AppCommands& m_commands;
    AppMenuHooks m_hooks;
    QHash<AppCommand, QAction*> m_actions;
    QHash<AppMenu, QMenu*> m_menus;
    QAction* m_settings = nullptr;
    QAction* m_quit = nullptr;
    QAction* m_about = nullptr;
};

} // namespace orvanta
