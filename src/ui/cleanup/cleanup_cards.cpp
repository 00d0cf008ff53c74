/*
 * Holds the shared parts of the cleanup screens that scan photos: the prompt and progress cards,
 * the page stack that chooses between them, a watcher of the photo list and builders for the
 * results header. A screen gives its pages to ScanScreenPages once through setPages, reports the
 * scan through startScan, scanProgressed and scanFinished, and calls showFor to bring the right
 * page up, since the reports themselves don't switch pages. PhotoListWatch gathers changed photo
 * IDs and tells the screen whether to rebuild its list or just redraw.
 */
#include "ui/cleanup/cleanup_cards.h"

#include "common/plural.h"
#include "state/app_state.h"
#include "ui/kit/action_button.h"
#include "ui/kit/activity_spinner.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/glass_card.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace orvanta {

CenteredCard::CenteredCard(int spacing, QWidget* parent)
    : QWidget(parent)
{
    auto* card = new GlassCard(GlassCardModifier{20, 0}, this);
    card->setMaximumWidth(460);
    // Maximum lets the card be no taller than its content asks for; with the centred cell below,
    // spare room stays outside the card.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_card = card;
    m_column = card->contentLayout();
    m_column->setContentsMargins(36, 36, 36, 36);
    m_column->setSpacing(spacing);
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card, 0, 0, Qt::AlignCenter);
}

// The base class is built first, so card() and column() are ready here. The label and button are
// created without a parent and handed to the card below.
ScanPromptCard::ScanPromptCard(const QString& symbol, const QColor& symbolColor,
                               const QString& title, const QString& buttonTitle, QWidget* parent)
    : CenteredCard(16, parent)
    , m_text(new TextLabel({}, TextStyles::font(TextStyle::body), Theme::textSecondary()))
    , m_button(new ActionButton(buttonTitle, ActionButton::Style::borderedProminent,
                                ActionButton::ControlSize::large))
{
    column()->addWidget(new SymbolView(symbol, 48, symbolColor, card()), 0, Qt::AlignHCenter);
    auto* titleLabel = new TextLabel(title, TextStyles::font(TextStyle::title2, QFont::DemiBold),
                                     Theme::textPrimary(), card());
    column()->addWidget(titleLabel, 0, Qt::AlignHCenter);
    m_text->setParent(card());
    m_text->setObjectName(QStringLiteral("scanPromptText"));
    m_text->setAlignment(Qt::AlignHCenter);
    m_text->setWordWrap(true);
    m_text->setFixedWidth(340);
    column()->addWidget(m_text, 0, Qt::AlignHCenter);
    column()->addSpacing(4);
    m_button->setParent(card());
    m_button->setObjectName(QStringLiteral("scanButton"));
    column()->addWidget(m_button, 0, Qt::AlignHCenter);
}

// Fixes the height the wrapped text needs at the label's fixed width. The 340 must equal the width
// set in the constructor, or the height would be computed for other line breaks.
void ScanPromptCard::setText(const QString& text)
{
    m_text->setText(text);
    m_text->setFixedHeight(m_text->heightForWidth(340));
}

QString ScanPromptCard::text() const
{
    return m_text->text();
}

ScanCountCard::ScanCountCard(const QString& headline, QWidget* parent)
    : CenteredCard(24, parent)
    , m_count(new TextLabel({}, TextStyles::font(TextStyle::subheadline), Theme::textSecondary()))
    , m_bar(new QProgressBar)
{
    column()->addWidget(new ActivitySpinner({}, 32, card()), 0, Qt::AlignHCenter);
    column()->addWidget(new TextLabel(headline, TextStyles::font(TextStyle::headline),
                                      Theme::textPrimary(), card()),
                        0, Qt::AlignHCenter);
    auto* counter = new QVBoxLayout;
    counter->setSpacing(8);
    m_count->setParent(card());
    m_count->setObjectName(QStringLiteral("scanCount"));
    counter->addWidget(m_count, 0, Qt::AlignHCenter);
    m_bar->setParent(card());
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(300);
    m_bar->setFixedHeight(6);
    counter->addWidget(m_bar, 0, Qt::AlignHCenter);
    column()->addLayout(counter);
    // Starts with the count and bar hidden, as no total is known yet.
    setProgress(0, 0);
}

// A total of 0 or less hides both widgets and clears the text, so no old count remains. The bar
// clamps the processed number but the text shows it as given: 12 of 10 fills the bar and still
// reads 12.
void ScanCountCard::setProgress(int processed, int total)
{
    const bool shown = total > 0;
    m_count->setVisible(shown);
    m_bar->setVisible(shown);
    if (!shown) {
        m_count->clear();
        return;
    }
    const QLocale locale;
    m_count->setText(
        QStringLiteral("%1 of %2")
            .arg(locale.toString(processed), counted(total, u"photo", u"photos", true)));
    m_bar->setRange(0, std::max(total, 1));
    m_bar->setValue(std::clamp(processed, 0, std::max(total, 1)));
}

// isVisibleTo asks whether the label would show if this card did, so the text is available even
// while the card sits on a page that isn't current.
QString ScanCountCard::countText() const
{
    return m_count->isVisibleTo(this) ? m_count->text() : QString();
}

QWidget* makeDivider(QWidget* parent, Qt::Orientation orientation)
{
    auto* line = new QWidget(parent);
    // A plain QWidget fills itself from its palette's Window colour when this is set, so the line
    // needs no paint code.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, white(0.1));
    line->setPalette(palette);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

// The holder keeps a fixed place in the stack while showNone replaces what is inside it, so the
// index of nonePage never shifts.
ScanScreenPages::ScanScreenPages(QWidget* parent)
    : QStackedWidget(parent)
    , m_noneHolder(new QWidget(this))
{
    auto* noneLayout = new QVBoxLayout(m_noneHolder);
    noneLayout->setContentsMargins(0, 0, 0, 0);
}

// Call once, before showFor or a scan report, which use the stored pointers. The insertions follow
// the order of Page because showFor passes its values as stack indexes.
void ScanScreenPages::setPages(QWidget* noPhotos, ScanPromptCard* prompt, ScanCountCard* scanning,
                               QWidget* results, ScanScreenTexts texts)
{
    m_prompt = prompt;
    m_scanning = scanning;
    m_texts = std::move(texts);
    insertWidget(noPhotosPage, noPhotos);
    insertWidget(promptPage, prompt);
    insertWidget(scanningPage, scanning);
    insertWidget(nonePage, m_noneHolder);
    insertWidget(resultsPage, results);
}

// Resets the stored counts so a second scan doesn't begin with the numbers of the last; the card
// itself gets them in showFor.
void ScanScreenPages::startScan(int total)
{
    m_isScanning = true;
    m_processed = 0;
    m_total = total;
}

void ScanScreenPages::scanProgressed(int processed, int total)
{
    m_processed = processed;
    m_total = total;
    if (m_isScanning)
        m_scanning->setProgress(processed, total);
}

// Nothing here resets m_hasScanned, so after one finished scan an empty outcome shows the
// nothing-found page instead of the prompt.
void ScanScreenPages::scanFinished()
{
    m_hasScanned = true;
    m_isScanning = false;
}

// The first matching case wins. With no photos the no-photos page shows even during a scan; a
// running scan hides earlier results; and found = true brings up the results without any scan.
ScanScreenPages::Page ScanScreenPages::showFor(qsizetype photoCount, bool found,
                                               const std::function<void()>& refreshResults)
{
    Page page = promptPage;
    if (photoCount == 0)
        page = noPhotosPage;
    else if (m_isScanning)
        page = scanningPage;
    else if (m_hasScanned || found)
        page = found ? resultsPage : nonePage;

    const QString count = counted(photoCount, u"photo", u"photos", true);
    switch (page) {
    case promptPage:
        m_prompt->setText(m_texts.prompt.arg(count));
        break;
    case scanningPage:
        // Replays the stored counts, as startScan doesn't touch the card.
        m_scanning->setProgress(m_processed, m_total);
        break;
    case nonePage:
        showNone(new EmptyStateView(m_texts.noneSymbol, m_texts.noneTitle,
                                    photoCount == 1 ? m_texts.noneSubtitleOne
                                                    : m_texts.noneSubtitle.arg(count)));
        // showNone has already switched the page, so the call below is skipped.
        return page;
    case resultsPage:
        refreshResults();
        break;
    case noPhotosPage:
        break;
    }
    setCurrentIndex(page);
    return page;
}

void ScanScreenPages::showNone(QWidget* none)
{
    // Deleting a widget also removes it from its layout; on the first call m_none is null, and
    // delete does nothing.
    delete m_none;
    m_none = none;
    m_noneHolder->layout()->addWidget(m_none);
    setCurrentIndex(nonePage);
}

// Named IDs pile up until the next photosChanged, so a flag change must be announced before the
// list change it belongs to.
PhotoListWatch::PhotoListWatch(AppState& appState, std::function<bool(const PhotoItem&)> moved,
                               std::function<void(bool rebuild)> changed, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_moved(std::move(moved))
    , m_changed(std::move(changed))
{
    connect(&appState, &AppState::photoFlagsChanged, this,
            [this](const QList<QString>& ids) { m_namedIDs += ids; });
    connect(&appState, &AppState::photosChanged, this, &PhotoListWatch::photosChanged);
}

void PhotoListWatch::photosChanged()
{
    // Takes the IDs and empties the member first, so IDs arriving while m_changed runs are kept
    // for the next change.
    const QList<QString> named = std::exchange(m_namedIDs, {});
    bool rebuild = !m_appState.isFlagsOnlyChange();
    // Stops at the first photo that moved: if the second of three has, the third isn't looked up.
    // After a change beyond flags the loop doesn't run at all.
    for (qsizetype i = 0; !rebuild && i < named.size(); ++i) {
        const PhotoItem* item = m_appState.photoWithID(named.at(i));
        // An ID without a photo in the list can't ask for a rebuild.
        rebuild = item && m_moved(*item);
    }
    m_changed(rebuild);
}

// The labels belong to page at once, but the column has no parent until the caller adds it to a
// layout.
ResultsTitle makeResultsTitle(QWidget* page, const QString& titleName, const QString& totalsName)
{
    ResultsTitle made;
    made.column = new QVBoxLayout;
    made.column->setSpacing(2);
    made.title = new TextLabel({}, TextStyles::font(TextStyle::title2, QFont::DemiBold),
                               Theme::textPrimary(), page);
    made.title->setObjectName(titleName);
    made.totals =
        new TextLabel({}, TextStyles::font(TextStyle::subheadline), Theme::textSecondary(), page);
    made.totals->setObjectName(totalsName);
    made.column->addWidget(made.title);
    made.column->addWidget(made.totals);
    return made;
}

ResultsPage makeResultsPage(QWidget* page, const QString& titleName, const QString& totalsName)
{
    ResultsPage made;
    // Installs the column as the layout of page, which must not have one yet.
    made.column = new QVBoxLayout(page);
    made.column->setContentsMargins(0, 0, 0, 0);
    made.column->setSpacing(0);
    made.header = new QHBoxLayout;
    made.header->setContentsMargins(16, 16, 16, 16);
    const ResultsTitle titles = makeResultsTitle(page, titleName, totalsName);
    made.title = titles.title;
    made.totals = titles.totals;
    made.header->addLayout(titles.column);
    // Pushes whatever the caller adds to the header later to the trailing edge.
    made.header->addStretch(1);
    made.column->addLayout(made.header);
    made.column->addWidget(makeDivider(page));
    return made;
}

} // namespace orvanta
