/*
 * Offers two kinds of comparison on a centred card and hands the chosen one on; no scanning
 * happens here. The constructor builds both pages once and leaves the changing texts empty, and
 * refresh() fills them from two inputs, the photo list in AppState and m_mode. A click on a mode
 * card goes through setMode(), which stores the mode and refreshes, while the scan button passes
 * the stored mode to markQuestions.
 */
#include "ui/review/find_duplicates_view.h"

#include "state/app_state.h"
#include "state/mark_questions.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/glass_card.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// The row behind the two mode cards.
class ModeCardRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(white(0.06));
        p.setPen(QPen(white(0.1), 1));
        // The half-pixel inset keeps the 1-pixel outline inside the widget: on a row 380 wide the
        // line runs along x = 0.5 and covers the first pixel column whole, where a line at x = 0
        // would lose its outer half.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

} // namespace

FindDuplicatesView::FindDuplicatesView(AppState& appState, const QColor& accentColor,
                                       QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_accent(accentColor)
{
    m_pages = new QStackedLayout(this);
    m_empty = new EmptyStateView(
        QStringLiteral("rectangle.on.rectangle"), QStringLiteral("No Photos Loaded"),
        QStringLiteral("Add photos from your library or a folder first."),
        QStringLiteral("Open Browser"), [this] { m_appState.setCurrentScreen(Screen::browser); },
        std::nullopt, {}, this);
    m_pages->addWidget(m_empty);

    m_main = new QWidget(this);
    auto* outer = new QVBoxLayout(m_main);
    auto* card = new GlassCard(GlassCardModifier{20, 0}, m_main);
    // With side margins of 36 this leaves 460 - 72 = 388, enough for the 380-wide texts and mode
    // row. Widening those past 388 means widening the card too.
    card->setFixedWidth(460);
    // The maximum policy keeps the card from growing beyond its content's height, so the stretches
    // above and below take the spare room and centre it.
    card->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    outer->addStretch();
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch();
    auto* column = card->contentLayout();
    column->setContentsMargins(36, 36, 36, 36);
    column->setSpacing(32);

    auto* symbol = new SymbolView(QStringLiteral("rectangle.on.rectangle"), 56, m_accent, card);
    symbol->setWeight(QFont::Light);
    symbol->setGlow(withOpacity(m_accent, 0.5), 20);
    column->addWidget(symbol, 0, Qt::AlignHCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(8);
    auto* title = new TextLabel(QStringLiteral("Find Duplicates"),
                                TextStyles::font(TextStyle::title2, QFont::DemiBold),
                                Theme::textPrimary(), card);
    title->setAlignment(Qt::AlignHCenter);
    // Created without text; refresh() writes the photo count into it.
    m_subtitle = new TextLabel(QString(), TextStyles::font(TextStyle::subheadline),
                               Theme::textSecondary(), card);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setWordWrap(true);
    // A wrapped label gets its height from a fixed width.
    m_subtitle->setFixedWidth(380);
    titles->addWidget(title, 0, Qt::AlignHCenter);
    titles->addWidget(m_subtitle, 0, Qt::AlignHCenter);
    column->addLayout(titles);

    auto* modes = new QVBoxLayout;
    modes->setSpacing(8);
    auto* row = new ModeCardRow(card);
    row->setFixedWidth(380);
    auto* cards = new QHBoxLayout(row);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(0);
    m_exact = new ActionButton(QStringLiteral("Exact Duplicates"), ActionButton::Style::plain,
                               ActionButton::ControlSize::large, row);
    m_exact->setSymbol(QStringLiteral("equal.square"));
    m_similar = new ActionButton(QStringLiteral("Similar Photos"), ActionButton::Style::plain,
                                 ActionButton::ControlSize::large, row);
    m_similar->setSymbol(QStringLiteral("photo.stack"));
    for (ActionButton* modeCard : {m_exact, m_similar}) {
        modeCard->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Each card is at least 190 - 6 = 184 wide. Two make 368, and with the row's side margins
        // of 3 that is 374, so they fit into 380 and the expanding policy shares out the last 6.
        modeCard->setMinimumWidth(380 / 2 - 6);
        cards->addWidget(modeCard);
    }
    // Replaces the zero margins set above. The 3 pixels keep the buttons off the outline that
    // ModeCardRow paints around them.
    cards->setContentsMargins(3, 3, 3, 3);
    connect(m_exact, &ActionButton::clicked, this,
            [this] { setMode(ComparisonMode::duplicateFiles); });
    connect(m_similar, &ActionButton::clicked, this,
            [this] { setMode(ComparisonMode::similarPhotos); });
    modes->addWidget(row, 0, Qt::AlignHCenter);
    m_description = new TextLabel(QString(), TextStyles::font(TextStyle::caption),
                                  Theme::textSecondary(), card);
    m_description->setAlignment(Qt::AlignHCenter);
    m_description->setWordWrap(true);
    m_description->setFixedWidth(380);
    modes->addWidget(m_description, 0, Qt::AlignHCenter);
    column->addLayout(modes);

    // Has no title yet; refresh() sets it and then works out the width from it.
    m_scan = new ActionButton(QString(), ActionButton::Style::borderedProminent,
                              ActionButton::ControlSize::large, card);
    m_scan->setSymbol(QStringLiteral("magnifyingglass"));
    m_scan->setTint(m_accent);
    m_scan->setTextColor(Qt::white);
    m_scan->setMinimumWidth(240);
    m_scan->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_scan, &ActionButton::clicked, this, &FindDuplicatesView::startScan);
    column->addWidget(m_scan, 0, Qt::AlignHCenter);
    m_pages->addWidget(m_main);

    // Changes that touch only flags are skipped, because the screen shows nothing about single
    // photos, just their number and whether there are any.
    connect(&appState, &AppState::photosChanged, this, [this] {
        if (!m_appState.isFlagsOnlyChange())
            refresh();
    });
    // Comes last because it writes to nearly every widget made above, and it also picks the first
    // page.
    refresh();
}

// The number is inserted without digit grouping: 12500 gives "Scan 12500 photos".
QString FindDuplicatesView::subtitleText(qsizetype photoCount)
{
    return QStringLiteral("Scan %1 photos for exact duplicates or visually similar images.")
        .arg(photoCount);
}

// Any mode other than duplicateFiles gets the text for similar photos, here as in scanTitle() and
// refresh(), so a further mode would need its own case in all three.
QString FindDuplicatesView::descriptionText(ComparisonMode mode)
{
    return mode == ComparisonMode::duplicateFiles
               ? QStringLiteral("Finds photos with identical file content using SHA-256 hashing.")
               : QStringLiteral("Finds visually similar photos using perceptual hashing and "
                                "feature matching.");
}

QString FindDuplicatesView::scanTitle(ComparisonMode mode)
{
    return mode == ComparisonMode::duplicateFiles ? QStringLiteral("Scan Exact Duplicates")
                                                  : QStringLiteral("Scan Similar Photos");
}

// Tells which page the last refresh() chose.
bool FindDuplicatesView::showsEmptyState() const
{
    return m_pages->currentWidget() == m_empty;
}

// Only selects; the comparison waits for startScan(). The choice stays when the photo list
// changes, since nothing else in this class writes m_mode after construction.
void FindDuplicatesView::setMode(ComparisonMode mode)
{
    m_mode = mode;
    refresh();
}

void FindDuplicatesView::startScan()
{
    // A new comparison replaces the results and their marks: asked first while some are marked.
    markQuestions::startComparison(m_appState, m_mode);
}

void FindDuplicatesView::refresh()
{
    const PhotoList& photos = m_appState.photos();
    // Chosen on each refresh, so the screen switches by itself when the first photo arrives or the
    // last one goes. The texts below are set for the hidden page too, which has them ready when it
    // is shown.
    m_pages->setCurrentWidget(photos.isEmpty() ? static_cast<QWidget*>(m_empty) : m_main);
    m_subtitle->setText(subtitleText(photos.size()));
    m_description->setText(descriptionText(m_mode));
    m_scan->setText(scanTitle(m_mode));
    // Must follow setText(), because the size hint depends on the title. The button is never
    // narrower than 240: a hint of 210 gives 240, a hint of 265 gives 265.
    m_scan->setFixedWidth(std::max(240, m_scan->sizeHint().width()));
    const bool exact = m_mode == ComparisonMode::duplicateFiles;
    // The second flag is the negation of the first, so exactly one card is drawn as selected. Both
    // are restyled every time, which also takes the highlight off the card chosen before.
    for (auto [button, selected] : {std::pair{m_exact, exact}, std::pair{m_similar, !exact}}) {
        button->setButtonStyle(selected ? ActionButton::Style::borderedProminent
                                        : ActionButton::Style::plain);
        button->setTint(withOpacity(m_accent, 0.25));
        button->setTextColor(selected ? Qt::white : Theme::textSecondary());
    }
}

} // namespace orvanta
