/*
 * Builds and drives the category review screen, a stack of two pages: a title row over a sectioned
 * photo grid, and an empty state. A new cleanup summary in AppState runs summaryChanged, which
 * renews m_content and the grid's model; a toggle changes m_expanded and runs refresh alone.
 * Summary, m_content, model and open flags list the categories in one order, so a section index
 * fits them all. Headers paints from m_content by reference, so m_content has to be current before
 * the grid asks for headers.
 */
#include "ui/cleanup/category_review_view.h"

#include "cleanup/smart_cleanup_marking.h"
#include "state/app_state.h"
#include "ui/browse/photo_tile_delegate.h"
#include "ui/browse/sectioned_photo_grid_view.h"
#include "ui/browse/sectioned_photo_model.h"
#include "ui/browse/thumbnail_source.h"
#include "ui/cleanup/cleanup_category_style.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// The values are the indexes in m_pages, so the pages must be inserted there in this order.
enum Page { sectionsPage, emptyPage };

constexpr double kTileSize = 120;
constexpr double kTileInset = 4;
constexpr int kChevronWidth = 20;
constexpr int kHeaderPadding = 12;

// Measures of the grid. A cell is the tile plus its inset on both sides, 120 + 2 * 4 = 128 wide,
// and a column may grow to 160 + 2 * 4 = 168.
SectionedPhotoGridView::Spec gridSpec()
{
    SectionedPhotoGridView::Spec spec;
    spec.layout.padding = 20;
    spec.layout.sectionSpacing = 16;
    // 12 + 32 + 12 = 56: the padding paintHeader takes off again leaves exactly the 32 its symbol
    // tile needs.
    spec.layout.headerHeight = kHeaderPadding + 32 + kHeaderPadding;
    spec.layout.headerToGrid = 0;
    spec.layout.grid = {.minimumColumn = kTileSize + 2 * kTileInset,
                        .maximumColumn = 160 + 2 * kTileInset,
                        .columnSpacing = 10,
                        .rowSpacing = 10,
                        .padding = 10,
                        .cellWidth = kTileSize + 2 * kTileInset};
    spec.gridBackground = white(0.035);
    spec.gridCornerRadius = 10;
    spec.tileInset = kTileInset;
    return spec;
}

} // namespace

// Paints a section's header row and places its "Mark All" button before the chevron.
class CategoryReviewView::Headers : public SectionHeaderDelegate {
public:
    // Keeps a reference, not a copy, so what refresh assigns to the view's m_content is seen here
    // without another call. The content must outlive this object.
    explicit Headers(const CategoryReviewContent& content)
        : m_content(content)
    {
    }

    void paintHeader(QPainter& p, const QRectF& rect, int section, bool expanded,
                     bool hovered) const override
    {
        // The grid's section count and m_content change at different moments in summaryChanged, so
        // an index can lie past the end of the content; such a header is left unpainted.
        if (section < 0 || section >= m_content.sections.size())
            return;
        const CategoryReviewContent::Section& s = m_content.sections.at(section);
        const CleanupCategoryStyle style = CleanupCategoryStyle::of(s.category);
        QPainterPath shape;
        // A stroke one unit wide is centred on its path; half a unit of inset keeps it inside the
        // rectangle.
        shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.fillPath(shape, white(hovered ? 0.1 : 0.07));
        p.setPen(QPen(white(0.07), 1));
        p.drawPath(shape);

        const QRectF inner =
            rect.adjusted(kHeaderPadding, kHeaderPadding, -kHeaderPadding, -kHeaderPadding);
        const QRectF tile(inner.left(), inner.center().y() - 16, 32, 32);
        QPainterPath tileShape;
        tileShape.addRoundedRect(tile, 6, 6);
        p.fillPath(tileShape, withOpacity(style.color, 0.15));
        Symbols::paint(p, tile, style.symbol, style.color,
                       TextStyles::metrics(TextStyle::title3).size);

        // From here x runs from left to right: symbol tile, title, count badge, with gaps of 12.
        // The title is laid out at its full measured width, without eliding.
        double x = tile.right() + 12;
        const QFont headline = TextStyles::font(TextStyle::headline);
        p.setFont(headline);
        p.setPen(Theme::textPrimary());
        const double titleWidth = QFontMetricsF(headline).horizontalAdvance(style.title);
        p.drawText(QRectF(x, inner.top(), titleWidth + 1, inner.height()), Qt::AlignVCenter,
                   style.title);
        x += titleWidth + 12;

        const QFont badgeFont = TextStyles::font(TextStyle::subheadline, QFont::DemiBold);
        const QFontMetricsF badgeMetrics(badgeFont);
        // 16 more than the text gives 8 on each side, and a corner radius of half the height
        // rounds the ends into a capsule.
        const QRectF badge(x, inner.center().y() - (badgeMetrics.height() + 4) / 2,
                           badgeMetrics.horizontalAdvance(s.countText) + 16,
                           badgeMetrics.height() + 4);
        QPainterPath capsule;
        capsule.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        p.fillPath(capsule, style.color);
        p.setFont(badgeFont);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, s.countText);

        // From the right: the chevron, the button (a widget), the size.
        const QRectF chevron(inner.right() - kChevronWidth, inner.top(), kChevronWidth,
                             inner.height());
        Symbols::paint(p, chevron, expanded ? u"chevron.up" : u"chevron.down",
                       Theme::textSecondary(), 14);
        const QFont sizeFont = TextStyles::font(TextStyle::subheadline);
        p.setFont(sizeFont);
        p.setPen(Theme::textSecondary());
        // Has to mirror buttonRect, as the button is a widget this painter doesn't draw. In a
        // header from 0 to 1000 with a button 70 wide, the chevron starts at 968, the button at
        // 886, and the size text ends at 874.
        const double sizeRight = chevron.left() - 12 - m_buttonWidth - 12;
        p.drawText(
            QRectF(badge.right() + 12, inner.top(), sizeRight - badge.right() - 12, inner.height()),
            Qt::AlignRight | Qt::AlignVCenter, s.sizeText);
    }

    // Gives the grid a new button and notes its width for paintHeader, which gets no button to
    // measure. The method is const, hence the mutable member; until the first call paintHeader
    // reckons with 70.
    QAbstractButton* makeButton() const override
    {
        auto* button = new ActionButton(QStringLiteral("Mark All"), ActionButton::Style::bordered,
                                        ActionButton::ControlSize::small);
        button->setFocusPolicy(Qt::NoFocus);
        button->setObjectName(QStringLiteral("sectionMarkAll"));
        m_buttonWidth = button->sizeHint().width();
        return button;
    }

    QRect buttonRect(const QRect& header, const QAbstractButton& button) const override
    {
        const QSize size = button.sizeHint();
        // QRect::right() is left + width - 1, so the 1 restores the true edge. For a header 1000
        // wide and a button 70 wide: 999 + 1 - 12 - 20 - 12 - 70 = 886, the place paintHeader
        // keeps free.
        return QRect(header.right() + 1 - kHeaderPadding - kChevronWidth - 12 - size.width(),
                     header.top() + (header.height() - size.height()) / 2, size.width(),
                     size.height());
    }

private:
    const CategoryReviewContent& m_content;
    mutable int m_buttonWidth = 70;
};

// The initialisers run in the order the header declares the members, and several lean on earlier
// ones: the requester reads m_services (the parameter has been moved from by then), the delegate
// takes the requester and the grid, and Headers binds to m_content. Keep that order when adding
// members. The listed categories start open.
CategoryReviewView::CategoryReviewView(AppState& appState, CategoryReviewServices services,
                                       QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_services(std::move(services))
    , m_expanded({CleanupCategory::duplicates, CleanupCategory::similar, CleanupCategory::blurry,
                  CleanupCategory::screenshots, CleanupCategory::livePhotos,
                  CleanupCategory::largeVideos})
    , m_requester(new ThumbnailRequester(
          m_services.tileThumbnails ? m_services.tileThumbnails : MediaThumbnailSource::gridTiles(),
          m_services.thumbnailEnvironment, this))
    , m_model(new SectionedPhotoModel(appState, this))
    , m_grid(new SectionedPhotoGridView(gridSpec()))
    , m_delegate(new PhotoTileDelegate(appState, m_requester, m_grid))
    , m_headers(std::make_unique<Headers>(m_content))
    , m_pages(new QStackedWidget(this))
    , m_empty(new EmptyStateView(QStringLiteral("list.bullet.rectangle"),
                                 QStringLiteral("No Cleanup Results"),
                                 QStringLiteral("Run Smart Cleanup first to see categories here."),
                                 QStringLiteral("Smart Cleanup"),
                                 [&appState] { appState.setCurrentScreen(Screen::smartCleanup); }))
    , m_title(
          new TextLabel({}, TextStyles::font(TextStyle::title2, QFont::Bold), Theme::textPrimary()))
    , m_subtitle(
          new TextLabel({}, TextStyles::font(TextStyle::subheadline), Theme::textSecondary()))
    , m_markAll(new ActionButton(QStringLiteral("Mark All Recommended"),
                                 ActionButton::Style::borderedProminent))
    , m_toggleAll(new ActionButton(QStringLiteral("Collapse All"), ActionButton::Style::bordered))
{
    setObjectName(QStringLiteral("categoryReview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_pages);

    auto* sections = new QWidget;
    auto* sectionColumn = new QVBoxLayout(sections);
    sectionColumn->setContentsMargins(0, 0, 0, 0);
    sectionColumn->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20 + 8, 8);
    header->setSpacing(16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    m_title->setObjectName(QStringLiteral("reviewTitle"));
    m_subtitle->setObjectName(QStringLiteral("reviewSubtitle"));
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addLayout(titles);
    header->addStretch(1);
    m_markAll->setSymbol(QStringLiteral("checkmark.circle"));
    m_markAll->setTint(Theme::systemOrange());
    m_markAll->setObjectName(QStringLiteral("markAllRecommended"));
    m_toggleAll->setObjectName(QStringLiteral("toggleAll"));
    // Without a focus policy a click on these buttons leaves the keyboard focus where it was, as
    // with the section buttons.
    m_markAll->setFocusPolicy(Qt::NoFocus);
    m_toggleAll->setFocusPolicy(Qt::NoFocus);
    header->addWidget(m_markAll);
    header->addWidget(m_toggleAll);
    sectionColumn->addLayout(header);

    m_grid->setItemDelegate(m_delegate);
    m_grid->setSectionedModel(m_model);
    m_grid->setHeaderDelegate(m_headers.get());
    m_grid->showOnScreen(m_requester, appState.fileAccessGeneration());
    sectionColumn->addWidget(m_grid, 1);
    // Adding a page makes the stack its parent; the grid hangs below it through the sections page,
    // which the destructor relies on.
    m_pages->insertWidget(sectionsPage, sections);
    m_pages->insertWidget(emptyPage, m_empty);

    connect(m_markAll, &QAbstractButton::clicked, this, &CategoryReviewView::markAllRecommended);
    connect(m_toggleAll, &QAbstractButton::clicked, this, &CategoryReviewView::toggleAll);
    connect(m_grid, &SectionedPhotoGridView::headerClicked, this,
            &CategoryReviewView::toggleSection);
    connect(m_grid, &SectionedPhotoGridView::headerButtonClicked, this,
            &CategoryReviewView::markSection);
    // Goes straight to AppState; this view has no part in marking a single photo.
    connect(m_grid, &SectionedPhotoGridView::photoClicked, &m_appState, &AppState::toggleMark);
    connect(&appState, &AppState::cleanupSummaryChanged, this, &CategoryReviewView::summaryChanged);
    connect(&appState, &AppState::fileAccessGenerationChanged, this,
            [this] { m_grid->setFileAccessGeneration(m_appState.fileAccessGeneration()); });
    // The signal reports later changes only, so a summary that already exists is loaded here;
    // without one this selects the empty page.
    summaryChanged();
}

// Members are destroyed before QWidget deletes its children, so without the explicit delete
// m_headers would be gone while the grid still pointed at it. Deleting a child also takes it off
// its parent's list, so it isn't deleted twice.
CategoryReviewView::~CategoryReviewView()
{
    // The grid's pooled buttons and painting use the headers: the grid goes first.
    delete m_pages;
}

// Loads the photos of the current summary into the model, one list per category. With no summary
// the lists stay empty, which clears the model. m_expanded is untouched, so a category keeps its
// open or closed state from one result to the next.
void CategoryReviewView::summaryChanged()
{
    QList<QList<PhotoItem>> sections;
    if (const auto& summary = m_appState.cleanupSummary())
        for (const CleanupCategoryEntry& entry : summary->categories)
            sections.append(entry.items);
    // Runs before the model changes so that headers requested during setSections find the new
    // content; the second refresh hands the open flags to the grid again once its sections are in
    // place.
    refresh();
    m_model->setSections(std::move(sections));
    refresh();
}

// Derives everything but the photos from the summary and m_expanded: texts, page, toggle button
// and the grid's open flags. It leaves the model alone, so opening or closing a section doesn't
// reload the photo lists.
void CategoryReviewView::refresh()
{
    const auto& summary = m_appState.cleanupSummary();
    m_content = CategoryReviewContent::make(summary ? &*summary : nullptr, m_expanded);
    m_pages->setCurrentIndex(m_content.isEmpty ? emptyPage : sectionsPage);
    m_title->setText(m_content.titleText);
    m_subtitle->setText(m_content.subtitleText);
    m_toggleAll->setText(m_content.toggleText);
    m_toggleAll->setSymbol(m_content.toggleSymbol);
    // One flag per section, matched to the grid's sections by position.
    std::vector<bool> open;
    for (const CategoryReviewContent::Section& section : m_content.sections)
        open.push_back(section.expanded);
    m_grid->setExpanded(open);
}

void CategoryReviewView::markAllRecommended()
{
    if (const auto& summary = m_appState.cleanupSummary())
        smart_cleanup::markAllRecommended(m_appState, *summary);
}

// Checks the index against the current summary, from which the items are taken, so an index from
// the grid that no longer fits does nothing.
void CategoryReviewView::markSection(int section)
{
    const auto& summary = m_appState.cleanupSummary();
    if (summary && section >= 0 && section < summary->categories.size())
        smart_cleanup::markRecommended(m_appState, *summary, summary->categories.at(section).items);
}

// With any category in the set, a click empties it; the next click fills it with the summary's
// categories. Without a summary the set stays as it is.
void CategoryReviewView::toggleAll()
{
    if (const auto& summary = m_appState.cleanupSummary()) {
        m_expanded = CategoryReviewContent::toggledAll(*summary, m_expanded);
        refresh();
    }
}

void CategoryReviewView::toggleSection(int section)
{
    if (section < 0 || section >= m_content.sections.size())
        return;
    // The open state is stored by category, not by index, so it still fits when a new summary
    // orders its categories differently.
    const CleanupCategory category = m_content.sections.at(section).category;
    // QSet::remove returns false when the value was absent, meaning the section was closed and is
    // now to be opened.
    if (!m_expanded.remove(category))
        m_expanded.insert(category);
    refresh();
}

} // namespace orvanta
