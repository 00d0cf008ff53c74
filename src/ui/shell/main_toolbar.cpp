/*
 * Shows the current screen's title and photo count in the middle of the row and the action buttons
 * at its end. The toolbar carries out nothing itself: a click is sent out as actionTriggered with
 * the button's id, and the receiver acts on it. Changes in AppState lead to refresh, which reads
 * the title, the count and the enabled states afresh. One place after the title is kept for a
 * widget of the current screen, which setAccessory owns and replaces.
 */
#include "ui/shell/main_toolbar.h"

#include "state/app_state.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"
#include "ui/shell/sidebar_tooltip_bubble.h"
#include "ui/shell/toolbar_button.h"

#include <QKeySequence>
#include <QVBoxLayout>

namespace orvanta {

namespace {
// Adds the key combination in the platform's own notation, so "Ctrl+O" appears with the Command
// symbol on macOS. This makes text for the tooltip and binds no key.
QString withShortcut(const QString& text, const char* keys)
{
    return text + QStringLiteral(" (") +
           QKeySequence(QString::fromLatin1(keys)).toString(QKeySequence::NativeText) +
           QStringLiteral(")");
}

QWidget* spacer(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return widget;
}
} // namespace

MainToolbar::MainToolbar(AppState& appState, QWidget* parent)
    : QToolBar(parent)
    , m_appState(appState)
    , m_title(new TextLabel(QString(), TextStyles::systemFont(13, QFont::DemiBold), Qt::white))
    , m_count(new TextLabel(QString(), TextStyles::systemFont(10), white(0.4)))
{
    setObjectName(QStringLiteral("mainToolbar"));
    setMovable(false);
    setFloatable(false);
    // Unlike NoContextMenu, this policy does not pass the request to the parent, so a main window
    // does not show its menu for hiding toolbars.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setStyleSheet(QStringLiteral("QToolBar { background: rgb(30, 26, 42); border: none; "
                                 "border-bottom: 1px solid rgba(255,255,255,20); spacing: 2px; }"));

    auto* principal = new QWidget(this);
    auto* column = new QVBoxLayout(principal);
    column->setContentsMargins(16, 2, 16, 2);
    column->setSpacing(1);
    m_title->setParent(principal);
    m_count->setParent(principal);
    m_title->setAlignment(Qt::AlignCenter);
    m_count->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    column->addWidget(m_count);

    // The title stands in the middle between two equal spacers; the buttons end the row.
    // As wide as the buttons, so that the title stands over the middle of the window.
    auto* balance = new QWidget(this);
    // Five buttons and the four 2-pixel gaps between them: with a hint 30 wide this is 5 * 30 + 8
    // = 158. The 5 must follow the number of entries in specs and the 2 the spacing in the style
    // sheet, or the title moves off centre.
    balance->setFixedWidth(5 * ToolbarButton(QString(), QString(), QString()).sizeHint().width() +
                           4 * 2);
    addWidget(balance);
    addWidget(spacer(this));
    addWidget(principal);
    // The action of the second spacer is kept as the mark before which setAccessory inserts, which
    // puts the accessory right after the title.
    m_accessorySlot = addWidget(spacer(this));

    struct Spec {
        const char* id;
        const char* symbol;
        QString tooltip;
    };
    // The entries give the order in the row. Their ids must match those that refresh looks up and
    // ContentView::toolbarAction compares.
    const Spec specs[] = {
        {"add", "plus.circle", withShortcut(QStringLiteral("Add Photos"), "Ctrl+O")},
        {"compare", "play.circle", QStringLiteral("Start Comparison")},
        {"automark", "wand.and.stars", withShortcut(QStringLiteral("Auto Mark"), "Ctrl+Shift+A")},
        {"trash", "trash", QStringLiteral("Trash Marked")},
        {"clear", "xmark.circle", QStringLiteral("Clear Photos")},
    };
    for (const Spec& spec : specs) {
        auto* button = new ToolbarButton(QString::fromLatin1(spec.id),
                                         QString::fromLatin1(spec.symbol), spec.tooltip, this);
        addWidget(button);
        m_buttons.append(button);
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { Q_EMIT actionTriggered(button->id()); });
        connect(button, &ToolbarButton::hoverChanged, this,
                [this, button](bool hovered) { setHovered(button, hovered); });
    }

    for (auto signal : {&AppState::photosChanged, &AppState::groupsChanged,
                        &AppState::isTrashingChanged, &AppState::currentScreenChanged})
        connect(&appState, signal, this, &MainToolbar::refresh);
    // Must come after the loop, because refresh uses the looked-up buttons without testing for
    // null.
    refresh();
}

// Gives null for an id that no button has.
ToolbarButton* MainToolbar::button(const QString& id) const
{
    for (ToolbarButton* button : m_buttons)
        if (button->id() == id)
            return button;
    return nullptr;
}

QString MainToolbar::screenTitle(Screen screen, bool photosLibrarySource)
{
    // The photo library as source changes the title of this one screen; the others keep their
    // usual title.
    if (screen == Screen::videoCompression && photosLibrarySource)
        return QStringLiteral("Large Videos");
    return title(screen);
}

QString MainToolbar::titleText() const
{
    return m_title->text();
}

QString MainToolbar::countText() const
{
    return m_count->text();
}

void MainToolbar::refresh()
{
    const auto source = m_appState.currentSource();
    // The source is optional and is tested before it is read; having none counts as not being the
    // photo library.
    m_title->setText(
        screenTitle(m_appState.currentScreen(), source && *source == PhotoSource::photosLibrary));
    m_count->setText(QString::number(m_appState.photos().size()) + QStringLiteral(" Photos"));

    const bool noPhotos = m_appState.photos().isEmpty();
    button(QStringLiteral("compare"))->setEnabled(!noPhotos);
    button(QStringLiteral("automark"))->setEnabled(!m_appState.groups().isEmpty());
    // Off while a move runs, so the same items are never sent twice.
    button(QStringLiteral("trash"))
        ->setEnabled(m_appState.markedCount() > 0 && !m_appState.isTrashing());
    button(QStringLiteral("clear"))->setEnabled(!noPhotos);
}

void MainToolbar::setHovered(ToolbarButton* button, bool hovered)
{
    if (hovered) {
        m_hovered = button->id();
    } else if (m_hovered == button->id()) {
        m_hovered.reset();
    }
    QWidget* host = window();
    // The bubble is created on first use as a child of the window, not of the toolbar, so that it
    // can reach below the toolbar's edge.
    if (!m_bubble && host)
        m_bubble = new SidebarTooltipBubble(host);
    if (!m_bubble)
        return;
    if (m_hovered) {
        // Centred under the icon, clear of the toolbar's edge.
        m_bubble->present(button->tooltipText(), QPoint(0, 0));
        // The size is read after present has been given the text, and the (0, 0) passed there is
        // replaced by the move below. A bubble 80 wide starts 40 left of the button's centre and 4
        // pixels under it.
        const QSize size = m_bubble->size();
        const QPoint bottom = button->mapTo(host, QPoint(button->width() / 2, button->height()));
        m_bubble->move(bottom.x() - size.width() / 2, bottom.y() + 4);
        m_bubble->raise();
    } else {
        m_bubble->dismiss();
    }
}

// Takes ownership of the widget; null leaves the place empty. The widget must be a new one, since
// the one shown now is scheduled for deletion.
void MainToolbar::setAccessory(QWidget* widget)
{
    if (m_accessoryAction) {
        // Removing the action takes the widget out of the row but does not delete it, hence the
        // separate deleteLater.
        removeAction(m_accessoryAction);
        m_accessoryAction = nullptr;
    }
    if (m_accessory)
        m_accessory->deleteLater();
    m_accessory = widget;
    if (widget)
        m_accessoryAction = insertWidget(m_accessorySlot, widget);
}

} // namespace orvanta
