// The crawler: with a collection imported and compared, every screen is visited and every
// visible, enabled control on it (buttons, segments of pickers, tabs) is pressed once, and
// every menu command is triggered once, each through the mouse as a user would. After each
// press, every window that opened is looked at and closed again (questions are cancelled),
// and the screen is shown again. A press fails on a crash, a new window that shows nothing, a
// placeholder text, an identifier of the code shown as a word, a destructive question that
// does not default to its cancel button, a Qt warning, or a file moved to the Trash although
// every question was cancelled.
//
// The checks are a list (kChecks) that later checks join; the faults known today are a list
// (kKnownFaults) of what the crawler does not press yet: each entry taken out makes it stricter.

#include "state/app_commands.h"
#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "support/raw_identifiers.h"
#include "ui/browse/photo_tile_actions.h"
#include "ui/browse/photo_tile_delegate.h"
#include "ui/browse/photo_tile_grid_view.h"
#include "ui/browse/thumbnail_requester.h" // before the delegate, which needs it whole
#include "ui/organizer/segmented_control.h"
#include "ui/review/segmented_picker.h"
#include "ui/shell/app_menu_bar.h"
#include "ui/shell/content_view.h"
#include "ui/shell/main_toolbar.h"
#include "ui/shell/main_window.h"
#include "ui/shell/sidebar_navigation.h"
#include "ui/shell/sidebar_view.h"
#include "ui/shell/toolbar_button.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace orvanta {
namespace {

using test::Journey;

// ---- What is looked at after every press ----

// What one check looks at: a window that is shown after a press (the main window, or one that
// opened), with where the crawler was.
struct Sight {
    Journey& journey;
    QWidget* window;
    bool isNewWindow;
};

struct Check {
    const char* name;
    // The faults found, in words; empty when the window passes.
    QStringList (*faults)(const Sight& sight);
};

// Texts that stand where a screen or view is missing.
const char* const kPlaceholderTexts[] = {
    "not available in this version", "is on its way", "TODO", "Lorem", "placeholder",
};

QStringList placeholderTexts(const Sight& sight)
{
    QStringList faults;
    for (const QString& text : Journey::visibleTexts(sight.window))
        for (const char* placeholder : kPlaceholderTexts)
            if (text.contains(QLatin1String(placeholder), Qt::CaseInsensitive))
                faults.append(QStringLiteral("shows the placeholder text \"%1\"").arg(text));
    return faults;
}

// A window that opened must show something: a visible child that is no window of its own
// (a dialog put inside a dialog is a window of its own, and shows nothing there).
QStringList emptyWindow(const Sight& sight)
{
    if (!sight.isNewWindow)
        return {};
    for (QWidget* child : sight.window->findChildren<QWidget*>())
        if (child->isVisible() && !child->isWindow() && child->width() > 1 && child->height() > 1)
            return {};
    return {QStringLiteral("opened the window \"%1\" (%2) with nothing in it")
                .arg(sight.window->windowTitle(),
                     QString::fromLatin1(sight.window->metaObject()->className()))};
}

// A question whose answer destroys or moves away what the user has (its button says so, or
// plays the destructive role) defaults to its cancel button, so that Return loses nothing.
QStringList destructiveDefault(const Sight& sight)
{
    auto* box = qobject_cast<QMessageBox*>(sight.window);
    if (!box || !sight.isNewWindow)
        return {};
    static const QRegularExpression kDestroys(
        QStringLiteral("\\b(Trash|Delete|Clear|Remove|Discard|Erase|Replace|Overwrite|Merge)\\b"));
    QAbstractButton* cancel = nullptr;
    QStringList destructive;
    for (QAbstractButton* button : box->buttons()) {
        const QMessageBox::ButtonRole role = box->buttonRole(button);
        if (role == QMessageBox::RejectRole)
            cancel = button;
        else if (role == QMessageBox::DestructiveRole || kDestroys.match(button->text()).hasMatch())
            destructive.append(button->text());
    }
    // Return and Esc both answer with the cancel button.
    if (destructive.isEmpty() ||
        (cancel && static_cast<QAbstractButton*>(box->defaultButton()) == cancel &&
         box->escapeButton() == cancel))
        return {};
    return {QStringLiteral("the question \"%1\" with \"%2\" defaults to \"%3\", not \"%4\"")
                .arg(box->text(), destructive.join(QStringLiteral("\", \"")),
                     box->defaultButton() ? box->defaultButton()->text() : QStringLiteral("none"),
                     cancel ? cancel->text() : QStringLiteral("a cancel button"))};
}

// A stored identifier ("duplicateFiles", "faceQuality") where a person reads a name.
QStringList rawIdentifiers(const Sight& sight)
{
    return test::rawIdentifierFaults(sight.window);
}

// One of a thing is said in the singular: "1 photo", never "1 photos".
QStringList pluralAfterOne(const Sight& sight)
{
    static const QRegularExpression kOneMany(
        QStringLiteral(
            "(?<![\\d.,])\\b1 ((Live|Blurry|Marked|Similar) )?(photos|screenshots|groups|files|"
            "videos|items|contacts|folders|copies|duplicates|shots|locations|places)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList faults;
    for (const QString& text : Journey::visibleTexts(sight.window))
        if (kOneMany.match(text).hasMatch())
            faults.append(QStringLiteral("says \"%1\"").arg(text));
    return faults;
}

// Add a check here; it runs on every window after every press.
const Check kChecks[] = {
    {"placeholder text", placeholderTexts},      {"empty window", emptyWindow},
    {"destructive default", destructiveDefault}, {"raw identifier", rawIdentifiers},
    {"plural after one", pluralAfterOne},
};

// ---- Faults known today: not pressed until fixed ----

struct KnownFault {
    std::optional<Screen> screen; // absent: on every screen
    const char* control;          // its text, accessible name, tooltip or object name
    const char* fault;
};

// Each entry keeps the crawler from pressing one control; remove it once the fault is mended.
// A menu item is named "Menu › Item", an item of a photo's menu "a tile, with the right
// button › Item".
const std::vector<KnownFault> kKnownFaults = {};

bool isKnownFault(Screen screen, const QStringList& labels)
{
    for (const KnownFault& known : kKnownFaults)
        if ((!known.screen || *known.screen == screen) &&
            labels.contains(QString::fromUtf8(known.control)))
            return true;
    return false;
}

// ---- Controls ----

// One place to press: a button, a segment of a picker or a tab of a tab bar, or a place in a
// view of photos (a tile, its preview button).
struct Control {
    enum class Press { click, doubleClick, rightClick };
    QPointer<QWidget> widget;
    QRect area;         // in the widget's coordinates
    QString label;      // what the user reads on it, or what it is
    QStringList labels; // every name it goes by
    QString key;        // stable over a rebuild of the screen
    Press press = Press::click;
    // Something the user then sees a window for (the viewer a preview button opens).
    bool opensWindow = false;
};

QString pathOf(const QWidget* widget, const QWidget* root)
{
    QStringList parts;
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget())
        parts.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                : w->objectName());
    return parts.join(u'/');
}

QStringList namesOf(const QWidget* widget)
{
    QStringList names;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        names.append(button->text().remove(u'&'));
    names << widget->accessibleName() << widget->toolTip() << widget->objectName();
    names.removeAll(QString());
    return names;
}

void addSegments(QList<Control>& controls, QWidget* widget, const QStringList& titles,
                 const std::function<QRect(int)>& rectOf, const QWidget* root)
{
    for (int i = 0; i < titles.size(); ++i) {
        Control control{widget, rectOf(i), titles.at(i), namesOf(widget) << titles.at(i), {}};
        control.key = pathOf(widget, root) + QStringLiteral("#") + titles.at(i);
        controls.append(control);
    }
}

// Views of photo tiles: the grids of the screens, the strips of the group cards, and every
// view whose items carry a preview button (the Live Photo rows).
bool showsTiles(const QAbstractItemView* view)
{
    return qobject_cast<const PhotoTileGridView*>(view) ||
           qobject_cast<const PhotoTileDelegate*>(view->itemDelegate()) ||
           PhotoTileActions::of(*view);
}

// What a user does to the first tile of a view: a click, its preview button (the pointer over
// the tile shows it), a double click and a right click (the photo menu).
void addTileProbes(QList<Control>& controls, QAbstractItemView* view, const QWidget* root,
                   int sameViewsBefore)
{
    QAbstractItemModel* model = view->model();
    if (!model || model->rowCount() == 0)
        return;
    const QRect tile = view->visualRect(model->index(0, 0));
    if (tile.isEmpty() || !view->viewport()->rect().intersects(tile))
        return;
    const QString base = pathOf(view, root) + u'@' + QString::number(sameViewsBefore) +
                         QStringLiteral("#first tile");
    const QRect preview =
        PhotoTileActions::previewButtonRect(*view, model->index(0, 0)).toAlignedRect();
    using Press = Control::Press;
    const struct {
        const char* what;
        QRect area;
        Press press;
    } probes[] = {{"a tile", tile, Press::click},
                  {"the preview button of a tile", preview, Press::click},
                  {"a tile, twice", tile, Press::doubleClick},
                  {"a tile, with the right button", tile, Press::rightClick}};
    for (const auto& probe : probes) {
        const QString what = QString::fromLatin1(probe.what);
        Control control{view->viewport(), probe.area,           what, {what}, base + u'/' + what,
                        probe.press,      probe.area == preview};
        controls.append(control);
    }
}

// The controls of `root` a user can press now, in the order of the widget tree; the segments
// and tabs, which show other controls, after the rest, so that what each shows is pressed
// before the next replaces it.
QList<Control> controlsOf(QWidget* root)
{
    QList<Control> controls;
    QList<Control> segments;
    if (!root)
        return controls;
    QHash<QString, int> seen;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled() || widget->width() < 2 ||
            widget->height() < 2)
            continue;
        // Scroll arrows of tab bars and the like belong to their container.
        if (qobject_cast<QTabBar*>(widget->parentWidget()))
            continue;
        if (auto* picker = qobject_cast<SegmentedPicker*>(widget)) {
            QStringList titles;
            for (const auto& segment : picker->segments())
                titles.append(segment.title.isEmpty() ? segment.symbol : segment.title);
            addSegments(
                segments, widget, titles, [picker](int i) { return picker->segmentRect(i); }, root);
        } else if (auto* segmented = qobject_cast<SegmentedControl*>(widget)) {
            addSegments(
                segments, widget, segmented->labels(),
                [segmented](int i) { return segmented->segmentRect(i); }, root);
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            QStringList titles;
            for (int i = 0; i < tabs->count(); ++i)
                titles.append(tabs->tabText(i));
            addSegments(
                segments, widget, titles, [tabs](int i) { return tabs->tabRect(i); }, root);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget);
                   view && showsTiles(view)) {
            addTileProbes(controls, view, root, seen[pathOf(view, root)]++);
        } else if (qobject_cast<QAbstractButton*>(widget)) {
            Control control{widget, widget->rect(), namesOf(widget).value(0), namesOf(widget), {}};
            const QString base = pathOf(widget, root) + QStringLiteral("#") + control.label;
            control.key = base + QStringLiteral("@") + QString::number(seen[base]++);
            controls.append(control);
        }
    }
    return controls + segments;
}

// Brings a control inside a scroll area into view; false when it cannot be reached.
bool reachable(const Control& control)
{
    const QPoint centre = control.area.center();
    if (Journey::whyNotClickable(control.widget, centre).isEmpty())
        return true;
    for (QWidget* w = control.widget->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(control.widget);
            QCoreApplication::processEvents();
        }
    return Journey::whyNotClickable(control.widget, centre).isEmpty();
}

// ---- The crawl ----

class Crawl {
public:
    Crawl(Journey& journey, Screen screen)
        : m_journey(journey)
        , m_screen(screen)
    {
    }

    // Shows the crawled screen again when a press left it.
    void show()
    {
        if (m_journey.screen() != m_screen)
            m_journey.state().setCurrentScreen(m_screen);
        m_journey.waitForScreen(m_screen);
    }

    // Presses every control of the screen and the toolbar's actions, each once, as long as new
    // ones appear.
    void pressControls()
    {
        show();
        look(QStringLiteral("(on arrival)"), &m_journey.window(), false);
        QSet<QString> pressed;
        for (int round = 0; round < kMaximumPresses; ++round) {
            show();
            QList<Control> controls = controlsOf(m_journey.screenWidget());
            MainToolbar* toolbar = m_journey.window().toolbar();
            if (QWidget* accessory = toolbar->accessory())
                controls += controlsOf(accessory);
            // The toolbar's actions on this screen; clearing the list comes last (clear()).
            for (ToolbarButton* button : toolbar->buttons())
                if (button->id() != QLatin1String("clear") && button->isEnabled())
                    controls.append({button, button->rect(), button->tooltipText(), namesOf(button),
                                     QStringLiteral("toolbar#") + button->id()});
            // ORVANTA_CRAWL_LIST=1 lists what the crawler finds on each round.
            if (qEnvironmentVariableIsSet("ORVANTA_CRAWL_LIST"))
                for (const Control& c : controls)
                    std::fprintf(stderr, "crawler:   %s%s\n", qPrintable(c.key),
                                 pressed.contains(c.key) ? " (pressed)" : "");
            const Control* next = nullptr;
            for (const Control& control : controls)
                if (!pressed.contains(control.key)) {
                    next = &control;
                    break;
                }
            if (!next)
                return;
            pressed.insert(next->key);
            if (isKnownFault(m_screen, next->labels))
                continue;
            if (!reachable(*next)) {
                std::fprintf(
                    stderr, "crawler: %s: \"%s\" cannot be reached: %s\n",
                    qPrintable(toRaw(m_screen)), qPrintable(next->label),
                    qPrintable(Journey::whyNotClickable(next->widget, next->area.center())));
                continue;
            }
            const Control control = *next;
            const int windowsBefore = int(Journey::visibleWindows().size());
            bool opened = false;
            press(control.label, [&] {
                pressControl(control);
                opened = opened || Journey::visibleWindows().size() > windowsBefore;
            });
            if (control.opensWindow && !opened)
                fault(control.label, QStringLiteral("opened no window"));
        }
        ADD_FAILURE() << toRaw(m_screen).toStdString() << ": more than " << kMaximumPresses
                      << " presses; the crawl stopped";
    }

    // Triggers every menu command through its menu, once.
    void pressMenus()
    {
        QMenuBar* bar = m_journey.window().menuBar();
        for (QAction* top : bar->actions()) {
            QMenu* menu = top->menu();
            if (!menu)
                continue;
            const QString menuTitle = top->text().remove(u'&');
            for (QAction* item : menu->actions()) {
                if (item->isSeparator() || item->menu())
                    continue;
                const QString itemText = item->text().remove(u'&');
                // Quitting ends the crawl.
                if (item == qobject_cast<AppMenuBar*>(bar)->quitAction())
                    continue;
                show();
                // The rules are read again as the menu opens.
                Q_EMIT menu->aboutToShow();
                if (!item->isEnabled() || !item->isVisible())
                    continue;
                const QString name = menuTitle + QStringLiteral(" › ") + itemText;
                if (isKnownFault(m_screen, {name}))
                    continue;
                press(name, [&] { m_journey.menu(menuTitle, itemText); });
            }
        }
    }

    // Clears the photo list with the toolbar's button, and looks at the screen without photos.
    void clear()
    {
        show();
        ToolbarButton* button = m_journey.window().toolbar()->button(QStringLiteral("clear"));
        if (!button || !button->isEnabled() || isKnownFault(m_screen, namesOf(button)))
            return;
        press(button->tooltipText(), [&] { m_journey.click(button); });
        show();
        look(QStringLiteral("(after clearing)"), &m_journey.window(), false);
    }

    QStringList faults() const { return m_faults; }

private:
    void pressControl(const Control& control)
    {
        const QPoint at = control.area.center();
        switch (control.press) {
        case Control::Press::click:
            m_journey.clickAt(control.widget, at);
            break;
        case Control::Press::doubleClick:
            m_journey.doubleClickAt(control.widget, at);
            break;
        case Control::Press::rightClick:
            m_journey.rightClickAt(control.widget, at);
            break;
        }
    }

    static constexpr int kMaximumPresses = 150;

    // Presses once; when that opens a menu (a right click's photo menu), each of its items is
    // then chosen once, pressing again to open it each time.
    void press(const QString& name, const std::function<void()>& act)
    {
        const QStringList items = pressOnce(name, act);
        for (const QString& item : items) {
            const QString itemName = name + QStringLiteral(" › ") + item;
            if (isKnownFault(m_screen, {itemName}))
                continue;
            show();
            pressOnce(itemName, [&] {
                act();
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                    for (QAction* action : menu->actions())
                        if (action->text().remove(u'&') == item) {
                            m_journey.clickAt(menu, menu->actionGeometry(action).center());
                            break;
                        }
            });
        }
    }

    // Returns the enabled items of a menu the press left open (and closes it).
    QStringList pressOnce(const QString& name, const std::function<void()>& act)
    {
        std::fprintf(stderr, "crawler: %s: pressing \"%s\"\n", qPrintable(toRaw(m_screen)),
                     qPrintable(name));
        const QList<QWidget*> before = Journey::visibleWindows();
        const QStringList trashedBefore = test::trashedNames();
        act();
        QStringList menuItems;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && action->isEnabled() && action->isVisible() &&
                    !action->menu())
                    menuItems.append(action->text().remove(u'&'));
            menu->close();
            m_journey.settle();
        }
        settleWork();
        // Windows that open in turn (a question after a panel) are each looked at and closed.
        for (int round = 0; round < 6; ++round) {
            QList<QWidget*> opened;
            for (QWidget* window : Journey::visibleWindows())
                if (!before.contains(window))
                    opened.append(window);
            look(name, &m_journey.window(), false);
            if (opened.isEmpty())
                break;
            for (QWidget* window : opened) {
                (void)QTest::qWaitForWindowExposed(window); // looked at whether it shows or not
                look(name, window, true);
                close(name, window);
            }
            settleWork();
        }
        if (test::trashedNames() != trashedBefore)
            fault(name, QStringLiteral("moved files to the Trash although every question was "
                                       "cancelled: ") +
                            test::trashedNames().join(QStringLiteral(", ")));
        const QStringList warnings = m_journey.warningLog().warnings();
        if (!warnings.isEmpty()) {
            fault(name,
                  QStringLiteral("printed Qt warnings: ") + warnings.join(QStringLiteral("; ")));
            m_journey.warningLog().clear();
        }
        return menuItems;
    }

    // Waits (a while, not for ever) until what a press started has ended: no import, restore,
    // comparison or trash, and no running job on the screen, which shows a Cancel button of
    // its own while it works.
    void settleWork()
    {
        m_journey.waitUntilIdle(30000);
        m_journey.waitFor(
            [&] {
                QWidget* screen = m_journey.screenWidget();
                if (!screen)
                    return true;
                for (QAbstractButton* button : screen->findChildren<QAbstractButton*>())
                    if (button->isVisible() && button->text().startsWith(QLatin1String("Cancel")))
                        return false;
                return true;
            },
            20000);
    }

    // Closes a window as the user would: its own Close, Done or Cancel button first, then the
    // way any window closes. A window that stays and shows nothing after its own button is a
    // fault (a panel inside a sheet that closed alone).
    void close(const QString& name, QWidget* window)
    {
        QPointer<QWidget> open(window);
        if (!qobject_cast<QMessageBox*>(window) && !qobject_cast<QFileDialog*>(window)) {
            for (const char* label : {"Close", "Done", "Cancel"}) {
                auto* button = m_journey.find<QAbstractButton>(QString::fromLatin1(label), window);
                if (!button || !Journey::whyNotClickable(button, button->rect().center()).isEmpty())
                    continue;
                m_journey.click(button);
                m_journey.settle();
                if (open && open->isVisible())
                    for (const QString& found : emptyWindow({m_journey, open, true}))
                        fault(name, QStringLiteral("\"%1\" of the window left it open: ")
                                            .arg(QString::fromLatin1(label)) +
                                        found);
                break;
            }
        }
        if (open && open->isVisible() && !m_journey.dismiss(open))
            fault(name,
                  QStringLiteral("the window \"%1\" could not be closed").arg(open->windowTitle()));
    }

    void look(const QString& name, QWidget* window, bool isNew)
    {
        const Sight sight{m_journey, window, isNew};
        for (const Check& check : kChecks)
            for (const QString& found : check.faults(sight))
                fault(name, QString::fromLatin1(check.name) + QStringLiteral(": ") + found);
    }

    void fault(const QString& name, const QString& what)
    {
        const QString line =
            QStringLiteral("{Screen::%1, \"%2\"}: %3").arg(toRaw(m_screen), name, what);
        if (!m_faults.contains(line))
            m_faults.append(line);
    }

    Journey& m_journey;
    Screen m_screen;
    QStringList m_faults;
};

// ---- The data every crawl starts from ----

void loadCollection(Journey& journey, const QString& folder)
{
    const test::PhotoCollection collection = test::writePhotoCollection(folder + "/Photos");
    ASSERT_TRUE(journey.importFolders({collection.root}));
    // A photo is selected, as after a look at the list, so that the commands on a selection
    // are there too.
    ASSERT_TRUE(journey.waitForScreen(Screen::browser));
    auto* grid = journey.findVisible<PhotoTileGridView>();
    ASSERT_TRUE(grid && grid->model()->rowCount() > 0);
    ASSERT_TRUE(journey.clickAt(grid->viewport(),
                                grid->visualRect(grid->model()->index(0, 0)).bottomLeft() +
                                    QPoint(12, -12)));
    ASSERT_FALSE(journey.state().selectedPhotoIDs().isEmpty());
    ASSERT_TRUE(journey.compare("Duplicate Files"));
    ASSERT_FALSE(journey.state().groups().isEmpty());
}

class Crawler : public ::testing::TestWithParam<Screen> {};

// Every screen but the welcome (a sheet of the first launch) and the vault (the dashboard
// again).
const Screen kCrawledScreens[] = {
    Screen::dashboard,        Screen::browser,         Screen::results,
    Screen::smartCleanup,     Screen::duplicates,      Screen::blurry,
    Screen::screenshots,      Screen::livePhotos,      Screen::videoCompression,
    Screen::photoCompression, Screen::locationCleanup, Screen::markedPhotos,
    Screen::memories,         Screen::contacts,        Screen::categoryReview,
    Screen::organize,         Screen::organizeHistory, Screen::settings,
};

TEST_P(Crawler, PressesEveryControlAndMenuCommandOnTheScreen)
{
    QTemporaryDir folder;
    test::writeContactBook(QString::fromLocal8Bit(qgetenv("ORVANTA_CONTACTS_DIR")));
    Journey::Options options;
    options.realPanels = true;
    Journey journey(options);
    loadCollection(journey, folder.path());
    if (HasFatalFailure())
        return;
    // The categories of Smart Cleanup are there once an analysis has run.
    if (GetParam() == Screen::categoryReview) {
        ASSERT_TRUE(journey.openScreen(Screen::smartCleanup));
        ASSERT_TRUE(journey.click("Start Analysis"));
        ASSERT_TRUE(journey.waitForShown("Review Category by Category"));
    }
    Crawl crawl(journey, GetParam());
    crawl.show();
    crawl.pressControls();
    crawl.pressMenus();
    crawl.clear();
    const QStringList faults = crawl.faults();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults (add fixed ones to nothing; "
                                  << "known ones are listed in kKnownFaults):\n"
                                  << faults.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, Crawler, ::testing::ValuesIn(kCrawledScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return toRaw(info.param).toStdString();
                         });

// Screens no sidebar row or menu command leads to today; remove one once it can be reached.
const QList<Screen> kUnreachable = {};

// Every crawled screen can be reached: by a row of the sidebar (with photos listed and
// compared) or by a menu command. The categories of Smart Cleanup come with an analysis.
TEST(Reachability, EveryScreenCanBeReachedFromTheSidebarOrAMenu)
{
    QTemporaryDir folder;
    Journey journey;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    ASSERT_TRUE(journey.compare("Duplicate Files"));
    QSet<Screen> reached;
    for (const SidebarItem& item : journey.window().contentView()->sidebar()->shownItems())
        if (item.row)
            reached.insert(item.row->screen);
    for (QAction* top : journey.window().menuBar()->actions())
        for (QAction* action : top->menu() ? top->menu()->actions() : QList<QAction*>{}) {
            const QString name = action->objectName();
            // Commands that change the list or ask for files are no road to a screen.
            if (!action->isEnabled() || action->menu() || name.startsWith("add") ||
                name.startsWith("clear") || name.startsWith("restore") || name == "quit")
                continue;
            journey.state().setCurrentScreen(Screen::dashboard);
            action->trigger();
            journey.waitUntilIdle();
            reached.insert(journey.screen());
            for (QWidget* window : journey.openWindows())
                journey.dismiss(window);
        }
    for (const Screen screen : kCrawledScreens) {
        const bool unreachable = kUnreachable.contains(screen);
        if (screen == Screen::categoryReview)
            continue;
        EXPECT_EQ(reached.contains(screen), !unreachable) << toRaw(screen).toStdString();
    }
    // And the crawler visits every screen a user can reach.
    for (const Screen screen : reached)
        EXPECT_TRUE(std::ranges::find(kCrawledScreens, screen) != std::end(kCrawledScreens))
            << toRaw(screen).toStdString() << " is reached but not crawled";
}

} // namespace
} // namespace orvanta
