/*
 * Keeps the counts and the trash button of the results footer in step with AppState. Changes to
 * groups, photos or the trashing flag queue one refresh(), which rereads all figures and shows
 * either the note or the button. A click goes to requestTrash(), which collects the marked IDs and
 * passes them to trash_run::confirm with the footer's own alert.
 */
#include "ui/review/results_footer.h"

#include "state/app_state.h"
#include "ui/browse/trash_run.h"
#include "ui/kit/action_button.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/kit/trash_confirmation_alert.h"
#include "ui/review/results_presentation.h"

#include <QHBoxLayout>

namespace orvanta {

namespace {

// Adding the label to the row makes `box` its parent, whatever parent it was made with; the footer
// keeps its pointer only to set the text.
QWidget* symbolLabel(const QString& symbol, TextLabel* label, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new SymbolView(symbol, TextStyles::metrics(TextStyle::callout).size + 2,
                                  Theme::textSecondary(), box));
    row->addWidget(label);
    return box;
}

} // namespace

ResultsFooter::ResultsFooter(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_alert(new TrashConfirmationAlert(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(16);
    const QFont callout = TextStyles::font(TextStyle::callout);
    m_groups = new TextLabel(QString(), callout, Theme::textSecondary(), this);
    m_photos = new TextLabel(QString(), callout, Theme::textSecondary(), this);
    row->addWidget(symbolLabel(QStringLiteral("rectangle.stack"), m_groups, this));
    row->addWidget(symbolLabel(QStringLiteral("photo"), m_photos, this));
    row->addStretch();
    // This note and the button share the right end of the row; refresh() shows exactly one of
    // them.
    m_noneMarked =
        new TextLabel(QStringLiteral("No photos marked"), callout, Theme::textSecondary(), this);
    m_trash = new ActionButton(QString(), ActionButton::Style::plain,
                               ActionButton::ControlSize::regular, this);
    m_trash->setSymbol(QStringLiteral("trash"));
    m_trash->setTint(Theme::systemRed());
    m_trash->setTextColor(Theme::systemRed());
    row->addWidget(m_noneMarked);
    row->addWidget(m_trash);
    connect(m_trash, &ActionButton::clicked, this, &ResultsFooter::requestTrash);

    // The list works because the three signals have the same pointer type; a signal with other
    // parameters needs a connect of its own.
    for (auto signal :
         {&AppState::groupsChanged, &AppState::photosChanged, &AppState::isTrashingChanged})
        connect(&appState, signal, this, &ResultsFooter::scheduleRefresh);
    refresh();
}

void ResultsFooter::scheduleRefresh()
{
    if (m_pending)
        return;
    // Further changes are ignored until refresh() clears this. By the time it runs, it reads the
    // latest state, so nothing is lost.
    m_pending = true;
    QMetaObject::invokeMethod(this, &ResultsFooter::refresh, Qt::QueuedConnection);
}

void ResultsFooter::refresh()
{
    m_pending = false;
    const GroupList& groups = m_appState.groups();
    qsizetype photos = 0;
    // Counts places in groups and not distinct photos: groups of 3 and 2 give 5, even if one photo
    // is in both.
    for (const PhotoGroup& group : groups)
        photos += group.photos.size();
    m_groups->setText(results::groupCountText(groups.size()));
    m_photos->setText(results::photoCountText(photos));
    const qsizetype marked = m_appState.markedCount();
    m_noneMarked->setVisible(marked < 1);
    m_trash->setVisible(marked >= 1);
    // The text is left as it was while the button is hidden and is set again before it is next
    // seen.
    if (marked >= 1)
        m_trash->setText(results::markedText(marked, m_appState.markedPhotosTotalSize()));
    m_trash->setEnabled(!m_appState.isTrashing());
}

void ResultsFooter::requestTrash()
{
    // The disabled button is not enough: this method is public, and the refresh that disables the
    // button is queued, so a click can still come in just after a move has begun.
    if (m_appState.isTrashing())
        return;
    // Taken at the moment of the request; a set, so a photo listed twice goes in once.
    PhotoIDSet ids;
    for (const PhotoItem& item : m_appState.markedPhotos())
        ids.insert(item.id);
    // The move, the pruning and the report after it belong to the state; nothing here needs to
    // outlive it.
    trash_run::confirm(*m_alert, m_appState, ids);
}

} // namespace orvanta
