/*
 * Builds the card that closes the wizard and keeps it in step with the run's result. The
 * constructor creates the badge, title, summary rows, undo note and buttons once; refresh() then
 * fills or hides them from the manifest and the ExecutionEnding held in OrganizeWizardState.
 * Without a manifest the card is hidden, primaryButton() is null and shownLines() is empty. Clicks
 * go to the wizard's callbacks or to DesktopLaunch, so the view itself changes no files.
 */
#include "ui/organizer/organize_complete_view.h"

#include "organizer/organization_system_info.h"
#include "ui/kit/action_button.h"
#include "ui/kit/date_text.h"
#include "ui/kit/glass_card.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/organizer/rounded_panel.h"

#include "ui/kit/desktop_launch.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvanta {

namespace {
// summaryLines() gives four fixed lines and up to two conditional ones, so 4 + 2 = 6 rows cover
// the longest case. refresh() walks the rows, not the lines, so a seventh line would silently stay
// unseen unless this number grows too.
constexpr int kMostLines = 6;
constexpr int kBoxWidth = 400;
} // namespace

// The stop is tested first: a stopped run with 3 failed files is titled "Organization Stopped",
// and the failures show in the summary and through the log button.
QString OrganizeCompleteView::title(const ExecutionEnding& ending)
{
    if (ending.stopped)
        return QStringLiteral("Organization Stopped");
    if (ending.failedFiles > 0)
        return QStringLiteral("Organization Finished with Errors");
    return QStringLiteral("Organization Complete");
}

// Counts are the sizes of the manifest's lists, except failures, which the ending reports. Moves
// and folders are listed even at 0, duplicates and failures only above it. With 12 moves, 2
// folders, no duplicates and 1 failure there are five lines: 12, 2, 1, the system and the
// completion time.
QList<OrganizeCompleteView::Line>
OrganizeCompleteView::summaryLines(const RollbackManifest& manifest, const ExecutionEnding& ending)
{
    QList<Line> lines{
        {QStringLiteral("Files organized"), QString::number(manifest.moves.size())},
        {QStringLiteral("Folders created"), QString::number(manifest.createdFolders.size())}};
    if (!manifest.deletedDuplicates.isEmpty())
        lines.append({QStringLiteral("Duplicates removed"),
                      QString::number(manifest.deletedDuplicates.size())});
    if (ending.failedFiles > 0)
        lines.append({QStringLiteral("Files failed"), QString::number(ending.failedFiles)});
    lines.append({QStringLiteral("System"), displayName(manifest.system)});
    lines.append({QStringLiteral("Completed"), mediumDateShortTimeText(manifest.timestamp)});
    return lines;
}

OrganizeCompleteView::OrganizeCompleteView(OrganizeWizardState& state,
                                           WizardStepCallbacks callbacks, const QColor& themeColor,
                                           QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_callbacks(std::move(callbacks))
    , m_themeColor(themeColor)
{
    setObjectName(QStringLiteral("organizeComplete"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 12, 20, 12);
    outer->addStretch(1);

    auto* card = new GlassCard(GlassCardModifier{20, 0}, this);
    m_card = card;
    // At its full 520 the card keeps 520 - 2 * 36 = 448 for content, which holds the 400 of
    // kBoxWidth. A box wider than 448 needs a wider card.
    card->setMaximumWidth(520);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QVBoxLayout* column = card->contentLayout();
    column->setContentsMargins(36, 36, 36, 36);
    column->setSpacing(24);

    auto* badge = new RoundedPanel(40, card);
    badge->setFixedSize(80, 80);
    badge->setCapsule(true);
    badge->setFill(withOpacity(themeColor, 0.15));
    auto* badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    // These are the symbol and color of a complete run; refresh() sets both again from the ending.
    m_badge = new SymbolView(QStringLiteral("checkmark"), 36, themeColor, badge);
    m_badge->setWeight(QFont::DemiBold);
    badgeLayout->addWidget(m_badge, 0, Qt::AlignCenter);
    column->addWidget(badge, 0, Qt::AlignHCenter);

    m_title = new TextLabel({}, TextStyles::font(TextStyle::title, QFont::Bold),
                            Theme::textPrimary(), card);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);

    auto* summary = new RoundedPanel(12, card);
    summary->setFill(white(0.07));
    summary->setBorder(white(0.12));
    summary->setFixedWidth(kBoxWidth);
    m_summary = summary;
    auto* lines = new QVBoxLayout(summary);
    lines->setContentsMargins(20, 20, 20, 20);
    lines->setSpacing(10);
    // Each row starts with two empty labels, the name first and the value second. refresh() finds
    // them by that creation order, so the order here must not change.
    for (int i = 0; i < kMostLines; ++i) {
        auto* row = new QWidget(summary);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(
            new TextLabel({}, TextStyles::systemFont(13), Theme::textSecondary(), row));
        rowLayout->addStretch(1);
        rowLayout->addWidget(
            new TextLabel({}, monospacedFont(13, QFont::Medium), Theme::textPrimary(), row));
        lines->addWidget(row);
        m_lineRows.append(row);
    }
    column->addWidget(summary, 0, Qt::AlignHCenter);

    m_note = new QWidget(card);
    m_note->setFixedWidth(kBoxWidth);
    auto* note = new QHBoxLayout(m_note);
    note->setContentsMargins(0, 0, 0, 0);
    note->setSpacing(8);
    note->addWidget(new SymbolView(QStringLiteral("info.circle"), 14, themeColor, m_note), 0,
                    Qt::AlignTop);
    auto* noteText = new TextLabel(QStringLiteral("A rollback manifest has been saved. You can "
                                                  "undo this operation from the Organize "
                                                  "History."),
                                   TextStyles::systemFont(12), Theme::textSecondary(), m_note);
    noteText->setWordWrap(true);
    note->addWidget(noteText, 1);
    column->addWidget(m_note, 0, Qt::AlignHCenter);

    const auto button = [card](const QString& text, const QString& symbol,
                               ActionButton::Style style) {
        auto* made = new ActionButton(text, style, ActionButton::ControlSize::large, card);
        if (!symbol.isEmpty())
            made->setSymbol(symbol);
        return made;
    };
    m_openFolder = button(QStringLiteral("Open in File Manager"), QStringLiteral("folder"),
                          ActionButton::Style::borderedProminent);
    m_openFolder->setTint(themeColor);
    m_verify = button(QStringLiteral("Verify Integrity"), QStringLiteral("checkmark.shield"),
                      ActionButton::Style::bordered);
    m_deleteEmpty =
        button(QStringLiteral("Delete Empty Source Folders"), {}, ActionButton::Style::bordered);
    m_another = button(QStringLiteral("Organize Another Folder"), QStringLiteral("arrow.clockwise"),
                       ActionButton::Style::bordered);
    m_showLog =
        button(QStringLiteral("Show Log"), QStringLiteral("doc"), ActionButton::Style::bordered);
    connect(m_openFolder, &QAbstractButton::clicked, this, &OrganizeCompleteView::openDestination);
    // The callback is looked up when the click comes. An empty std::function is passed over, since
    // calling one throws std::bad_function_call.
    connect(m_verify, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onVerify)
            m_callbacks.onVerify();
    });
    connect(m_deleteEmpty, &QAbstractButton::clicked, this,
            &OrganizeCompleteView::confirmDeleteEmpty);
    connect(m_another, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onNext)
            m_callbacks.onNext();
    });
    connect(m_showLog, &QAbstractButton::clicked, this, [this] {
        DesktopLaunch::open(
            QUrl::fromLocalFile(OrganizationEngine::logFilePath(QDate::currentDate())));
    });
    auto* actions = new QVBoxLayout;
    actions->setSpacing(10);
    // The log button has a row to itself, so hiding it in refresh() leaves the pairs above
    // centered as they were.
    for (const QList<ActionButton*>& buttons :
         {QList<ActionButton*>{m_openFolder, m_verify},
          QList<ActionButton*>{m_deleteEmpty, m_another}, QList<ActionButton*>{m_showLog}}) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addStretch(1);
        for (ActionButton* b : buttons)
            row->addWidget(b);
        row->addStretch(1);
        actions->addLayout(row);
    }
    column->addLayout(actions);

    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    // refresh() reads manifest and ending anew on each call, so the two signals may come in either
    // order.
    connect(&state, &OrganizeWizardState::manifestChanged, this, &OrganizeCompleteView::refresh);
    connect(&state, &OrganizeWizardState::executionStateChanged, this,
            &OrganizeCompleteView::refresh);
    // Must stay last: refresh() writes to the labels, rows and buttons made above without checking
    // for null.
    refresh();
}

// Null until there is a manifest, so callers have to check. The button itself exists by then but
// sits on the hidden card.
QAbstractButton* OrganizeCompleteView::primaryButton() const
{
    return m_state.manifest() ? m_openFolder : nullptr;
}

// refresh() returns early without a manifest and leaves the previous run's text in m_lines. The
// test here keeps those old lines from being reported as shown.
QList<OrganizeCompleteView::Line> OrganizeCompleteView::shownLines() const
{
    return m_state.manifest() ? m_lines : QList<Line>{};
}

void OrganizeCompleteView::refresh()
{
    const std::shared_ptr<const RollbackManifest>& manifest = m_state.manifest();
    m_card->setVisible(manifest != nullptr);
    if (!manifest)
        return;
    const ExecutionEnding& ending = m_state.executionEnding();
    m_title->setText(title(ending));
    // A stopped run without failures is not complete either, so it gets the orange triangle as
    // well.
    const bool complete = !ending.stopped && ending.failedFiles == 0;
    m_badge->setName(complete ? QStringLiteral("checkmark")
                              : QStringLiteral("exclamationmark.triangle.fill"));
    m_badge->setColor(complete ? m_themeColor : Theme::systemOrange());
    m_lines = summaryLines(*manifest, ending);
    // Rows past the last line are hidden and take no space in the layout. With five lines the row
    // at index 5 disappears and its labels keep their old text.
    for (int i = 0; i < m_lineRows.size(); ++i) {
        QWidget* row = m_lineRows.at(i);
        row->setVisible(i < m_lines.size());
        if (i >= m_lines.size())
            continue;
        // Direct children come back in creation order, so 0 is the name and 1 the value. The row's
        // layout is a child too, but the type filter leaves it out.
        const auto labels = row->findChildren<TextLabel*>(Qt::FindDirectChildrenOnly);
        labels.at(0)->setText(m_lines.at(i).label);
        labels.at(1)->setText(m_lines.at(i).value);
    }
    // The note promises an undo only when there is a record to undo from.
    m_note->setVisible(ending.manifestSaved);
    // Depends on failures alone, so a stopped run with failed files offers the log too.
    m_showLog->setVisible(ending.failedFiles > 0);
}

void OrganizeCompleteView::openDestination()
{
    // A folder that went away meanwhile is told as any other failure to open.
    DesktopLaunch::open(m_state.effectiveDestination());
}

void OrganizeCompleteView::confirmDeleteEmpty()
{
    // The wizard asks "Delete Empty Folders?" and removes nothing before the answer.
    if (m_callbacks.onDeleteEmpty)
        m_callbacks.onDeleteEmpty();
}

} // namespace orvanta
