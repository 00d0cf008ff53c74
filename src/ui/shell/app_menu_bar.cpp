/*
 * Builds the menus from the command table, adds the application's own items around them, and keeps
 * each command's action enabled or disabled as AppCommands dictates. Triggering an action goes to
 * AppCommands::perform() or to one of the hooks. An event filter on the whole application decides
 * whether a plain Return, Up or Down may become a shortcut, judging by the widget that has the
 * focus.
 */
#include "ui/shell/app_menu_bar.h"

#include "ui/browse/photo_table_view.h"
#include "ui/browse/photo_tile_grid_view.h"
#include "ui/review/results_container_view.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace orvanta {

namespace {

// The keys that act on photos without a modifier.
bool isPhotoKey(const QKeyEvent& event)
{
    // Arrow keys on the keypad carry KeypadModifier, which is dropped so that they count as plain
    // arrows. Any other modifier remains, so Shift+Up is not a photo key.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Up ||
           event.key() == Qt::Key_Down;
}

// Looks at the widget's own class only, not at its parents. Subclasses match too, so a check box
// counts through QAbstractButton.
bool isControl(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QMenu*>(widget) ||
           qobject_cast<const QMenuBar*>(widget);
}

} // namespace

AppMenuBar::AppMenuBar(AppCommands& commands, AppMenuHooks hooks, QWidget* parent)
    : QMenuBar(parent)
    , m_commands(commands)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("appMenuBar"));
    for (AppMenu id : {AppMenu::file, AppMenu::edit, AppMenu::view, AppMenu::compare,
                       AppMenu::organize, AppMenu::groups, AppMenu::help}) {
        QMenu* menu = addMenu(AppCommands::menuTitle(id));
        menu->setObjectName(QStringLiteral("menu:") + AppCommands::menuTitle(id));
        // The rules are read again just before a menu opens, the file and updater ones too.
        connect(menu, &QMenu::aboutToShow, this, [this] { m_commands.refresh(); });
        // The table loop below looks menus up here, and a menu that was not created above would
        // come back as null. A new AppMenu value used by an entry must therefore be added to the
        // list as well.
        m_menus.insert(id, menu);
    }
    // Added before the table's entries, so About and its separator stand at the top of Help.
    QMenu* help = m_menus.value(AppMenu::help);
    m_about = help->addAction(QStringLiteral("About Orvanta"));
    m_about->setMenuRole(QAction::AboutRole);
    connect(m_about, &QAction::triggered, this, [this] {
        if (m_hooks.about)
            m_hooks.about();
    });
    help->addSeparator();

    for (const AppMenuEntry& entry : AppCommands::entries()) {
        QMenu* menu = m_menus.value(entry.menu);
        switch (entry.kind) {
        case AppMenuEntry::Kind::separator:
            menu->addSeparator();
            break;
        case AppMenuEntry::Kind::label: {
            // A label is a permanently disabled action. It is not put into m_actions, so
            // applyEnabling() cannot enable it.
            QAction* label = menu->addAction(entry.title);
            label->setEnabled(false);
            break;
        }
        case AppMenuEntry::Kind::command: {
            QAction* action = menu->addAction(entry.title);
            action->setObjectName(toRaw(entry.command));
            if (!entry.shortcut.isEmpty())
                action->setShortcut(QKeySequence::fromString(entry.shortcut));
            // The shortcuts work wherever the focus is in the main window.
            action->setShortcutContext(Qt::WindowShortcut);
            // The command is captured by value, since the action outlives the loop's entry
            // reference.
            connect(action, &QAction::triggered, this,
                    [this, id = entry.command] { m_commands.perform(id); });
            // Only command actions are recorded. Quit, Settings and About stay out of the map, so
            // no command rule ever disables them.
            m_actions.insert(entry.command, action);
            break;
        }
        }
    }

    // Quit, and Settings below, are added after the loop so that they come last in their menus.
    QMenu* file = m_menus.value(AppMenu::file);
    file->addSeparator();
    m_quit = file->addAction(QStringLiteral("Quit"));
    m_quit->setObjectName(QStringLiteral("quit"));
    m_quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    m_quit->setMenuRole(QAction::QuitRole);
    connect(m_quit, &QAction::triggered, this, [this] {
        if (m_hooks.quit)
            m_hooks.quit();
    });

    QMenu* edit = m_menus.value(AppMenu::edit);
    edit->addSeparator();
    m_settings = edit->addAction(QStringLiteral("Settings..."));
    m_settings->setObjectName(QStringLiteral("settings"));
    m_settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    // Unlike the command shortcuts, this one also works while another window of the application is
    // active.
    m_settings->setShortcutContext(Qt::ApplicationShortcut);
    m_settings->setMenuRole(QAction::PreferencesRole);
    connect(m_settings, &QAction::triggered, this, [this] {
        if (m_hooks.openSettings)
            m_hooks.openSettings();
    });

    connect(&m_commands, &AppCommands::enablingChanged, this, &AppMenuBar::applyEnabling);
    // The signal reports only later changes, so the starting state has to be applied once here.
    applyEnabling();
    // Installed on the application because the key event is sent to whichever widget has the
    // focus, not to the menu bar.
    qApp->installEventFilter(this);
}

AppMenuBar::~AppMenuBar()
{
    // Uses the application object, so the menu bar must be destroyed before it.
    qApp->removeEventFilter(this);
}

void AppMenuBar::applyEnabling()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(m_commands.isEnabled(it.key()));
}

bool AppMenuBar::isPhotoView(const QWidget* widget)
{
    // Checked before the walk upwards, so a text field placed inside a photo grid keeps its keys
    // although its ancestor is a photo view.
    if (!widget || isControl(widget))
        return false;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property("photoView").toBool() || qobject_cast<const PhotoTileGridView*>(w) ||
            qobject_cast<const PhotoTableView*>(w) || qobject_cast<const ResultsContainerView*>(w))
            return true;
        // The window itself has been tested by now. Going further would reach a dialog's parent
        // and make a dialog opened over a photo view count as part of it.
        if (w->isWindow())
            break;
    }
    return false;
}

bool AppMenuBar::eventFilter(QObject* watched, QEvent* event)
{
    // Before a key becomes a shortcut, the focused widget is asked whether it wants the key
    // itself. Outside a photo view it always gets Return, Up and Down, so typing or moving
    // through a list never marks a photo or changes the group.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Decided by the focus widget, whichever receiver the event has reached on its way up.
        if (isPhotoKey(*key) && !isPhotoView(QApplication::focusWidget())) {
            // Accepting the override tells Qt to deliver an ordinary key press to the focused
            // widget instead of firing the shortcut. Returning true keeps the event from other
            // receivers, which could change that answer. With no focus widget at all, the key is
            // withheld from the shortcuts as well.
            key->accept();
            return true;
        }
    }
    return QMenuBar::eventFilter(watched, event);
}

} // namespace orvanta
