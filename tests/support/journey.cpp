/*
 * Drives the real application as a user would: it finds controls by the texts they show, sends
 * mouse and key events to their windows, and waits for the state that follows. The constructor
 * prepares settings and link handlers and then starts the application; start() and tearDown()
 * bracket each run, and relaunch() joins the two. Clicks on widgets pass through one reachability
 * check, so a hidden, disabled or covered control fails the test. Events are settled after each
 * action, which can delete widgets, so pointers found earlier may no longer hold. The trash
 * helpers at the end read the trash folder on disk.
 */
#include "support/journey.h"

#include "common/user_defaults.h"
#include "platform/photos/photo_authorization.h"
#include "state/app_state.h"
#include "ui/kit/animations.h"
#include "ui/kit/elided_label.h"
#include "ui/review/segmented_picker.h"
#include "ui/shell/content_view.h"
#include "ui/shell/main_toolbar.h"
#include "ui/shell/main_window.h"
#include "ui/shell/sidebar_row.h"
#include "ui/shell/sidebar_tooltip_bubble.h"
#include "ui/shell/sidebar_view.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace orvanta::test {

namespace {

QString withoutMnemonic(QString text)
{
    // Every "&" goes, also a doubled one that stands for a real ampersand, so tests have to name
    // such a text without it.
    return text.remove(QLatin1Char('&'));
}

// "Add Photos (Ctrl+O)" → "Add Photos".
QString withoutShortcut(const QString& text)
{
    if (text.endsWith(QLatin1Char(')'))) {
        // The bracket must follow some text, so a label that is all bracket stays whole. Any
        // closing bracket is cut, not just a shortcut: "Photos (12)" becomes "Photos".
        const qsizetype open = text.lastIndexOf(QStringLiteral(" ("));
        if (open > 0)
            return text.left(open);
    }
    return text;
}

// What a widget shows or is called, in the order a user would read it.
QStringList labelsOf(const QWidget* widget)
{
    // The order counts: the first entry serves as the widget's name in failure messages and in
    // visibleSignature().
    QStringList labels;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        labels.append(withoutMnemonic(button->text()));
    else if (const auto* label = qobject_cast<const QLabel*>(widget))
        labels.append(label->text());
    else if (const auto* elided = qobject_cast<const ElidedLabel*>(widget))
        labels.append(elided->text());
    else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        labels.append(combo->currentText());
    labels.append(widget->accessibleName());
    // The full and the cut form are both kept, so a test can name a control with or without its
    // shortcut.
    labels.append(withoutShortcut(widget->accessibleName()));
    labels.append(widget->toolTip());
    labels.append(withoutShortcut(widget->toolTip()));
    labels.append(widget->objectName());
    // Without this an empty label would match nearly every widget, and the first entry could be
    // blank.
    labels.removeAll(QString());
    return labels;
}

// Open menus, drop-down lists and tips are top-level widgets too. Leaving them out keeps them from
// counting as windows and from being searched by label.
bool isPopupOrTip(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
           qobject_cast<const QMenu*>(window);
}

QString failureWhere(const QString& label)
{
    return QStringLiteral("\"%1\"").arg(label);
}

} // namespace

Journey::Journey()
    : Journey(Options{})
{
}

Journey::Journey(Options options)
    : m_options(options)
{
    // As main() sets the application up (the settings file lives under these names).
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    QApplication::setOrganizationName(QStringLiteral("Orvanta"));
    // Transitions end at once; a journey waits for what they lead to, not for time.
    Animations::setSpeedFactor(0);
    // The key is set but never cleared here, so a first launch depends on settings that do not
    // hold it yet.
    if (!m_options.firstLaunch)
        UserDefaults::setValue(QStringLiteral("hasLaunchedBefore"), true);
    // Only when the settings have no answer yet. A later journey on the same settings keeps what
    // was recorded, and its photoAccess option then changes nothing.
    if (!UserDefaults::contains(PhotoAuthorization::kAccessKey)) {
        const QString library = QString::fromLocal8Bit(qgetenv("ORVANTA_PHOTOS_LIBRARY"));
        QDir().mkpath(library);
        UserDefaults::setValue(PhotoAuthorization::kAccessKey, m_options.photoAccess
                                                                   ? QStringLiteral("authorized")
                                                                   : QStringLiteral("denied"));
        UserDefaults::setValue(PhotoAuthorization::kAccessFolderKey, library);
    }
    UserDefaults::sync();
    // Links the application opens reach the `open` slot of m_opened and not the desktop. This
    // comes before start(), so links opened during launch are caught as well.
    for (const char* scheme : {"file", "http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_opened, "open");
    start();
}

// From here on opened links go to the platform and m_opened hears of none. Nothing puts the
// handlers back, relaunch() included.
void Journey::failOpeningUrls()
{
    for (const char* scheme : {"file", "http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

Journey::~Journey()
{
    // The application goes first, while the link handlers are still in place, so that a link
    // opened on the way out is still caught.
    tearDown();
    // Must happen before the members are destroyed, since the handlers point at m_opened.
    for (const char* scheme : {"file", "http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    if (m_options.settleAtClose)
        settle();
    if (m_options.failOnWarnings) {
        // Read last, so that warnings printed while the application was closing count too.
        const QStringList warnings = m_warnings.warnings();
        EXPECT_TRUE(warnings.isEmpty()) << "Qt warnings were printed:\n"
                                        << warnings.join(QLatin1Char('\n')).toStdString();
    }
}

void Journey::start()
{
    OrvantaApp::setUpApplication(*qApp);
    m_app = std::make_unique<OrvantaApp>();
    // The dialogs need the main window, so the application is made first. They are installed
    // before the window is shown, so a panel asked for during launch already reaches them.
    m_dialogs = std::make_unique<JourneyDialogs>(&m_app->mainWindow());
    m_dialogs->realPanels = m_options.realPanels;
    DialogService::setInstance(m_dialogs.get());
    m_app->show();
    QApplication::setActiveWindow(&m_app->mainWindow());
    // The failure is recorded but does not stop the start; the journey goes on with the window as
    // it is.
    if (!QTest::qWaitForWindowExposed(&m_app->mainWindow()))
        ADD_FAILURE() << "the main window was never shown";
    settle();
}

void Journey::tearDown()
{
    // Makes a second call harmless: after quit() the destructor finds nothing left to do.
    if (!m_app)
        return;
    m_app->prepareToQuit();
    // Dialogs of the window go with it; other windows (viewers opened without a parent) too.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != &m_app->mainWindow() && window->isVisible())
            window->close();
    // The application is destroyed while the dialog service is still installed, so a request made
    // during its destruction finds a live object. Only then is the service cleared and deleted.
    m_app.reset();
    DialogService::setInstance(nullptr);
    m_dialogs.reset();
    if (m_options.settleAtClose)
        settle();
}

void Journey::quit()
{
    tearDown();
}

// Settings, files, link handlers and collected warnings carry over to the new run. References
// taken earlier from state() or window() belong to the old application and must be fetched again.
void Journey::relaunch()
{
    tearDown();
    start();
}

AppState& Journey::state() const
{
    // Needs a running application: between quit() and relaunch() m_app is null.
    return m_app->appState();
}

MainWindow& Journey::window() const
{
    return m_app->mainWindow();
}

// ---- Finding ----

QList<QWidget*> Journey::visibleWindows()
{
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !isPopupOrTip(window))
            windows.append(window);
    return windows;
}

QList<QWidget*> Journey::openWindows() const
{
    // Everything visible except the main window. After quit() there is none to take out, so the
    // list is simply what is still open.
    QList<QWidget*> windows = visibleWindows();
    windows.removeAll(m_app ? static_cast<QWidget*>(&m_app->mainWindow()) : nullptr);
    return windows;
}

QList<QWidget*> Journey::searchRoots()
{
    QList<QWidget*> roots;
    // The modal window on top first: it is what the user sees and can reach.
    if (QWidget* modal = QApplication::activeModalWidget())
        roots.append(modal);
    for (QWidget* window : visibleWindows())
        if (!roots.contains(window))
            roots.append(window);
    return roots;
}

QList<QWidget*> Journey::findAll(const QString& label, QWidget* within) const
{
    const QList<QWidget*> roots = within ? QList<QWidget*>{within} : searchRoots();
    QList<QWidget*> found;
    for (QWidget* root : roots) {
        QList<QWidget*> candidates{root};
        // findChildren also returns dialogs that have this window as parent, so the same widget
        // can be met from two roots; the check on `found` keeps it from being listed twice.
        candidates += root->findChildren<QWidget*>();
        for (QWidget* widget : candidates) {
            if (!widget->isVisible() || found.contains(widget))
                continue;
            // The whole label has to match, including its case. Visible here means shown by Qt; a
            // control that is covered or scrolled away is still found.
            if (labelsOf(widget).contains(label))
                found.append(widget);
        }
    }
    return found;
}

QWidget* Journey::find(const QString& label, QWidget* within) const
{
    // Searching without `within` begins in the active modal window, so a control there wins over
    // one of the same name behind it. Null when nothing matches, with no failure recorded.
    const QList<QWidget*> found = findAll(label, within);
    return found.isEmpty() ? nullptr : found.first();
}

QStringList Journey::visibleTexts(QWidget* root)
{
    QStringList texts;
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (!widget->isVisible())
            continue;
        QString text;
        // Unlike labelsOf(), this takes only what is painted as text, not tool tips or accessible
        // names. A picker has several texts, so its titles are added directly and `text` stays
        // empty.
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            text = withoutMnemonic(button->text());
        else if (const auto* label = qobject_cast<const QLabel*>(widget))
            text = label->text();
        else if (const auto* elided = qobject_cast<const ElidedLabel*>(widget))
            text = elided->text();
        else if (const auto* picker = qobject_cast<const SegmentedPicker*>(widget))
            for (const auto& segment : picker->segments())
                texts.append(segment.title);
        if (widget->isWindow())
            texts.append(widget->windowTitle());
        if (!text.isEmpty())
            texts.append(text);
    }
    texts.removeAll(QString());
    return texts;
}

QStringList Journey::visibleTexts() const
{
    // A dialog whose parent is another visible window is reached through both, so its texts can
    // appear twice.
    QStringList texts;
    for (QWidget* window : visibleWindows())
        texts += visibleTexts(window);
    return texts;
}

QString Journey::photoID(const QString& path) const
{
    // Canonical paths make a link and its target compare equal. The file has to exist, since the
    // canonical path of a missing one is empty.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    for (const PhotoItem& photo : state().photos())
        if (photo.fileURL && QFileInfo(photo.fileURL->toLocalFile()).canonicalFilePath() == wanted)
            return photo.id;
    return {};
}

QString Journey::shownText(const QRegularExpression& pattern) const
{
    // Returns the first text in window order that the pattern matches anywhere; anchor the pattern
    // to match a whole text.
    for (const QString& text : visibleTexts())
        if (pattern.match(text).hasMatch())
            return text;
    return {};
}

QStringList Journey::visibleSignature() const
{
    // One line per window and per visible widget, with its class and first label. Comparing the
    // lists from before and after an action shows whether it changed anything on the screen.
    QStringList signature;
    for (QWidget* window : visibleWindows()) {
        signature.append(QStringLiteral("window ") +
                         QString::fromLatin1(window->metaObject()->className()) + u' ' +
                         window->windowTitle());
        for (QWidget* widget : window->findChildren<QWidget*>())
            // The bubbles that follow the pointer over the sidebar and the toolbar.
            if (widget->isVisible() && !qobject_cast<SidebarTooltipBubble*>(widget))
                signature.append(QString::fromLatin1(widget->metaObject()->className()) + u' ' +
                                 labelsOf(widget).value(0));
    }
    return signature;
}

QWidget* Journey::screenWidget() const
{
    return window().contentView()->currentScreenWidget();
}

Screen Journey::screen() const
{
    return state().currentScreen();
}

// ---- Acting ----

bool Journey::click(const QString& label, QWidget* within)
{
    const QList<QWidget*> found = findAll(label, within);
    if (found.isEmpty()) {
        ADD_FAILURE() << "nothing visible shows " << failureWhere(label).toStdString()
                      << "; visible texts: "
                      << visibleTexts().join(QStringLiteral(" | ")).toStdString();
        return false;
    }
    // Of several, the one that can take the click (a label and its button share a text).
    for (QWidget* widget : found)
        if (qobject_cast<QAbstractButton*>(widget) && widget->isEnabled())
            return click(widget);
    // No enabled button was among them. The first match is tried anyway, so a lone disabled button
    // fails with the reason clickAt() gives.
    return click(found.first());
}

bool Journey::clickToolbar(const QString& label)
{
    // Searching only the toolbar avoids a control elsewhere that has the same label.
    return click(label, window().toolbar());
}

bool Journey::click(QWidget* widget)
{
    if (!widget) {
        ADD_FAILURE() << "no widget to click";
        return false;
    }
    return clickAt(widget, widget->rect().center());
}

// Tells why a click at `pos`, in the widget's own coordinates, would not arrive; empty when it
// would. Nothing is recorded as a failure, so dismiss() can use it just to ask. The plain states
// are tested before the geometry, so the message names the simplest cause.
QString Journey::whyNotClickable(QWidget* widget, QPoint pos)
{
    const QString name =
        labelsOf(widget).value(0, QString::fromLatin1(widget->metaObject()->className()));
    if (!widget->isVisible())
        return QStringLiteral("the control %1 is hidden").arg(failureWhere(name));
    if (!widget->isEnabled())
        return QStringLiteral("the control %1 is disabled").arg(failureWhere(name));
    QWidget* window = widget->window();
    // A popup of a control in the modal window (a drop-down list, a menu) is a window of its
    // own whose parent chain leads to the modal one.
    const auto inside = [window](const QWidget* modal) {
        for (const QWidget* w = window; w; w = w->parentWidget())
            if (w == modal)
                return true;
        return false;
    };
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !inside(modal))
        return QStringLiteral("the window \"%1\" is in front of %2")
            .arg(modal->windowTitle(), failureWhere(name));
    // Events are sent to the native window, so there has to be one.
    if (!window->windowHandle())
        return QStringLiteral("the window of %1 is not shown").arg(failureWhere(name));
    const QPoint inWindow = widget->mapTo(window, pos);
    // childAt gives the deepest visible child at the point, and null when the point lies on the
    // window's own surface or outside it.
    QWidget* hit = window->childAt(inWindow);
    if (!hit)
        hit = window;
    // A hit on a child of the widget is accepted, such as a label inside a row. A control scrolled
    // out of view fails here as well, because something else lies at its point.
    if (hit != widget && !widget->isAncestorOf(hit))
        return QStringLiteral("%1 \"%2\" covers %3")
            .arg(QString::fromLatin1(hit->metaObject()->className()), labelsOf(hit).value(0),
                 failureWhere(name));
    return {};
}

bool Journey::clickAt(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers)
{
    // Each click by position or label ends up here, so this is the single place that decides
    // whether a control can be used.
    const QString why = whyNotClickable(widget, pos);
    if (!why.isEmpty()) {
        ADD_FAILURE() << "cannot click: " << why.toStdString();
        return false;
    }
    QWidget* window = widget->window();
    // Worked out before any event is sent: the hover or the click may close or delete the widget,
    // and nothing after this line touches it.
    const QPoint inWindow = widget->mapTo(window, pos);
    // The pointer comes to the control before it presses, as a hand on a mouse does.
    QTest::mouseMove(window->windowHandle(), inWindow);
    settle();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, modifiers, inWindow);
    settle();
    return true;
}

bool Journey::doubleClickAt(QWidget* widget, QPoint pos)
{
    // A plain click with all its checks goes first. The widget must survive it, as its window and
    // position are looked up again for the double click.
    if (!clickAt(widget, pos))
        return false;
    QWidget* window = widget->window();
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, pos));
    settle();
    return true;
}

bool Journey::choose(const QString& current, const QString& item)
{
    // The list is found by any of its labels, so `current` may be the entry it shows now or its
    // accessible name.
    auto* combo = find<QComboBox>(current);
    if (!combo) {
        ADD_FAILURE() << "no visible list shows " << failureWhere(current).toStdString();
        return false;
    }
    if (!click(combo))
        return false;
    QAbstractItemView* list = combo->view();
    // The list is a popup that appears through events, so its rows can be located only once it is
    // visible.
    if (!waitFor([list] { return list->isVisible(); }, 5000)) {
        ADD_FAILURE() << "the list " << failureWhere(current).toStdString() << " did not open";
        return false;
    }
    const int row = combo->findText(item);
    if (row < 0) {
        ADD_FAILURE() << "the list " << failureWhere(current).toStdString() << " has no "
                      << failureWhere(item).toStdString();
        return false;
    }
    // The rectangle is in the coordinates of the view's viewport, which is why the click goes to
    // the viewport. The row must be in sight, or clickAt() refuses it.
    const QRect rect = list->visualRect(combo->model()->index(row, combo->modelColumn()));
    if (!clickAt(list->viewport(), rect.center()))
        return false;
    // The new text may arrive only after the popup closes. Choosing the entry already shown ends
    // the wait at once.
    return waitFor([combo, item] { return combo->currentText() == item; }, 5000);
}

bool Journey::rightClickAt(QWidget* widget, QPoint pos)
{
    // The same check as for a left click, so a context menu cannot be asked of a covered control
    // either.
    const QString why = whyNotClickable(widget, pos);
    if (!why.isEmpty()) {
        ADD_FAILURE() << "cannot click: " << why.toStdString();
        return false;
    }
    QWidget* window = widget->window();
    const QPoint inWindow = widget->mapTo(window, pos);
    QTest::mouseMove(window->windowHandle(), inWindow);
    // The window asks the widget for its context menu on the press, as on X11.
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, inWindow);
    settle();
    return true;
}

bool Journey::chooseSegment(const QString& pickerName, const QString& segmentTitle)
{
    // The picker is found by its name or tool tip; the segment titles are not among the labels
    // that findAll() compares.
    auto* picker = find<SegmentedPicker>(pickerName);
    if (!picker) {
        ADD_FAILURE() << "no visible picker " << failureWhere(pickerName).toStdString();
        return false;
    }
    // All segments belong to one widget, so a segment is hit by clicking at the centre of its
    // rectangle within the picker.
    for (int i = 0; i < picker->count(); ++i)
        if (picker->segments().at(i).title == segmentTitle)
            return clickAt(picker, picker->segmentRect(i).center());
    ADD_FAILURE() << "the picker " << failureWhere(pickerName).toStdString() << " has no segment "
                  << failureWhere(segmentTitle).toStdString();
    return false;
}

void Journey::key(int key, Qt::KeyboardModifiers modifiers)
{
    // The modal window takes the keys when there is one, else the active window, else the main
    // window. Sending them to the window rather than to a widget lets shortcuts and the focus
    // decide who gets them.
    QWidget* target = QApplication::activeModalWidget();
    if (!target)
        target = QApplication::activeWindow() ? QApplication::activeWindow() : &window();
    QTest::keyClick(target->windowHandle(), Qt::Key(key), modifiers);
    settle();
}

void Journey::keys(const QKeySequence& sequence)
{
    // A sequence can hold several chords, such as "Ctrl+K, Ctrl+S"; each is pressed in turn, with
    // events settled in between.
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination combination = sequence[i];
        key(combination.key(), combination.keyboardModifiers());
    }
}

void Journey::type(const QString& text)
{
    // Text goes straight to the widget with the focus, so the field has to be given it first, for
    // instance with focus().
    QWidget* focus = QApplication::focusWidget();
    if (!focus) {
        ADD_FAILURE() << "nothing has the keyboard focus to type " << text.toStdString();
        return;
    }
    QTest::keyClicks(focus, text);
    settle();
}

QAction* Journey::menuAction(const QString& menuTitle, const QString& itemText) const
{
    // Looks without opening the menu and records no failure. Disabled and hidden items are
    // returned too, so a test can look at their state.
    QMenuBar* bar = window().menuBar();
    for (QAction* top : bar->actions()) {
        if (withoutMnemonic(top->text()) != menuTitle || !top->menu())
            continue;
        for (QAction* item : top->menu()->actions())
            if (withoutMnemonic(item->text()) == itemText)
                return item;
    }
    return nullptr;
}

bool Journey::menu(const QString& menuTitle, const QString& itemText)
{
    QMenuBar* bar = window().menuBar();
    QAction* top = nullptr;
    // Only an entry that has a submenu counts; a plain action of the same name in the bar is
    // passed over.
    for (QAction* action : bar->actions())
        if (withoutMnemonic(action->text()) == menuTitle && action->menu())
            top = action;
    if (!top || !top->isVisible()) {
        ADD_FAILURE() << "the menu bar has no menu " << failureWhere(menuTitle).toStdString();
        return false;
    }
    QMenu* menu = top->menu();
    // The title is painted by the menu bar and is no widget, so the click goes to the centre of
    // its action's rectangle, mapped to the window.
    QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {},
                      bar->mapTo(&window(), bar->actionGeometry(top).center()));
    if (!waitFor([menu] { return menu->isVisible(); }, 5000)) {
        ADD_FAILURE() << "the menu " << failureWhere(menuTitle).toStdString() << " did not open";
        return false;
    }
    // Looked up only after the menu has opened, so items that are added or enabled on opening are
    // seen in their final state.
    QAction* item = nullptr;
    for (QAction* action : menu->actions())
        if (withoutMnemonic(action->text()) == itemText)
            item = action;
    if (!item || !item->isVisible() || !item->isEnabled()) {
        ADD_FAILURE() << "the menu " << failureWhere(menuTitle).toStdString() << " has no "
                      << (item ? "enabled item " : "item ") << failureWhere(itemText).toStdString();
        // An open menu would catch the next click of the test, so it is closed before giving up.
        menu->close();
        settle();
        return false;
    }
    // The menu is a window of its own, so its item rectangles can be used without mapping.
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {},
                      menu->actionGeometry(item).center());
    settle();
    return true;
}

bool Journey::focus(QWidget* widget)
{
    if (!click(widget))
        return false;
    // The focus may land on a part of the widget, such as the edit field inside a combined
    // control, so a focused descendant counts too.
    if (!widget->hasFocus() && !widget->isAncestorOf(QApplication::focusWidget())) {
        ADD_FAILURE() << "clicking " << labelsOf(widget).value(0).toStdString()
                      << " did not give it the focus";
        return false;
    }
    return true;
}

bool Journey::openScreen(Screen screen)
{
    // The way there is the sidebar, as for a user. The click alone is not enough: the call ends
    // once the screen is really shown.
    SidebarRow* row = window().contentView()->sidebar()->row(screen);
    if (!row) {
        ADD_FAILURE() << "the sidebar lists no " << toRaw(screen).toStdString();
        return false;
    }
    if (!click(row))
        return false;
    return waitForScreen(screen);
}

// ---- Waiting ----

bool Journey::waitFor(const std::function<bool()>& done, int timeoutMs)
{
    // A timeout only returns false, so the caller has to say what was missing. Events are settled
    // even after success, so a condition that holds just briefly may be over again on return.
    const bool ok = QTest::qWaitFor(done, timeoutMs);
    settle();
    return ok;
}

bool Journey::waitForShown(const QString& label, int timeoutMs)
{
    // The texts go into the failure only after the time is up, so they show what was on the screen
    // when the wait ended.
    if (waitFor([&] { return shows(label); }, timeoutMs))
        return true;
    ADD_FAILURE() << "never shown: " << failureWhere(label).toStdString() << "; visible texts: "
                  << visibleTexts().join(QStringLiteral(" | ")).toStdString();
    return false;
}

bool Journey::waitForScreen(Screen screen, int timeoutMs)
{
    if (waitFor(
            [&] {
                // State and view are both asked, since the state can name a screen before the view
                // has put up its widget.
                return state().currentScreen() == screen &&
                       window().contentView()->shownScreen() == screen;
            },
            timeoutMs))
        return true;
    ADD_FAILURE() << "the screen " << toRaw(screen).toStdString()
                  << " never showed (shown: " << toRaw(state().currentScreen()).toStdString()
                  << ")";
    return false;
}

bool Journey::waitUntilIdle(int timeoutMs)
{
    // Work that has not begun yet looks the same as work that is done, and the call then returns
    // true at once. Wait first for a sign that the work started, as importFolders() does with the
    // number of photos.
    return waitFor(
        [&] {
            const AppState& s = state();
            return !s.isScanning() && !s.isRestoringSession() && !s.isComparing() &&
                   !s.isTrashing();
        },
        timeoutMs);
}

void Journey::settle()
{
    // Handling one event can post another, so a few rounds are made, each with at most 20 ms for
    // ordinary events.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Plain event processing can leave deleteLater() requests waiting, so they are sent by
        // hand. Closed windows are then really gone, and so are plain pointers to them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- Windows and questions ----

QMessageBox* Journey::waitForQuestion(int timeoutMs)
{
    // Stays null when the time runs out, with no failure recorded, so a test can also use this to
    // show that nothing was asked.
    QMessageBox* found = nullptr;
    // Whether one came is `found`.
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget* window : visibleWindows())
                if (auto* box = qobject_cast<QMessageBox*>(window)) {
                    found = box;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

bool Journey::answer(const QString& buttonText, int timeoutMs)
{
    QMessageBox* box = waitForQuestion(timeoutMs);
    if (!box) {
        ADD_FAILURE() << "no question was asked (to answer " << buttonText.toStdString() << ")";
        return false;
    }
    // A box not yet exposed is still answered: its buttons take clicks either way.
    (void)QTest::qWaitForWindowExposed(box);
    // The box may be deleted when it closes, and click() already lets that happen, so a guarded
    // pointer is needed for the wait below.
    const QPointer<QMessageBox> open(box);
    for (QAbstractButton* button : box->buttons())
        if (withoutMnemonic(button->text()) == buttonText) {
            if (!click(button))
                return false;
            // Deleted and merely hidden both count as answered.
            return waitFor([open] { return !open || !open->isVisible(); }, 5000);
        }
    ADD_FAILURE() << "the question \"" << box->text().toStdString() << "\" has no button "
                  << buttonText.toStdString();
    return false;
}

bool Journey::dismiss(QWidget* window)
{
    // Tries the gentlest way first: the button that cancels, then Escape, then closing the window.
    // The guarded pointer is tested before each later step, because an earlier one may have
    // deleted the window.
    QPointer<QWidget> open(window);
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        // Without an escape button, the one with the reject role or the text "Cancel" is taken.
        QAbstractButton* cancel = box->escapeButton();
        for (QAbstractButton* button : box->buttons())
            if (!cancel && (box->buttonRole(button) == QMessageBox::RejectRole ||
                            withoutMnemonic(button->text()) == QLatin1String("Cancel")))
                cancel = button;
        // A single button, such as the OK of an alert, can only acknowledge. With several and none
        // that rejects, nothing is pressed, since any of them might start something.
        if (!cancel && !box->buttons().isEmpty())
            cancel = box->buttons().size() == 1 ? box->buttons().first() : nullptr;
        // Asked beforehand because click() would fail the test on a button that cannot be reached;
        // Escape still has its chance then.
        if (cancel && whyNotClickable(cancel, cancel->rect().center()).isEmpty())
            click(cancel);
    }
    if (open && open->isVisible() && open->windowHandle()) {
        QTest::keyClick(open->windowHandle(), Qt::Key_Escape);
        settle();
    }
    if (open && open->isVisible()) {
        open->close();
        settle();
    }
    // False when the window is still up after all three, for instance because it refused to close.
    return !open || !open->isVisible();
}

QString Journey::questionText() const
{
    // The title comes first, so a caller can recognise a question by how this text starts, as
    // importFolders() does. Only the first message box found is read.
    for (QWidget* window : visibleWindows())
        if (auto* box = qobject_cast<QMessageBox*>(window))
            return box->windowTitle() + u'\n' + box->text() + u'\n' + box->informativeText();
    return {};
}

// ---- Shared roads ----

bool Journey::importFolders(const QStringList& folders, bool acknowledgeLeftOut)
{
    // Taken before the click so that the wait below can tell a finished import from one not begun.
    // Folders that add no photo therefore end in a timeout and a failure.
    const qsizetype before = state().photos().size();
    // The answer has to be queued before the button is pressed, since the click may ask for the
    // folders straight away.
    dialogs().folderAnswers.enqueue(folders);
    if (!clickToolbar(QStringLiteral("Add Photos")))
        return false;
    if (!waitFor([&] { return !state().isScanning() && state().photos().size() > before; })) {
        ADD_FAILURE() << "the import of " << folders.join(QStringLiteral(", ")).toStdString()
                      << " listed no photos";
        return false;
    }
    // The scan may be followed by other work, so the photos being listed is not yet the end.
    if (!waitUntilIdle())
        return false;
    settle();
    // The alert comes only when something was left out. If the caller does not want it
    // acknowledged it stays open, and a modal one blocks clicks on the main window.
    if (acknowledgeLeftOut &&
        questionText().startsWith(QStringLiteral("Some Files Were Not Added"))) {
        if (!answer(QStringLiteral("OK")))
            return false;
        // As a click on the window after the alert would: keys go to it again.
        QApplication::setActiveWindow(&window());
        settle();
    }
    return true;
}

bool Journey::compare(const QString& compareMenuItem)
{
    if (!menu(QStringLiteral("Compare"), compareMenuItem))
        return false;
    // Both conditions are needed, as not comparing is also true before the work begins. When the
    // results are already on screen, the wait relies on the comparison having started by the time
    // the menu click returns.
    if (!waitFor(
            [&] { return !state().isComparing() && state().currentScreen() == Screen::results; })) {
        ADD_FAILURE() << "the comparison \"" << compareMenuItem.toStdString() << "\" never ended";
        return false;
    }
    return true;
}

// ---- Trash ----

QString trashFilesFolder()
{
    // The variable has to be set: there is no fallback to the home folder, and without it the path
    // would be "/Trash/files".
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/files");
}

QStringList trashedNames()
{
    // Sorted by name, so the order does not tell which item was trashed first. Folders are listed
    // as well as files, and a missing trash folder gives an empty list.
    return QDir(trashFilesFolder())
        .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QString trashedOriginalPath(const QString& name)
{
    // `name` is the name inside the trash, which can differ from the original when two files
    // shared one. Its record has the same name with ".trashinfo" added.
    QFile info(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/info/") +
               name + QStringLiteral(".trashinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return {};
    // The path is stored percent-encoded after the five characters of "Path=", so
    // "Path=/pics/a%20b.jpg" gives "/pics/a b.jpg". Empty when the record cannot be opened or has
    // no such line.
    for (const QByteArray& line : info.readAll().split('\n'))
        if (line.startsWith("Path="))
            return QUrl::fromPercentEncoding(line.mid(5));
    return {};
}

} // namespace orvanta::test
