/*
 * Lays out the form once in the constructor and afterwards only updates its status texts and the
 * enabled state of "Clear Session". The session status comes from a look at the disk, which the
 * constructor, showing, window activation, clearing and the end of a save all run through the same
 * method. The cache size comes from jobs that call back with a byte count, so its label keeps the
 * old text until a result arrives. Saving is asynchronous as well: the request is made on the GUI
 * thread, a pool thread waits for the writer, and the finished signal leads back to the status.
 */
#include "ui/settings/advanced_settings_tab.h"

#include "common/app_version.h"
#include "common/byte_count_formatter.h"
#include "common/user_defaults.h"
#include "state/session_writer.h"
#include "state/settings_preferences.h"
#include "state/spotlight_index_service.h"
#include "ui/kit/action_button.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/switch_toggle.h"
#include "ui/settings/thumbnail_cache_jobs.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace orvanta {

namespace {

ActionButton* button(const QString& text, QWidget* parent)
{
    return new ActionButton(text, ActionButton::Style::bordered, ActionButton::ControlSize::regular,
                            parent);
}

// The trailing stretch takes up the spare width, so the buttons stay together at the left instead
// of being spread over the row.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (QWidget* b : buttons)
        row->addWidget(b);
    row->addStretch(1);
    return row;
}

} // namespace

AdvancedSettingsTab::AdvancedSettingsTab(AppState& state, SettingsEnvironment environment,
                                         QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_environment(std::move(environment))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);
    // Rows and controls are parented to the form's content widget, not to the tab.
    QWidget* content = form->content();

    QVBoxLayout* session = form->addSection(QStringLiteral("Session"));
    m_sessionStatus =
        form::addValueRow(session, QStringLiteral("Last saved session:"), QString(), content);
    m_clearSession = button(QStringLiteral("Clear Session"), content);
    m_saveSession = button(QStringLiteral("Save Current Session"), content);
    session->addLayout(buttonRow({m_clearSession, m_saveSession}));
    connect(m_clearSession, &QAbstractButton::clicked, this, &AdvancedSettingsTab::clearSession);
    connect(m_saveSession, &QAbstractButton::clicked, this,
            &AdvancedSettingsTab::saveCurrentSession);

    QVBoxLayout* cache = form->addSection(QStringLiteral("Cache"));
    m_cacheSize = form::addValueRow(cache, QStringLiteral("Thumbnail cache:"),
                                    QStringLiteral("Calculating…"), content);
    m_clearThumbnails = button(QStringLiteral("Clear Thumbnail Cache"), content);
    m_clearAll = button(QStringLiteral("Clear All Caches"), content);
    cache->addLayout(buttonRow({m_clearThumbnails, m_clearAll}));
    connect(m_clearThumbnails, &QAbstractButton::clicked, this,
            &AdvancedSettingsTab::clearThumbnailCache);
    connect(m_clearAll, &QAbstractButton::clicked, this, &AdvancedSettingsTab::clearAllCaches);

    QVBoxLayout* behavior = form->addSection(QStringLiteral("Behavior"));
    m_skipLockedOnly =
        new SwitchToggle(QStringLiteral("Skip groups containing only locked photos"), content);
    {
        // The stored value is set with signals blocked and before the connection below exists, so
        // building the tab does not write the default back as if the user had chosen it.
        const QSignalBlocker block(m_skipLockedOnly);
        m_skipLockedOnly->setChecked(UserDefaults::boolValue(
            preferences::skipLockedOnlyGroupsKey, preferences::skipLockedOnlyGroupsDefault));
    }
    // The switch has no other effect here than to store the value.
    connect(m_skipLockedOnly, &QAbstractButton::toggled, this,
            [](bool on) { UserDefaults::setValue(preferences::skipLockedOnlyGroupsKey, on); });
    behavior->addWidget(m_skipLockedOnly);
    behavior->addWidget(form::captionText(
        QStringLiteral(
            "When enabled, groups where all photos are locked will be hidden from results."),
        content));

    QVBoxLayout* privacy = form->addSection(QStringLiteral("Privacy"));
    auto* note = new QHBoxLayout;
    note->setContentsMargins(0, 4, 0, 4);
    note->setSpacing(12);
    note->addWidget(
        new SymbolView(QStringLiteral("lock.shield.fill"), 26, Theme::systemGreen(), content), 0,
        Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    lines->addWidget(new TextLabel(QStringLiteral("All Processing On-Device"),
                                   TextStyles::font(TextStyle::body, QFont::DemiBold),
                                   Theme::textPrimary(), content));
    lines->addWidget(form::captionText(
        QStringLiteral("Orvanta processes everything locally on this computer. Your photos are "
                       "never uploaded to any server. Photo comparison, blur detection, and AI "
                       "analysis all run on-device using on-device feature analysis."),
        content));
    note->addLayout(lines, 1);
    privacy->addLayout(note);

    QVBoxLayout* about = form->addSection(QStringLiteral("About"));
    form::addValueRow(about, QStringLiteral("Version"), appVersion(), content);
    form::addValueRow(about, QStringLiteral("Build"), QStringLiteral("1"), content);

    form->finish();
    // Comes last because it writes to the status label and the clear button, which have to exist
    // by then.
    refreshSessionStatus();
}

void AdvancedSettingsTab::refreshSessionStatus()
{
    const QString path = SessionManager::sessionFilePath();
    // An empty path counts as no saved session.
    m_hasSavedSession = !path.isEmpty() && QFileInfo::exists(path);
    m_sessionStatus->setText(m_hasSavedSession ? QStringLiteral("Available")
                                               : QStringLiteral("None"));
    // Clearing is offered only while there is a file to delete; saving stays enabled either way.
    m_clearSession->setEnabled(m_hasSavedSession);
}

void AdvancedSettingsTab::clearSession()
{
    // The status is then read from the disk rather than assumed, so a file that is still there
    // keeps showing as "Available".
    SessionManager::deleteSavedSession(m_environment.session);
    refreshSessionStatus();
}

void AdvancedSettingsTab::saveCurrentSession()
{
    SessionManager::saveSession(m_state, m_environment.session);
    // The writer works on its own thread; the status is read again once what is queued is on
    // disk (or has failed, which the writer prints).
    SessionWriter* writer =
        m_environment.session.writer ? m_environment.session.writer : &SessionWriter::shared();
    // The watcher is a child of the tab, and the tab is also the context of the connection, so
    // closing the tab during a save drops the callback. Each save gets its own watcher, which
    // deletes itself once finished.
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        refreshSessionStatus();
        watcher->deleteLater();
        Q_EMIT sessionSaved();
    });
    // Set after connecting, so that a future that finishes at once is still noticed. The wait runs
    // on a pool thread to keep the GUI responsive. The task holds a bare pointer to the writer,
    // which therefore has to outlive it, even if the tab is closed first.
    watcher->setFuture(QtConcurrent::run([writer] { writer->drain(); }));
}

void AdvancedSettingsTab::refreshCacheSize()
{
    thumbnailCacheJobs::measure(this, [this](std::int64_t bytes) { showCacheSize(bytes); });
}

void AdvancedSettingsTab::clearThumbnailCache()
{
    thumbnailCacheJobs::clearThenMeasure(this,
                                         [this](std::int64_t bytes) { showCacheSize(bytes); });
}

void AdvancedSettingsTab::clearAllCaches()
{
    // Nobody waits for the index: a failure only prints its line.
    SpotlightIndexService(m_environment.searchIndex).clearDomain();
    // The size label is brought up to date by this call alone; the index has no part in the figure
    // shown.
    clearThumbnailCache();
}

void AdvancedSettingsTab::showCacheSize(std::int64_t bytes)
{
    // Both measuring and clearing end here, so the signal follows every figure put on the label.
    m_cacheSize->setText(ByteCountFormatter::string(bytes));
    Q_EMIT cacheSizeShown();
}

void AdvancedSettingsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. They do not start another measurement of the cache.
    if (event->spontaneous())
        return;
    refreshSessionStatus();
    refreshCacheSize();
}

void AdvancedSettingsTab::changeEvent(QEvent* event)
{
    // The event is sent both when the window gains and when it loses activation; the second test
    // keeps the gain only. The cache size is left alone here, since it is measured on showing and
    // clearing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshSessionStatus();
    QWidget::changeEvent(event);
}

} // namespace orvanta
