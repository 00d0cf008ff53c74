/*
 * Keeps the window in step with AppState through signals: a change of current screen rebuilds the
 * screen widget through ScreenFactory and starts a cross-fade of the painted background, while the
 * scanning and restoring flags switch the main row off and on. The view's own copy of
 * ScreenContext is completed in the constructor before the first screen is made, because that copy
 * is what each screen receives. Screens hand toolbar widgets back through its placeInToolbar
 * callback, which needs setToolbar to have been called. Showing the view starts the launch checks,
 * whose dialogs answer later through guarded callbacks.
 */
#include "ui/shell/content_view.h"

#include "common/notification_center.h"
#include "comparison/auto_mark_engine.h"
#include "organizer/organization_history_state.h"
#include "organizer/organize_wizard_state.h"
#include "state/app_state.h"
#include "state/import_routine.h"
#include "state/interrupted_work.h"
#include "state/restore_routine.h"
#include "state/update_manager.h"
#include "ui/home/welcome_view.h"
#include "ui/kit/animations.h"
#include "ui/kit/theme.h"
#include "ui/kit/toolbar_accessory.h"
#include "ui/kit/trash_confirmation_alert.h"
#include "ui/shell/busy_overlay.h"
#include "ui/shell/main_toolbar.h"
#include "ui/shell/screen_factory.h"
#include "ui/shell/sheet_dialog.h"
#include "ui/shell/sidebar_view.h"
#include "ui/shell/update_banner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QRadialGradient>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvanta {

// Sets up in a fixed order: complete the context, lay out the widgets, connect the signals, then
// fill in the present state. No toolbar is known yet, so a toolbar widget offered by the first
// screen is deleted here; setToolbar builds the screen again to get it back.
ContentView::ContentView(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_appState(context.appState)
    , m_mainRow(new QWidget(this))
    , m_sidebar(new SidebarView(context.appState, false, m_mainRow))
    , m_detail(new QWidget(m_mainRow))
    , m_detailLayout(new QVBoxLayout(m_detail))
    , m_banner(new UpdateBanner(context.updateManager, m_detail))
    , m_shownScreen(context.appState.currentScreen())
    , m_overlay(nullptr)
    , m_trashConfirmation(new TrashConfirmationAlert(this))
    , m_backgroundFrom(context.appState.currentScreen())
{
    setObjectName(QStringLiteral("contentView"));
    // The callback takes ownership of the widget on both paths: the toolbar keeps it, or it is
    // deleted at once when there is no toolbar to hold it. Callers must not use the pointer
    // afterwards unless a toolbar is set.
    m_context.placeInToolbar = [this](QWidget* widget) {
        if (m_toolbar)
            m_toolbar->setAccessory(widget);
        else
            delete widget;
    };
    // The window keeps one organise wizard for every visit of its screen.
    if (!m_context.organizeWizard)
        m_context.organizeWizard = new OrganizeWizardState(this);
    // The history follows the same rule as the wizard: one brought by the context is kept,
    // otherwise this view owns a new one that outlives the screens.
    if (!m_context.organizationHistory)
        m_context.organizationHistory = new OrganizationHistoryState(this);
    setMinimumSize(900, 600);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_mainRow);

    auto* row = new QHBoxLayout(m_mainRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch of 1 gives the detail side the width the sidebar leaves. The banner goes into
    // the detail layout before any screen, which keeps it on top, since showScreen appends at the
    // end.
    row->addWidget(m_sidebar);
    row->addWidget(m_detail, 1);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    m_detailLayout->setSpacing(0);
    m_detailLayout->addWidget(m_banner);

    // The overlay lies above the main row and takes every click while shown.
    m_overlay = new BusyOverlay(m_appState, this);
    connect(m_overlay, &BusyOverlay::cancelRequested, this, &ContentView::cancelBusyWork);

    connect(m_sidebar, &SidebarView::isExpandedChanged, this, [this](bool expanded) {
        m_isSidebarExpanded = expanded;
        m_sidebar->setExpanded(expanded);
    });
    connect(&m_appState, &AppState::currentScreenChanged, this, [this] {
        // showScreen overwrites m_shownScreen, so the old value is saved first; the fade needs it
        // as its starting background.
        const Screen from = m_shownScreen;
        showScreen();
        animateBackground(from);
    });
    for (auto signal : {&AppState::isScanningChanged, &AppState::isRestoringSessionChanged})
        connect(&m_appState, signal, this, &ContentView::updateBusy);
    connect(&context.updateManager, &UpdateManager::updateAvailableChanged, this,
            &ContentView::updateBanner);
    connect(m_banner, &UpdateBanner::updateRequested, this, [] {
        // Answered by the application, which asks its updater to check.
        NotificationCenter::defaultCenter().post(
            QString::fromLatin1(NotificationCenter::checkForUpdate));
    });
    connectAlerts();

    // Signals report only later changes, so the state that AppState and the update manager already
    // have is read once here.
    showScreen();
    updateBanner();
    updateBusy();
}

ContentView::~ContentView() = default;

void ContentView::setToolbar(MainToolbar* toolbar)
{
    // A null toolbar just clears the pointer. Otherwise the current screen is rebuilt at the end,
    // so its toolbar widget, which had nowhere to go before, is now placed.
    m_toolbar = toolbar;
    if (!toolbar)
        return;
    connect(toolbar, &MainToolbar::actionTriggered, this, &ContentView::toolbarAction);
    showScreen();
}

void ContentView::showScreen()
{
    // Every screen starts from its initial state each time it is entered.
    if (m_screen) {
        // Deletion waits for the event loop because the change may have been asked for by a
        // handler of the old screen that is still running. Until then the widget stays in the
        // layout, and hiding it keeps it from taking space beside the new one.
        m_screen->hide();
        m_screen->deleteLater();
    }
    m_shownScreen = m_appState.currentScreen();
    // The old screen's toolbar widget goes with it; the new one may place its own while built.
    if (m_toolbar)
        m_toolbar->setAccessory(nullptr);
    m_screen = ScreenFactory::make(m_shownScreen, m_context, m_detail);
    m_screen->setObjectName(m_screen->objectName().isEmpty() ? toRaw(m_shownScreen)
                                                             : m_screen->objectName());
    m_screen->setProperty("screen", toRaw(m_shownScreen));
    m_detailLayout->addWidget(m_screen, 1);
    m_screen->show();
    // A screen with the provider interface hands its widget over once it is built. This replaces a
    // widget the same screen placed during its construction.
    if (auto* provider = dynamic_cast<ToolbarAccessoryProvider*>(m_screen.data()))
        m_context.placeInToolbar(provider->createToolbarAccessory());
}

void ContentView::updateBusy()
{
    // The main row takes no input while busy; the toolbar lies outside and stays usable.
    const bool busy = m_appState.isScanning() || m_appState.isRestoringSession();
    // Disabling the row disables its children too, and Qt gives back their own enabled state
    // afterwards. If a scan ends while a restore still runs, the row stays disabled.
    m_mainRow->setEnabled(!busy);
}

void ContentView::updateBanner()
{
    m_banner->setVisible(m_context.updateManager.updateAvailable());
}

void ContentView::cancelBusyWork()
{
    // The two checks are independent, so both kinds of work are cancelled if both run. The row is
    // enabled again by updateBusy once the flags change, not here.
    if (m_appState.isRestoringSession())
        m_context.restores.cancel();
    if (m_appState.isScanning())
        m_context.imports.cancel();
}

// Repeats the conditions by which the toolbar enables its buttons, because this method is public
// and can be called without a click. An unknown id does nothing.
void ContentView::toolbarAction(const QString& id)
{
    if (id == QLatin1String("add")) {
        addPhotosFromPanel();
    } else if (id == QLatin1String("compare")) {
        if (!m_appState.photos().isEmpty())
            showCompareSettings();
    } else if (id == QLatin1String("automark")) {
        if (m_appState.groups().isEmpty())
            return;
        // The rules mark inside the groups and the list takes those marks, as from the menu.
        const AutoMarkRuleList rules = m_appState.autoMarkRules();
        m_appState.modifyGroups(
            [&rules](GroupList& groups) { AutoMarkEngine::applyRules(groups, rules); });
    } else if (id == QLatin1String("trash")) {
        if (m_appState.markedCount() > 0 && !m_appState.isTrashing())
            showTrashConfirmation();
    } else if (id == QLatin1String("clear")) {
        m_appState.clearPhotoList();
    }
}

void ContentView::addPhotosFromPanel()
{
    m_context.imports.addPhotosFromPanel(ImportFinish::panel(Animations::speedFactor()));
}

// One local file is enough to accept the drop, and handleDrop filters out the rest: with a web
// link and one file, the drop is accepted and just the file is imported. An empty list is refused.
bool ContentView::acceptsDrop(const QList<QUrl>& urls)
{
    return std::any_of(urls.cbegin(), urls.cend(),
                       [](const QUrl& url) { return url.isLocalFile(); });
}

void ContentView::handleDrop(const QList<QUrl>& urls)
{
    QList<QUrl> files;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            files.append(url);
    if (files.isEmpty())
        return;
    m_context.imports.importAndAdd(files, ImportFinish::drop(Animations::speedFactor()));
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as when a minimised window
    // returns, and must not start the launch checks again.
    if (event->spontaneous())
        return;
    // Work the last quit stopped is told first; the offer of the saved session follows.
    if (const auto notice = interruptedWork::takeNotice()) {
        QPointer<ContentView> self(this);
        m_context.dialogs.ask(*notice, [self](int) {
            if (self)
                self->checkForSavedSession();
        });
        // The saved session check now runs from the answer to the notice; going on here would
        // raise a second dialog beside it.
        return;
    }
    checkForSavedSession();
}

// The default size is invalid and sets no minimum. The dialog opens without blocking, so callers
// can still adjust or connect the returned sheet.
SheetDialog* ContentView::openSheet(QWidget* content, QSize minimumSize)
{
    auto* sheet = new SheetDialog(content, window());
    if (minimumSize.isValid())
        sheet->setMinimumSize(minimumSize);
    sheet->open();
    return sheet;
}

// ---- Background ----

void ContentView::animateBackground(Screen from)
{
    // A running fade would go on writing m_backgroundBlend against the new one. Stopping it also
    // deletes it, and the QPointer then turns null by itself.
    if (m_backgroundAnimation)
        m_backgroundAnimation->stop();
    m_backgroundFrom = from;
    const int duration = Animations::durationMs(0.5);
    // With a zero duration or an unchanged screen there is nothing to fade, so the blend goes
    // straight to 1.
    if (duration == 0 || from == m_appState.currentScreen()) {
        m_backgroundBlend = 1;
        update();
        return;
    }
    m_backgroundBlend = 0;
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(duration);
    animation->setEasingCurve(Animations::easeInOut());
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_backgroundBlend = value.toDouble();
        update();
    });
    m_backgroundAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ContentView::paintBackground(QPainter& p, Screen screen, qreal opacity)
{
    const QRectF box = rect();
    p.setOpacity(opacity);
    p.fillRect(box, Theme::backgroundGradient(screen).over(box));
    const QColor accent = Theme::accentColor(screen);

    // The glow keeps its full strength for the first 30 pixels, falls to 0.15 at about 290 (the
    // stop at (0.055 + 1) / 2 = 0.527 of 550) and is gone at 550.
    QRadialGradient top(QPointF(box.width() * 0.5, 0), 550);
    top.setColorAt(30.0 / 550, withOpacity(accent, 0.4));
    top.setColorAt((30.0 / 550 + 1) / 2, withOpacity(accent, 0.15));
    top.setColorAt(1, Qt::transparent);
    top.setColorAt(0, withOpacity(accent, 0.4));
    p.fillRect(box, top);

    // In a box of 1000 by 600 this glow is centred at (850, 30), steady for 10 pixels and gone at
    // 400.
    QRadialGradient corner(QPointF(box.width() * 0.85, box.height() * 0.05), 400);
    corner.setColorAt(0, withOpacity(accent, 0.2));
    corner.setColorAt(10.0 / 400, withOpacity(accent, 0.2));
    corner.setColorAt(1, Qt::transparent);
    p.fillRect(box, corner);
    p.setOpacity(1);
}

void ContentView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // During a fade the old background is painted at full opacity and the new one over it, say at
    // 0.5 halfway. Fading both would let what lies behind the view show through.
    if (m_backgroundBlend < 1)
        paintBackground(p, m_backgroundFrom, 1);
    paintBackground(p, m_appState.currentScreen(), m_backgroundBlend < 1 ? m_backgroundBlend : 1);
}

} // namespace orvanta
