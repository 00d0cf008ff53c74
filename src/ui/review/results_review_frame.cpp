/*
 * Hosts one review at a time between a header, an optional slider row and a footer, and lays out
 * that header by hand. AppState is the shared source: picker choices are written to it, and its
 * change signals lead back to rebuildContent or refreshHeader. rebuildContent refreshes the
 * header, deletes the old review and asks makeContent for the next. The constructor makes no
 * review, and hidden frames ignore the signals that would rebuild one, so rebuildContent has to be
 * called when a frame is brought up.
 */
#include "ui/review/results_review_frame.h"

#include "cleanup/smart_cleanup_marking.h"
#include "comparison/comparison_engine.h"
#include "state/app_state.h"
#include "state/matching_level_applier.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/review/all_in_one_view.h"
#include "ui/review/face_to_face_view.h"
#include "ui/review/matching_level_slider.h"
#include "ui/review/one_by_one_view.h"
#include "ui/review/results_footer.h"
#include "ui/review/results_presentation.h"
#include "ui/review/segmented_picker.h"
#include "ui/review/swipe_mode_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// A plain widget one pixel high whose filled background is the line: the frame shape draws
// nothing, so the colour has to go in through the Window role and autoFillBackground.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, white(0.1));
    line->setPalette(palette);
    return line;
}

} // namespace

ResultsReviewFrame::ResultsReviewFrame(AppState& appState, ThumbnailRequester* requester,
                                       bool smartCleanupReview, QWidget* parent,
                                       CategoryPageFactory pages)
    : QWidget(parent)
    , m_appState(appState)
    , m_requester(requester)
    , m_review(smartCleanupReview)
    , m_pages(std::move(pages))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new HeaderBar(m_review ? 12 : 8, this);
    HeaderBar* header = m_header;
    // The back button, category label and category picker exist just in a review frame, and the
    // title just in the other kind. The unused pointers stay null, so their accessors can return
    // null.
    if (m_review) {
        m_back = new ActionButton(QStringLiteral("Back"), ActionButton::Style::plain,
                                  ActionButton::ControlSize::regular, header);
        m_back->setSymbol(QStringLiteral("chevron.left"));
        m_back->setTextColor(Theme::textSecondary());
        m_back->setTint(Theme::textSecondary());
        connect(m_back, &ActionButton::clicked, this, [this] {
            // The review flag is cleared before the screen changes, so whatever reacts to the new
            // screen already finds the review ended.
            m_appState.setIsReviewingSmartCleanup(false);
            m_appState.setCurrentScreen(Screen::smartCleanup);
        });
        m_categoryLabel = new TextLabel(QString(), TextStyles::font(TextStyle::headline),
                                        Theme::textPrimary(), header);
        m_category = new SegmentedPicker(QStringLiteral("Category"), header);
        connect(m_category, &SegmentedPicker::activated, this,
                &ResultsReviewFrame::reviewCategoryChanged);
        header->addLeading(m_back);
        header->addLeading(m_categoryLabel);
        header->addLeading(m_category);
    } else {
        m_title = new TextLabel(QStringLiteral("Results"), TextStyles::font(TextStyle::headline),
                                Theme::textPrimary(), header);
        header->addLeading(m_title);
    }
    m_viewMode = new SegmentedPicker(QStringLiteral("View Mode"), header);
    QList<SegmentedPicker::Segment> segments;
    for (const auto& segment : results::viewModeSegments())
        segments.append({segment.title, segment.symbol});
    m_viewMode->setSegments(segments);
    m_viewMode->setMaximumPickerWidth(400);
    header->setTrailing(m_viewMode);
    // The index points into the same list the picker was filled from above, so segments must not
    // be filtered or reordered on one side alone.
    connect(m_viewMode, &SegmentedPicker::activated, this, [this](int index) {
        m_appState.setResultViewMode(results::viewModeSegments().at(index).mode);
    });
    column->addWidget(header);
    column->addWidget(divider(this));

    m_sliderRow = new QWidget(this);
    auto* sliderColumn = new QVBoxLayout(m_sliderRow);
    sliderColumn->setContentsMargins(0, 0, 0, 0);
    sliderColumn->setSpacing(0);
    auto* sliderPad = new QHBoxLayout;
    sliderPad->setContentsMargins(16, 6, 16, 6);
    m_slider = new MatchingLevelSlider(appState, m_sliderRow);
    sliderPad->addWidget(m_slider);
    sliderPad->addStretch();
    sliderColumn->addLayout(sliderPad);
    sliderColumn->addWidget(divider(m_sliderRow));
    column->addWidget(m_sliderRow);

    m_contentHost = new QVBoxLayout;
    m_contentHost->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_contentHost, 1);

    m_footerRow = new QWidget(this);
    auto* footerColumn = new QVBoxLayout(m_footerRow);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn->setSpacing(0);
    footerColumn->addWidget(divider(m_footerRow));
    m_footer = new ResultsFooter(appState, m_footerRow);
    footerColumn->addWidget(m_footer);
    column->addWidget(m_footerRow);

    // The picker's choice comes back as this signal, as does a mode change made elsewhere, so both
    // replace the review by the same path.
    connect(&appState, &AppState::resultViewModeChanged, this, [this] {
        if (isVisible())
            rebuildContent();
    });
    connect(&appState, &AppState::smartCleanupReviewCategoryChanged, this, [this] {
        if (m_review && isVisible())
            rebuildContent();
    });
    connect(&appState, &AppState::comparisonSettingsChanged, this,
            &ResultsReviewFrame::refreshHeader);
    connect(&appState, &AppState::cleanupSummaryChanged, this, &ResultsReviewFrame::refreshHeader);
    if (m_review)
        connect(&appState, &AppState::groupsChanged, this, [this] {
            // The similar and duplicate reviews switch between the groups and their empty state.
            if (!m_appState.isFlagsOnlyChange() && isVisible() &&
                m_contentHadGroups == m_appState.groups().isEmpty())
                rebuildContent();
        });
    // Has to come last, because it uses the picker, slider row and footer row made above.
    refreshHeader();
}

HeaderBar::HeaderBar(int spacing, QWidget* parent)
    : QWidget(parent)
    , m_spacing(spacing)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// The bar has no layout object, so a widget's place comes from the order of these calls, and
// updateGeometry tells the surrounding layout that the size hints have changed.
void HeaderBar::addLeading(QWidget* widget)
{
    widget->setParent(this);
    m_leading.append(widget);
    updateGeometry();
}

void HeaderBar::setTrailing(QWidget* widget)
{
    widget->setParent(this);
    m_trailing = widget;
    updateGeometry();
}

// Asks isHidden instead of isVisible: a child of a window not yet on screen is not visible, but it
// is not hidden either and must count when the size hints are first taken.
QList<QWidget*> HeaderBar::shownLeading() const
{
    QList<QWidget*> shown;
    for (QWidget* widget : m_leading)
        if (!widget->isHidden())
            shown.append(widget);
    return shown;
}

// Adds the widths and the gaps between them: widgets of 50, 60 and 70 with a spacing of 12 give
// 180 + 24 = 204. With nothing shown, the max keeps the gap count at 0 instead of -1. place uses
// the same expanded hint, so measuring and placing agree.
int HeaderBar::leadingWidth() const
{
    int width = 0;
    const QList<QWidget*> shown = shownLeading();
    for (QWidget* widget : shown)
        width += widget->sizeHint().expandedTo(widget->minimumSizeHint()).width();
    return width + m_spacing * std::max<int>(0, int(shown.size()) - 1);
}

int HeaderBar::lineHeight() const
{
    int height = 0;
    for (QWidget* widget : shownLeading())
        height = std::max(height, widget->sizeHint().height());
    if (m_trailing && !m_trailing->isHidden())
        height = std::max(height, m_trailing->sizeHint().height());
    return height;
}

// Tests the trailing widget at its minimum width, so it is squeezed before it wraps. With 200 of
// leading widgets, a spacing of 8 and a minimum of 300, one line needs 32 + 200 + 8 + 300 = 540.
// heightForWidth and place both decide by this test, which keeps the reserved height and the
// actual placing in agreement.
bool HeaderBar::fits(int width) const
{
    if (!m_trailing || m_trailing->isHidden())
        return true;
    return 2 * kMarginX + leadingWidth() + m_spacing + m_trailing->minimumSizeHint().width() <=
           width;
}

QSize HeaderBar::sizeHint() const
{
    int width = 2 * kMarginX + leadingWidth();
    if (m_trailing && !m_trailing->isHidden())
        width += m_spacing + m_trailing->sizeHint().width();
    return {width, 2 * kMarginY + lineHeight()};
}

// Takes the wider of the two lines instead of their sum, since the trailing widget can move below.
// The height is still that of one line; the extra height is asked for through heightForWidth.
QSize HeaderBar::minimumSizeHint() const
{
    int width = leadingWidth();
    if (m_trailing && !m_trailing->isHidden())
        width = std::max(width, m_trailing->minimumSizeHint().width());
    return {2 * kMarginX + width, 2 * kMarginY + lineHeight()};
}

// With a line height of 32 this gives 48 on one line and 16 + 64 + 6 = 86 on two. Both lines are
// given the height of the tallest shown widget.
int HeaderBar::heightForWidth(int width) const
{
    const int line = lineHeight();
    return 2 * kMarginY + (fits(width) ? line : 2 * line + kLineGap);
}

bool HeaderBar::event(QEvent* event)
{
    // A child shown, hidden or resized asks for a new layout.
    if (event->type() == QEvent::LayoutRequest) {
        // The first call lets the parent layout reconsider the bar's size; placing directly is
        // needed as well, because no resize event follows when that size stays the same.
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void HeaderBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// Sets the children's geometry by hand: leading widgets from the left at their hinted size,
// centred in the line, then the trailing widget against the right margin. Hidden widgets take no
// room.
void HeaderBar::place()
{
    const int line = lineHeight();
    int x = kMarginX;
    for (QWidget* widget : shownLeading()) {
        const QSize hint = widget->sizeHint().expandedTo(widget->minimumSizeHint());
        widget->setGeometry(x, kMarginY + (line - hint.height()) / 2, hint.width(), hint.height());
        x += hint.width() + m_spacing;
    }
    if (!m_trailing || m_trailing->isHidden())
        return;
    // On one line x already includes the gap after the last leading widget. At a width of 800 with
    // 200 of leading widgets and a spacing of 8, x is 224 and the room is 800 - 16 - 224 = 560.
    const bool oneLine = fits(width());
    // The picker takes the room it is given up to its natural width (at most its maximum).
    const int room = oneLine ? width() - kMarginX - x : width() - 2 * kMarginX;
    const QSize hint = m_trailing->sizeHint();
    // The upper bound is raised to the minimum width because std::clamp requires its low bound not
    // to exceed its high one.
    const int trailingWidth =
        std::clamp(room, m_trailing->minimumSizeHint().width(),
                   std::max(hint.width(), m_trailing->minimumSizeHint().width()));
    const int top = oneLine ? kMarginY + (line - hint.height()) / 2
                            : kMarginY + line + kLineGap + (line - hint.height()) / 2;
    m_trailing->setGeometry(width() - kMarginX - trailingWidth, top, trailingWidth, hint.height());
}

// The cast goes through the number, so the two category enums must keep equal values for equal
// categories.
QList<SmartCleanupReviewCategory>
ResultsReviewFrame::availableReviewCategories(const AppState& appState)
{
    QList<SmartCleanupReviewCategory> available;
    if (const auto& summary = appState.cleanupSummary())
        for (const CleanupCategoryEntry& entry : summary->categories)
            available.append(SmartCleanupReviewCategory(int(entry.category)));
    return available;
}

// Brings the header, slider row and footer row in line with AppState without touching the review
// inside, so it can run on settings and summary changes without losing the place in the review.
void ResultsReviewFrame::refreshHeader()
{
    const SmartCleanupReviewCategory category = m_appState.smartCleanupReviewCategory();
    const bool showsGroups = !m_review || results::reviewShowsGroups(category);
    {
        // Setting the index here mirrors AppState; the blocker keeps it from being taken for a
        // choice by the user and written back.
        const QSignalBlocker blocker(m_viewMode);
        const auto& segments = results::viewModeSegments();
        for (int i = 0; i < segments.size(); ++i)
            if (segments.at(i).mode == m_appState.resultViewMode())
                m_viewMode->setCurrentIndex(i);
    }
    m_viewMode->setVisible(showsGroups);
    m_footerRow->setVisible(showsGroups);
    m_sliderRow->setVisible(
        results::showsMatchingSlider(m_review, category, m_appState.comparisonSettings().mode));
    if (!m_review)
        return;
    // The categories of the summary; a summary without categories names the one under review.
    const QList<SmartCleanupReviewCategory> available = availableReviewCategories(m_appState);
    m_categoryLabel->setText(results::reviewCategoryLabel(category));
    // With fewer than two categories there is nothing to choose, so a plain label stands in for
    // the picker.
    m_categoryLabel->setVisible(available.size() < 2);
    m_category->setVisible(available.size() >= 2);
    const QSignalBlocker blocker(m_category);
    QList<SegmentedPicker::Segment> segments;
    // Stays at -1 when the category under review is not in the summary, and the picker is then
    // given that as its index.
    int current = -1;
    for (int i = 0; i < available.size(); ++i) {
        segments.append({results::reviewCategoryLabel(available.at(i)), QString()});
        if (available.at(i) == category)
            current = i;
    }
    m_category->setSegments(segments);
    // Allows 110 pixels for each segment, so three categories may take up to 330.
    m_category->setMaximumPickerWidth(static_cast<int>(available.size()) * 110);
    m_category->setCurrentIndex(current);
}

// Prepares the groups before it changes the category: the category signal rebuilds the review,
// which reads AppState's groups as it is made. Setting the category first would build the new
// review from the old category's groups. Categories other than similar and duplicates leave the
// groups as they are.
void ResultsReviewFrame::reviewCategoryChanged(int index)
{
    const QList<SmartCleanupReviewCategory> available = availableReviewCategories(m_appState);
    const auto& summary = m_appState.cleanupSummary();
    if (!summary || index < 0 || index >= available.size())
        return;
    const SmartCleanupReviewCategory category = available.at(index);
    // Groups as the list has them now: only listed photos, with their current marks and locks.
    if (category == SmartCleanupReviewCategory::similar) {
        QList<PhotoGroup> groups;
        // Regroups at the current matching level, so a slider change is kept on return to this
        // category. Without an engine, or when regrouping finds nothing, the summary's own groups
        // are used.
        if (const auto& engine = m_appState.lastComparisonEngine())
            groups = engine->regroup(m_appState.smartCleanupSimilarMatchingLevel());
        if (groups.isEmpty())
            groups = summary->similarGroups;
        m_appState.setGroups(smart_cleanup::listedGroups(m_appState, groups));
    } else if (category == SmartCleanupReviewCategory::duplicates) {
        m_appState.setGroups(smart_cleanup::listedGroups(m_appState, summary->duplicateGroups));
    }
    m_appState.syncMarksToGroups();
    m_appState.setSmartCleanupReviewCategory(category);
}

// Picks the widget by precedence: a category's own page, then the empty state of a review without
// groups, then the view mode. The normal frame skips the first two and goes straight to the mode.
// The result has this frame as parent, or is handed it through the page factory.
QWidget* ResultsReviewFrame::makeContent()
{
    const SmartCleanupReviewCategory category = m_appState.smartCleanupReviewCategory();
    if (m_review && !results::reviewShowsGroups(category)) {
        // The category's own screen; a frame given no pages (a preview of the groups alone)
        // shows nothing there.
        QWidget* page = m_pages ? m_pages(category, this) : nullptr;
        return page ? page : new QWidget(this);
    }
    if (m_review && m_appState.groups().isEmpty())
        return new EmptyStateView(QStringLiteral("checkmark.circle"),
                                  QStringLiteral("No ") + results::reviewCategoryLabel(category) +
                                      QStringLiteral(" Found"),
                                  QStringLiteral("No items in this category."), std::nullopt, {},
                                  std::nullopt, {}, this);
    switch (m_appState.resultViewMode()) {
    case ResultViewMode::allInOne:
        return new AllInOneView(m_appState, m_requester, this);
    case ResultViewMode::oneByOne:
        return new OneByOneView(m_appState, this);
    case ResultViewMode::faceToFace:
        return new FaceToFaceView(m_appState, this);
    case ResultViewMode::swipe:
        return new SwipeModeView(m_appState, this);
    }
    // The switch has no default, so a new view mode needs a case above; reaching this line is
    // undefined behaviour.
    Q_UNREACHABLE();
    return nullptr;
}

void ResultsReviewFrame::rebuildContent()
{
    refreshHeader();
    // Deletes at once, so the old review is gone before the new one is made; the destroyed widget
    // leaves the layout by itself, and the QPointer becomes null.
    if (m_content)
        delete m_content;
    // Remembered for the groupsChanged handler, which rebuilds when groups appear or vanish but
    // leaves the review alone when they merely change.
    m_contentHadGroups = !m_appState.groups().isEmpty();
    m_content = makeContent();
    m_contentHost->addWidget(m_content);
}

} // namespace orvanta
