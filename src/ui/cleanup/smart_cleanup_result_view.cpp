/*
 * Shows a finished analysis as a scrolling column: a header with the space to free, a grid of
 * category cards and a row of actions. The fixed parts are built once in the constructor, while
 * refresh throws the cards away and builds new ones from the content. placeCards then spreads them
 * over as many columns as the viewport holds, and runs again when the view is resized. The view
 * acts on nothing itself; clicks on cards and buttons leave it as signals.
 */
#include "ui/cleanup/smart_cleanup_result_view.h"

#include "ui/cleanup/smart_cleanup_cards.h"
#include "ui/kit/action_button.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta {

namespace {

// The same limits that CleanupCategoryCard sets as its own minimum and maximum width; the column
// count is only right while the two agree.
constexpr int kMinColumn = 200;
constexpr int kMaxColumn = 280;
constexpr int kSpacing = 16;

// The summary header's rounded, lightly lit background.
class HeaderPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The shadow starts 2 below the top and the panel ends 2 above the bottom, so a strip of
    // shadow shows under the panel's lower edge.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shadow;
        shadow.addRoundedRect(QRectF(rect()).adjusted(0, 2, 0, 0), 16, 16);
        p.fillPath(shadow, black(0.05));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 16, 16);
        p.fillPath(shape, white(0.07));
    }
};

} // namespace

SmartCleanupResultView::SmartCleanupResultView(QWidget* parent)
    : QScrollArea(parent)
    , m_freeable(new TextLabel({}, TextStyles::systemFont(48, QFont::Bold),
                               Theme::accentColor(Screen::smartCleanup)))
    , m_items(new TextLabel({}, TextStyles::font(TextStyle::subheadline), Theme::textSecondary()))
    , m_grid(new QWidget)
    , m_gridLayout(new QGridLayout(m_grid))
    , m_cleanAll(new ActionButton(QStringLiteral("Clean All Recommended"),
                                  ActionButton::Style::borderedProminent,
                                  ActionButton::ControlSize::large))
    , m_review(new ActionButton(QStringLiteral("Review Category by Category"),
                                ActionButton::Style::bordered, ActionButton::ControlSize::large))
    , m_reanalyze(new ActionButton(QStringLiteral("Re-Analyze"), ActionButton::Style::bordered,
                                   ActionButton::ControlSize::regular))
{
    setObjectName(QStringLiteral("smartCleanupResult"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport's width independent of the content's height,
    // so the column count cannot flip back and forth as a bar comes and goes.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget;
    // The screen's background shows through.
    for (QWidget* layer : {static_cast<QWidget*>(this), viewport(), content}) {
        // The transparent colours are needed besides the flag: QScrollArea::setWidget turns the
        // content's auto-fill on again, and it then fills with this Window colour.
        QPalette clear = layer->palette();
        clear.setColor(QPalette::Window, Qt::transparent);
        clear.setColor(QPalette::Base, Qt::transparent);
        layer->setPalette(clear);
        layer->setAutoFillBackground(false);
    }
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);

    auto* header = new HeaderPanel;
    auto* headerColumn = new QVBoxLayout(header);
    // The bottom margin is 2 larger because HeaderPanel's fill ends 2 above its lower edge; this
    // leaves 28 inside the fill both above and below.
    headerColumn->setContentsMargins(28, 28, 28, 30);
    headerColumn->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addStretch(1);
    titleRow->addWidget(new SymbolView(QStringLiteral("sparkles"),
                                       TextStyles::metrics(TextStyle::title).size,
                                       Theme::systemYellow()));
    titleRow->addWidget(new TextLabel(QStringLiteral("You can free"),
                                      TextStyles::font(TextStyle::title2), Theme::textSecondary()));
    titleRow->addStretch(1);
    headerColumn->addLayout(titleRow);
    m_freeable->setObjectName(QStringLiteral("freeableSpace"));
    m_freeable->setAlignment(Qt::AlignHCenter);
    m_items->setObjectName(QStringLiteral("itemsAcross"));
    m_items->setAlignment(Qt::AlignHCenter);
    headerColumn->addWidget(m_freeable);
    headerColumn->addWidget(m_items);
    column->addWidget(header);

    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(kSpacing);
    column->addWidget(m_grid, 0, Qt::AlignHCenter);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 8, 0, 0);
    actions->setSpacing(16);
    m_cleanAll->setSymbol(QStringLiteral("sparkles"));
    m_cleanAll->setTint(Theme::accentColor(Screen::smartCleanup));
    m_cleanAll->setObjectName(QStringLiteral("cleanAllButton"));
    m_review->setSymbol(QStringLiteral("list.bullet.rectangle"));
    m_review->setObjectName(QStringLiteral("reviewByCategoryButton"));
    m_reanalyze->setSymbol(QStringLiteral("arrow.clockwise"));
    m_reanalyze->setObjectName(QStringLiteral("reanalyzeButton"));
    for (ActionButton* button : {m_cleanAll, m_review, m_reanalyze})
        button->setFocusPolicy(Qt::NoFocus);
    actions->addWidget(m_cleanAll);
    actions->addWidget(m_review);
    actions->addStretch(1);
    actions->addWidget(m_reanalyze);
    column->addLayout(actions);
    column->addStretch(1);
    setWidget(content);

    connect(m_cleanAll, &QAbstractButton::clicked, this,
            &SmartCleanupResultView::cleanAllRequested);
    connect(m_review, &QAbstractButton::clicked, this, &SmartCleanupResultView::reviewRequested);
    connect(m_reanalyze, &QAbstractButton::clicked, this,
            &SmartCleanupResultView::reanalyzeRequested);
}

// Without a summary the content brings empty texts, no cards and canCleanAll false, which clears
// the view and disables both buttons.
void SmartCleanupResultView::refresh(const SmartCleanupContent& content)
{
    m_freeable->setText(content.freeableText);
    m_items->setText(content.itemsText);
    m_cleanAll->setEnabled(content.canCleanAll);
    m_review->setEnabled(content.canCleanAll);
    // The cards are deleted at once, and their entries leave the grid layout with them. Pointers
    // taken from cards() earlier are invalid from here on.
    qDeleteAll(m_cards);
    m_cards.clear();
    for (const SmartCleanupContent::Card& card : content.cards) {
        auto* widget =
            new CleanupCategoryCard(card.category, card.countText, card.sizeText, m_grid);
        widget->setObjectName(QStringLiteral("categoryCard"));
        // The category is captured by value, since card refers to an element of a content that may
        // be gone by the time of the click.
        connect(widget, &QAbstractButton::clicked, this,
                [this, category = card.category] { Q_EMIT categoryClicked(category); });
        m_cards.append(widget);
    }
    // placeCards works with at least 1 column, so 0 never matches and the new cards are sure to be
    // placed.
    m_columns = 0;
    placeCards();
}

void SmartCleanupResultView::resizeEvent(QResizeEvent* event)
{
    // In a scroll area this event reports the viewport's new size, the width that placeCards
    // measures.
    QScrollArea::resizeEvent(event);
    placeCards();
}

void SmartCleanupResultView::placeCards()
{
    // 48 is the content column's left and right margin of 24 each. The floor of one card's width
    // covers a viewport that is still tiny or not laid out.
    const int width = std::max(kMinColumn, viewport()->width() - 48);
    // n columns need n * 200 + (n - 1) * 16, so one spacing is added before dividing by 216. A
    // viewport 700 wide leaves 652, and 668 / 216 gives 3 columns, which need 632.
    const int columns = std::max(1, (width + kSpacing) / (kMinColumn + kSpacing));
    // Most resize steps keep the column count, and the grid is left alone as long as every card is
    // already in it.
    if (columns == m_columns && !m_cards.isEmpty() && m_gridLayout->count() == m_cards.size())
        return;
    m_columns = columns;
    // takeAt hands over only the layout's item, so deleting it leaves the card itself alive as a
    // child of m_grid, ready to be added again.
    while (m_gridLayout->count() > 0)
        delete m_gridLayout->takeAt(0);
    // Row by row from the left: with 3 columns, card 4 lands in row 1, column 1. The limit set
    // afterwards is then 3 * 280 + 2 * 16 = 872.
    for (int i = 0; i < m_cards.size(); ++i)
        m_gridLayout->addWidget(m_cards.at(i), i / columns, i % columns, Qt::AlignHCenter);
    // The grid as a whole stays centred, no wider than its columns at their widest.
    m_grid->setMaximumWidth(columns * kMaxColumn + (columns - 1) * kSpacing);
}

} // namespace orvanta
