// The crawler: with a collection imported and compared, every screen is visited and every
// visible, enabled control on it is worked once through the mouse and keys as a user would:
// buttons, segments of pickers, tabs, each choice of a drop-down list, each end of a slider and
// of a spin box, text fields (emptied, a long text, a path to nothing), and the tiles and rows
// of its views (the first, one in the middle and the last: a click, a double click, the right
// button with each item of its menu, and each button a row paints); of repeated controls the
// first, one in the middle and the last. Every menu command is triggered once. After each
// press, every window that opened is looked at and closed again (questions are cancelled);
// the controls of each dialog that opened are pressed in turn, those behind each of its tabs
// too (the dialog opened again for each), and at the end each question met is asked again and
// answered the other way. A control that a later press hid (the list replacing the grid) is
// shown again by the press it was last seen after, and pressed then. A press
// fails on a crash, a new window that shows nothing, a placeholder text, an identifier of the
// code shown as a word, "1 photos", a destructive question that does not default to its
// cancel button, a Qt warning, or a file moved to the Trash although every question was
// cancelled. The texts looked at include those views paint from their models.
//
// The checks are a list (kChecks) that later checks join. Nothing is left unpressed: a fault the
// crawler finds is mended, never passed over.

#include "compression/video_row_values.h"
#include "state/app_commands.h"
#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "support/raw_identifiers.h"
#include "ui/browse/photo_list_row_delegate.h"
#include "ui/browse/photo_tile_actions.h"
#include "ui/browse/photo_tile_delegate.h"
#include "ui/browse/photo_tile_grid_view.h"
#include "ui/browse/thumbnail_requester.h" // before the delegate, which needs it whole
#include "ui/compression/video_row_delegate.h"
#include "ui/contacts/contact_group_delegate.h"
#include "ui/organizer/history_row_delegate.h"
#include "ui/organizer/segmented_control.h"
#include "ui/review/segmented_picker.h"
#include "ui/settings/auto_mark_rule_delegate.h"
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
#include <QComboBox>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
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
    for (const QString& text : test::readableTexts(sight.window))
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
    for (const QString& text : test::readableTexts(sight.window))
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

// ---- Controls ----

// One place to work: a button, a segment of a picker or a tab of a tab bar, a choice of a list,
// an end of a slider or a spin box, a text typed into a field, or a part of a row or tile of a
// view (a tile, its preview button, a button the row paints).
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
    // Brings the part into view (a row a list scrolls to) and says where it is now; the fixed
    // area when empty.
    std::function<QRect()> locate = {};
    // What the user does when it is more than a press at the area's centre (a choice in a
    // list, a slider dragged to an end, a field typed into); a fault in words, or empty.
    std::function<QString(Journey&, const Control&)> work = {};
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

// Of repeated items, the first, one in the middle and the last.
QList<int> samplesOf(int count)
{
    QList<int> samples;
    for (const int at : {0, count / 2, count - 1})
        if (at >= 0 && !samples.contains(at))
            samples.append(at);
    return samples;
}

QString ordinal(int at, int count)
{
    return at == 0 ? QStringLiteral("first")
                   : (at == count - 1 ? QStringLiteral("last") : QStringLiteral("middle"));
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

// Each choice of a drop-down list, chosen by opening the list and clicking it.
void addChoices(QList<Control>& controls, QComboBox* combo, const QWidget* root)
{
    const QString name = namesOf(combo).value(0, QStringLiteral("a list"));
    for (int row = 0; row < combo->count(); ++row) {
        const QString item = combo->itemText(row);
        Control control{combo, combo->rect(), name + QStringLiteral(" › ") + item,
                        namesOf(combo) << item, pathOf(combo, root) + QStringLiteral("#") + item};
        control.work = [row](Journey& journey, const Control& c) -> QString {
            auto* box = qobject_cast<QComboBox*>(c.widget.data());
            if (!box || row >= box->count())
                return {};
            journey.clickAt(box, box->rect().center());
            QAbstractItemView* list = box->view();
            if (!journey.waitFor([list] { return list->isVisible(); }, 5000))
                return QStringLiteral("its list did not open");
            const QModelIndex index =
                box->model()->index(row, box->modelColumn(), box->rootModelIndex());
            list->scrollTo(index);
            journey.clickAt(list->viewport(), list->visualRect(index).center());
            return {};
        };
        controls.append(control);
    }
}

// QSlider keeps its option builder to itself and its subclasses.
struct SliderOption : QSlider {
    static QStyleOptionSlider of(const QSlider* slider)
    {
        QStyleOptionSlider option;
        (slider->*(&SliderOption::initStyleOption))(&option);
        return option;
    }
};

// A slider's handle dragged to each end.
void addSliderEnds(QList<Control>& controls, QSlider* slider, const QWidget* root)
{
    const QString name = namesOf(slider).value(0, QStringLiteral("a slider"));
    for (const bool toMaximum : {false, true}) {
        const QString end =
            toMaximum ? QStringLiteral("its highest") : QStringLiteral("its lowest");
        Control control{slider, slider->rect(), name + QStringLiteral(" at ") + end,
                        namesOf(slider), pathOf(slider, root) + QStringLiteral("#") + end};
        control.work = [toMaximum](Journey& journey, const Control& c) -> QString {
            auto* s = qobject_cast<QSlider*>(c.widget.data());
            if (!s)
                return {};
            const QStyleOptionSlider option = SliderOption::of(s);
            const QPoint from =
                s->style()
                    ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, s)
                    .center();
            // The far end of the groove, as the value grows on screen.
            const bool horizontal = s->orientation() == Qt::Horizontal;
            const bool growsBack = horizontal ? s->invertedAppearance() != s->isRightToLeft()
                                              : !s->invertedAppearance();
            const bool atStart = toMaximum == growsBack;
            const QPoint to = horizontal ? QPoint(atStart ? 0 : s->width() - 1, from.y())
                                         : QPoint(from.x(), atStart ? 0 : s->height() - 1);
            if (!Journey::whyNotClickable(s, from).isEmpty())
                return QStringLiteral("its handle cannot be reached");
            QWindow* window = s->window()->windowHandle();
            const QWidget* top = s->window();
            QTest::mouseMove(window, s->mapTo(top, from));
            QTest::mousePress(window, Qt::LeftButton, {}, s->mapTo(top, from));
            QTest::mouseMove(window, s->mapTo(top, (from + to) / 2));
            QTest::mouseMove(window, s->mapTo(top, to));
            QTest::mouseRelease(window, Qt::LeftButton, {}, s->mapTo(top, to));
            journey.settle();
            // Where a drag does not reach the end, the keys do (the slider has the focus now).
            const int wanted = toMaximum ? s->maximum() : s->minimum();
            if (s->value() != wanted && s->hasFocus())
                journey.key(toMaximum ? Qt::Key_End : Qt::Key_Home);
            if (s->value() != wanted)
                std::fprintf(stderr, "crawler: the slider \"%s\" stays at %d, not %d\n",
                             qPrintable(c.label), s->value(), wanted);
            return {};
        };
        controls.append(control);
    }
}

// Selects what a field holds and types over it (nothing: the field is emptied), then leaves it
// with Tab, which takes the value as a user moving on does.
QString typeInto(Journey& journey, QWidget* field, const QString& text)
{
    journey.clickAt(field, field->rect().center());
    if (!field->hasFocus() && !(field->focusProxy() && field->focusProxy()->hasFocus()))
        return QStringLiteral("a click does not give it the keyboard focus");
    journey.key(Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        journey.key(Qt::Key_Backspace);
    else
        journey.type(text);
    journey.key(Qt::Key_Tab);
    return {};
}

// A spin box given its lowest and its highest value by typing them.
void addSpinEnds(QList<Control>& controls, QAbstractSpinBox* spin, const QWidget* root)
{
    const QString name = namesOf(spin).value(0, QStringLiteral("a number field"));
    for (const bool toMaximum : {false, true}) {
        QString value;
        if (auto* whole = qobject_cast<QSpinBox*>(spin))
            value = spin->locale().toString(toMaximum ? whole->maximum() : whole->minimum());
        else if (auto* real = qobject_cast<QDoubleSpinBox*>(spin))
            value = spin->locale().toString(toMaximum ? real->maximum() : real->minimum(), 'f',
                                            real->decimals());
        else
            continue;
        Control control{spin, spin->rect(), name + QStringLiteral(" set to ") + value,
                        namesOf(spin), pathOf(spin, root) + (toMaximum ? "#highest" : "#lowest")};
        control.work = [value](Journey& journey, const Control& c) -> QString {
            return c.widget ? typeInto(journey, c.widget, value) : QString();
        };
        controls.append(control);
    }
}

// A text field emptied, given a long text, and given a path to nothing.
void addTextEntries(QList<Control>& controls, QLineEdit* field, const QWidget* root)
{
    const QString name =
        namesOf(field).value(0, field->placeholderText().isEmpty() ? QStringLiteral("a text field")
                                                                   : field->placeholderText());
    const struct {
        const char* what;
        QString text;
    } entries[] = {
        {"emptied", QString()},
        {"given a long text",
         QStringLiteral("A long name for a holiday in the mountains ").repeated(8)},
        {"given a path to nothing",
         QStringLiteral("/nonexistent/orvanta-crawler/Holiday 2019/IMG_0001.JPG")},
    };
    for (const auto& entry : entries) {
        const QString what = QString::fromLatin1(entry.what);
        Control control{field, field->rect(), name + u' ' + what,
                        namesOf(field) << field->placeholderText(),
                        pathOf(field, root) + QStringLiteral("#") + what};
        control.work = [text = entry.text](Journey& journey, const Control& c) -> QString {
            return c.widget ? typeInto(journey, c.widget, text) : QString();
        };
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

// Where `row` of `view` is once scrolled into view; empty when the row is gone.
QRect rowInView(QAbstractItemView* view, int row)
{
    if (!view || !view->model() || row >= view->model()->rowCount(view->rootIndex()))
        return {};
    const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
    view->scrollTo(index);
    QCoreApplication::processEvents();
    QRect rect = view->visualRect(index);
    // A table's row reaches across its columns.
    if (view->model()->columnCount(view->rootIndex()) > 1)
        rect = rect.united(view->visualRect(view->model()->index(
            row, view->model()->columnCount(view->rootIndex()) - 1, view->rootIndex())));
    return rect.intersected(view->viewport()->rect());
}

// What a user does to a tile of a view: a click, its preview button (the pointer over the
// tile shows it), a double click and a right click (the photo menu); to the first, one in the
// middle and the last tile.
void addTileProbes(QList<Control>& controls, QAbstractItemView* view, const QString& base)
{
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    const int count = model->rowCount(view->rootIndex());
    using Press = Control::Press;
    const struct {
        const char* what;
        bool preview;
        Press press;
    } probes[] = {{"a tile", false, Press::click},
                  {"the preview button of a tile", true, Press::click},
                  {"a tile, twice", false, Press::doubleClick},
                  {"a tile, with the right button", false, Press::rightClick}};
    for (const int row : samplesOf(count)) {
        const QString which = ordinal(row, count);
        for (const auto& probe : probes) {
            const QString what = QString::fromLatin1(probe.what);
            Control control{view->viewport(),
                            {},
                            what + QStringLiteral(" (the ") + which + QStringLiteral(")"),
                            {what},
                            base + u'#' + which + u'/' + what,
                            probe.press,
                            probe.preview};
            QPointer<QAbstractItemView> guard(view);
            control.locate = [guard, row, preview = probe.preview] {
                const QRect tile = rowInView(guard, row);
                if (tile.isEmpty() || !preview)
                    return tile;
                return PhotoTileActions::previewButtonRect(
                           *guard, guard->model()->index(row, 0, guard->rootIndex()))
                    .toAlignedRect();
            };
            controls.append(control);
        }
    }
}

// The buttons a delegate paints on a cell, where the cell lies in `row`.
QList<std::pair<QString, QRect>> paintedButtons(QAbstractItemView* view, const QModelIndex& index,
                                                const QRect& row)
{
    QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
    if (qobject_cast<VideoRowDelegate*>(delegate)) {
        VideoRowValues compress;
        compress.action = VideoRowAction::compress;
        VideoRowValues done;
        done.action = VideoRowAction::resultActions;
        const VideoRowGeometry g = VideoRowGeometry::of(row, compress);
        return {{QStringLiteral("its check box"), g.checkbox},
                {QStringLiteral("its ▶"), g.thumbnail},
                {QStringLiteral("its Compress button"), g.actionControl},
                {QStringLiteral("its menu"), VideoRowGeometry::of(row, done).actionControl}};
    }
    if (qobject_cast<HistoryRowDelegate*>(delegate))
        return {{QStringLiteral("its Undo"), HistoryRowDelegate::undoRect(row)},
                {QStringLiteral("its trash button"), HistoryRowDelegate::removeRect(row)}};
    if (auto* contacts = qobject_cast<ContactGroupDelegate*>(delegate))
        return {{QStringLiteral("its Merge"),
                 contacts->buttonRect(row, ContactGroupDelegate::Button::merge)},
                {QStringLiteral("its Delete Duplicates"),
                 contacts->buttonRect(row, ContactGroupDelegate::Button::deleteDuplicates)}};
    if (qobject_cast<AutoMarkRuleDelegate*>(delegate))
        return {{QStringLiteral("its switch"), AutoMarkRuleDelegate::switchRect(row)},
                {QStringLiteral("its direction"), AutoMarkRuleDelegate::pickerRect(row)}};
    if (qobject_cast<PhotoListRowDelegate*>(delegate))
        return {{QStringLiteral("its thumbnail"),
                 PhotoListRowDelegate::thumbnailRect(view->visualRect(index)).toAlignedRect()}};
    return {};
}

// The buttons the delegates paint on a row of `view`, over its columns.
QList<std::pair<QString, QRect>> paintedButtons(QAbstractItemView* view, int row)
{
    QList<std::pair<QString, QRect>> buttons;
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model || row >= model->rowCount(view->rootIndex()))
        return buttons;
    for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
        const QModelIndex index = model->index(row, column, view->rootIndex());
        buttons += paintedButtons(view, index, view->visualRect(index));
    }
    return buttons;
}

// What a user does to a row of a list or table that is not a photo tile (a place chip, a Live
// Photo row, a video row, a contact card, a history row): a click, a double click and a right
// click on the row, and a click on each button its delegate paints; to the first, one in the
// middle and the last row.
void addRowProbes(QList<Control>& controls, QAbstractItemView* view, const QString& base)
{
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    const int count = model->rowCount(view->rootIndex());
    using Press = Control::Press;
    for (const int row : samplesOf(count)) {
        const QString which = ordinal(row, count);
        QPointer<QAbstractItemView> guard(view);
        const auto addProbe = [&](const QString& what, Press press, std::function<QRect()> locate) {
            Control control{view->viewport(),
                            {},
                            what + QStringLiteral(" (the ") + which + QStringLiteral(" row)"),
                            {what},
                            base + u'#' + which + u'/' + what,
                            press};
            control.locate = std::move(locate);
            controls.append(control);
        };
        const auto wholeRow = [guard, row] { return rowInView(guard, row); };
        addProbe(QStringLiteral("a row"), Press::click, wholeRow);
        addProbe(QStringLiteral("a row, twice"), Press::doubleClick, wholeRow);
        addProbe(QStringLiteral("a row, with the right button"), Press::rightClick, wholeRow);
        for (const auto& button : paintedButtons(view, row)) {
            const QString what = button.first;
            addProbe(QStringLiteral("a row's ") + what.mid(4), Press::click, [guard, row, what] {
                if (rowInView(guard, row).isEmpty())
                    return QRect();
                for (const auto& [name, part] : paintedButtons(guard, row))
                    if (name == what)
                        return part.intersected(guard->viewport()->rect());
                return QRect();
            });
        }
    }
}

// The controls of `root` a user can work now, in the order of the widget tree; the segments
// and tabs, which show other controls, after the rest, so that what each shows is pressed
// before the next replaces it. Of repeated controls (the same place in each of several cards)
// only the first, one in the middle and the last.
QList<Control> controlsOf(QWidget* root)
{
    QList<Control> controls;
    QList<Control> segments;
    if (!root)
        return controls;
    QList<QWidget*> widgets;
    QHash<QString, int> repeats;
    // A control put alone somewhere (the filter field in the toolbar) is its own root.
    QList<QWidget*> candidates = root->findChildren<QWidget*>();
    if (!root->isWindow())
        candidates.prepend(root);
    for (QWidget* widget : std::as_const(candidates)) {
        if (!widget->isVisible() || !widget->isEnabled() || widget->width() < 2 ||
            widget->height() < 2)
            continue;
        // Scroll arrows of tab bars and the like belong to their container, a spin box's field
        // to its box, a list's field to its list.
        QWidget* parent = widget->parentWidget();
        if (qobject_cast<QTabBar*>(parent) || qobject_cast<QAbstractSpinBox*>(parent) ||
            qobject_cast<QComboBox*>(parent))
            continue;
        widgets.append(widget);
        ++repeats[pathOf(widget, root) + u'#' + namesOf(widget).value(0)];
    }
    QHash<QString, int> seen;
    for (QWidget* widget : std::as_const(widgets)) {
        const QString path = pathOf(widget, root);
        const QString repeated = path + u'#' + namesOf(widget).value(0);
        const int at = seen[repeated]++;
        if (!samplesOf(repeats.value(repeated)).contains(at))
            continue;
        const QString base = path + u'@' + QString::number(at);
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
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            if (showsTiles(view))
                addTileProbes(controls, view, base);
            else
                addRowProbes(controls, view, base);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            addChoices(controls, combo, root);
        } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
            addSliderEnds(controls, slider, root);
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
            addSpinEnds(controls, spin, root);
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            if (!field->isReadOnly())
                addTextEntries(controls, field, root);
        } else if (qobject_cast<QAbstractButton*>(widget)) {
            Control control{widget, widget->rect(), namesOf(widget).value(0), namesOf(widget), {}};
            control.key = base + QStringLiteral("#") + control.label;
            controls.append(control);
        }
    }
    return controls + segments;
}

// Brings a control into view (a row scrolled to, a widget inside a scroll area) and says where
// to press it now; empty when it cannot be reached.
std::optional<Control> reachable(const Control& control)
{
    if (!control.widget)
        return std::nullopt;
    Control placed = control;
    const auto place = [&] {
        if (control.locate)
            placed.area = control.locate();
        return !placed.area.isEmpty() &&
               Journey::whyNotClickable(placed.widget, placed.area.center()).isEmpty();
    };
    if (place())
        return placed;
    for (QWidget* w = control.widget->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(control.widget);
            QCoreApplication::processEvents();
        }
    if (place())
        return placed;
    return std::nullopt;
}

// ---- The crawl ----

// A window a press opened, as the crawler finds it again when the press is repeated.
QString identityOf(const QWidget* window)
{
    return QString::fromLatin1(window->metaObject()->className()) + u'|' + window->windowTitle();
}

// The newest open window of this identity, or null.
QWidget* openWindowOf(const QString& identity)
{
    const QList<QWidget*> windows = Journey::visibleWindows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (identityOf(*it) == identity)
            return *it;
    return nullptr;
}

// Clicks `buttonText` in the open question; false when no such question is open.
bool answerOpenQuestion(Journey& journey, const QString& buttonText)
{
    for (QWidget* window : Journey::visibleWindows())
        if (auto* box = qobject_cast<QMessageBox*>(window))
            for (QAbstractButton* button : box->buttons())
                if (button->text().remove(u'&') == buttonText)
                    return journey.clickAt(button, button->rect().center());
    return false;
}

class Crawl {
public:
    // `userFiles`: the names of the files the user had before the crawl began.
    Crawl(Journey& journey, Screen screen, QSet<QString> userFiles)
        : m_journey(journey)
        , m_screen(screen)
        , m_userFiles(std::move(userFiles))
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
        // A control not pressed yet, and the press after which it was last seen: a later press
        // may hide it (the list view replacing the grid), and that press shows it again.
        QMap<QString, QString> shownAfter;
        QSet<QString> pressedAgain;
        QString lastPressed;
        for (int round = 0; round < kMaximumPresses; ++round) {
            show();
            const QList<Control> controls = screenControls();
            if (!lastPressed.isEmpty())
                for (const Control& c : controls)
                    if (!pressed.contains(c.key))
                        shownAfter.insert(c.key, lastPressed);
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
            if (!next) {
                QString back;
                for (auto it = shownAfter.cbegin(); it != shownAfter.cend() && back.isEmpty(); ++it)
                    if (!pressed.contains(it.key()) && !pressedAgain.contains(it.value()))
                        back = it.value();
                if (back.isEmpty())
                    return;
                pressedAgain.insert(back);
                for (const Control& control : controls)
                    if (control.key == back)
                        press(
                            control.label + QStringLiteral(" (again)"),
                            [this, back] {
                                show();
                                pressByKey(screenControls(), back);
                            },
                            {}, false);
                lastPressed = back;
                continue;
            }
            pressed.insert(next->key);
            lastPressed = next->key;
            const QString key = next->key;
            const QString label = next->label;
            const bool opensWindow = next->opensWindow;
            if (!reachable(*next)) {
                std::fprintf(stderr, "crawler: %s: \"%s\" cannot be reached\n",
                             qPrintable(toRaw(m_screen)), qPrintable(label));
                continue;
            }
            const Opened opened = press(label,
                                        [this, key] {
                                            show();
                                            pressByKey(screenControls(), key);
                                        },
                                        {});
            if (opensWindow && !opened.anyWindow)
                fault(label, QStringLiteral("opened no window"));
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
                press(name,
                      [this, menu, item, menuTitle, itemText] {
                          show();
                          // Done again after other answers, the command may be off by now.
                          Q_EMIT menu->aboutToShow();
                          if (item->isEnabled() && item->isVisible())
                              m_journey.menu(menuTitle, itemText);
                      },
                      {});
            }
        }
    }

    // Asks each question met again and answers it the other way: every button that is not its
    // cancel. What that does is done (files go to the Trash), so this comes after the rest.
    void answerQuestions()
    {
        for (qsizetype i = 0; i < m_answers.size(); ++i) {
            const Answer answer = m_answers.at(i);
            const QString name = answer.name + QStringLiteral(" › \"") + answer.button + u'"';
            pressOnce(
                name,
                [this, answer] {
                    answer.road();
                    // The question names what it counts, which the answers before changed.
                    if (!m_journey.waitFor([&] { return m_journey.waitForQuestion(0); }, 5000) ||
                        !answerOpenQuestion(m_journey, answer.button)) {
                        QStringList open;
                        for (QWidget* window : m_journey.openWindows())
                            open.append(identityOf(window));
                        std::fprintf(stderr,
                                     "crawler: %s: the question was not asked again (open: %s)\n",
                                     qPrintable(answer.name), qPrintable(open.join(u',')));
                    }
                },
                true);
        }
    }

    // Clears the photo list with the toolbar's button, and looks at the screen without photos.
    void clear()
    {
        show();
        ToolbarButton* button = m_journey.window().toolbar()->button(QStringLiteral("clear"));
        if (!button || !button->isEnabled())
            return;
        press(
            button->tooltipText(), [&] { m_journey.click(button); }, {}, false);
        show();
        look(QStringLiteral("(after clearing)"), &m_journey.window(), false);
    }

    QStringList faults() const { return m_faults; }

private:
    using Road = std::function<void()>;

    // The screen's controls and the toolbar's actions on this screen; clearing the list comes
    // last (clear()).
    QList<Control> screenControls() const
    {
        QList<Control> controls = controlsOf(m_journey.screenWidget());
        MainToolbar* toolbar = m_journey.window().toolbar();
        if (QWidget* accessory = toolbar->accessory())
            controls += controlsOf(accessory);
        for (ToolbarButton* button : toolbar->buttons())
            if (button->id() != QLatin1String("clear") && button->isEnabled())
                controls.append({button, button->rect(), button->tooltipText(), namesOf(button),
                                 QStringLiteral("toolbar#") + button->id()});
        return controls;
    }

    // Finds the control of this key among `controls` and works it; false when it is gone.
    bool pressByKey(const QList<Control>& controls, const QString& key)
    {
        for (const Control& control : controls)
            if (control.key == key) {
                const std::optional<Control> placed = reachable(control);
                if (!placed)
                    return false;
                const QString why = work(*placed);
                if (!why.isEmpty())
                    fault(control.label, why);
                return true;
            }
        return false;
    }

    QString work(const Control& control)
    {
        if (control.work)
            return control.work(m_journey, control);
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
        return {};
    }

    static constexpr int kMaximumPresses = 400;
    // Dialogs are followed this deep: a dialog, and a dialog that one opens.
    static constexpr int kDialogDepth = 2;

    // What a press opened for the crawler to go into: the items of a menu it left open, the
    // dialogs it opened with their controls, and the questions it asked.
    struct Opened {
        QStringList menuItems;
        struct Dialog {
            QString identity;
            // The keys that reach each control (a tab of the dialog first, for what lies behind
            // it), and its label.
            QList<std::pair<QStringList, QString>> controls;
        };
        QList<Dialog> dialogs;
        struct Question {
            QString identity;
            QStringList buttons; // every answer but its cancel
        };
        QList<Question> questions;
        bool anyWindow = false;
    };

    struct Answer {
        QString name;
        Road road;
        QString question;
        QString button;
    };

    // Presses once by `road`; then chooses each item of a menu that opened, goes into each
    // dialog that opened (each of its controls pressed, the dialog opened again for each), and
    // keeps each question for answering the other way (answerQuestions).
    Opened press(const QString& name, const Road& road, const QStringList& onRoad,
                 bool follow = true)
    {
        const Opened opened = pressOnce(name, road, false);
        if (!follow)
            return opened;
        for (const QString& item : opened.menuItems) {
            const QString itemName = name + QStringLiteral(" › ") + item;
            press(
                itemName,
                [this, road, item] {
                    road();
                    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                        for (QAction* action : menu->actions())
                            if (action->text().remove(u'&') == item) {
                                m_journey.clickAt(menu, menu->actionGeometry(action).center());
                                break;
                            }
                },
                onRoad);
        }
        for (const Opened::Question& question : opened.questions)
            for (const QString& button : question.buttons) {
                const QString seen = question.identity + u'#' + button;
                if (m_answered.contains(seen))
                    continue;
                m_answered.insert(seen);
                m_answers.append({name, road, question.identity, button});
            }
        if (onRoad.size() >= kDialogDepth)
            return opened;
        for (const Opened::Dialog& dialog : opened.dialogs) {
            // A dialog is gone through once, whichever control opens it.
            if (onRoad.contains(dialog.identity) || m_followed.contains(dialog.identity))
                continue;
            m_followed.insert(dialog.identity);
            for (const auto& [keys, label] : dialog.controls) {
                press(
                    name + QStringLiteral(" › ") + label,
                    [this, road, identity = dialog.identity, keys, label] {
                        road();
                        QWidget* window = nullptr;
                        m_journey.waitFor(
                            [&] { return (window = openWindowOf(identity)) != nullptr; }, 5000);
                        for (const QString& key : keys)
                            if (!window || !pressByKey(controlsOf(window), key)) {
                                std::fprintf(stderr, "crawler: \"%s\" cannot be reached again\n",
                                             qPrintable(label));
                                break;
                            }
                    },
                    onRoad + QStringList{dialog.identity});
            }
        }
        return opened;
    }

    // Presses once, looks at every window that opened and closes it (questions are cancelled);
    // says what opened. `answering`: a question is answered on the road, so files may move.
    Opened pressOnce(const QString& name, const Road& road, bool answering)
    {
        std::fprintf(stderr, "crawler: %s: pressing \"%s\"\n", qPrintable(toRaw(m_screen)),
                     qPrintable(name));
        const QList<QWidget*> before = Journey::visibleWindows();
        const QStringList trashedBefore = test::trashedNames();
        road();
        Opened opened;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && action->isEnabled() && action->isVisible() &&
                    !action->menu())
                    opened.menuItems.append(action->text().remove(u'&'));
            menu->close();
            m_journey.settle();
        }
        settleWork();
        // Windows that open in turn (a question after a panel) are each looked at and closed,
        // the newest first.
        for (int round = 0; round < 6; ++round) {
            QList<QWidget*> windows;
            for (QWidget* window : Journey::visibleWindows())
                if (!before.contains(window))
                    windows.prepend(window);
            look(name, &m_journey.window(), false);
            if (windows.isEmpty())
                break;
            for (QWidget* window : windows) {
                if (!window->isVisible())
                    continue;
                (void)QTest::qWaitForWindowExposed(window); // looked at whether it shows or not
                look(name, window, true);
                if (round == 0) {
                    opened.anyWindow = true;
                    noteOpened(opened, window);
                }
                close(name, window);
            }
            settleWork();
        }
        // Only what the user had counts: a copy the application wrote during the crawl (a
        // compressed copy replaced by the next) is its own.
        QStringList trashed;
        for (const QString& trashedName : test::trashedNames())
            if (!trashedBefore.contains(trashedName) && m_userFiles.contains(trashedName))
                trashed.append(trashedName);
        if (!answering && !trashed.isEmpty())
            fault(name, QStringLiteral("moved files to the Trash although every question was "
                                       "cancelled: ") +
                            trashed.join(QStringLiteral(", ")));
        const QStringList warnings = m_journey.warningLog().warnings();
        if (!warnings.isEmpty()) {
            fault(name,
                  QStringLiteral("printed Qt warnings: ") + warnings.join(QStringLiteral("; ")));
            m_journey.warningLog().clear();
        }
        return opened;
    }

    // Notes a window that a press opened: a question's other answers, a dialog's controls, those
    // behind each of its tabs too. The panels of the system (folder and save panels) are only
    // closed.
    void noteOpened(Opened& opened, QWidget* window)
    {
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            Opened::Question question{identityOf(box), {}};
            for (QAbstractButton* button : box->buttons())
                if (button != box->escapeButton() &&
                    box->buttonRole(button) != QMessageBox::RejectRole)
                    question.buttons.append(button->text().remove(u'&'));
            opened.questions.append(question);
            return;
        }
        if (qobject_cast<QFileDialog*>(window) || qobject_cast<QMenu*>(window))
            return;
        Opened::Dialog dialog{identityOf(window), {}};
        QSet<QString> listed;
        const QList<Control> shown = controlsOf(window);
        for (const Control& control : shown) {
            dialog.controls.append({{control.key}, control.label});
            listed.insert(control.key);
        }
        for (const Control& tab : shown) {
            if (!qobject_cast<QTabBar*>(tab.widget.data()) || !window->isVisible())
                continue;
            const std::optional<Control> placed = reachable(tab);
            if (!placed)
                continue;
            m_journey.clickAt(placed->widget, placed->area.center());
            for (const Control& control : controlsOf(window))
                if (!listed.contains(control.key)) {
                    listed.insert(control.key);
                    dialog.controls.append({{tab.key, control.key},
                                            tab.label + QStringLiteral(" › ") + control.label});
                }
        }
        opened.dialogs.append(dialog);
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
    QSet<QString> m_userFiles;
    QStringList m_faults;
    QList<Answer> m_answers;
    QSet<QString> m_answered;
    QSet<QString> m_followed;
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
    QSet<QString> userFiles;
    for (const QString& root :
         {folder.path(), QString::fromLocal8Bit(qgetenv("ORVANTA_CONTACTS_DIR"))}) {
        QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            userFiles.insert(QFileInfo(files.next()).fileName());
    }
    Crawl crawl(journey, GetParam(), userFiles);
    crawl.show();
    crawl.pressControls();
    crawl.pressMenus();
    crawl.answerQuestions();
    crawl.clear();
    const QStringList faults = crawl.faults();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n"
                                  << faults.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, Crawler, ::testing::ValuesIn(kCrawledScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return toRaw(info.param).toStdString();
                         });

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
        if (screen != Screen::categoryReview) {
            EXPECT_TRUE(reached.contains(screen)) << toRaw(screen).toStdString();
        }
    }
    // And the crawler visits every screen a user can reach.
    for (const Screen screen : reached)
        EXPECT_TRUE(std::ranges::find(kCrawledScreens, screen) != std::end(kCrawledScreens))
            << toRaw(screen).toStdString() << " is reached but not crawled";
}

} // namespace
} // namespace orvanta
