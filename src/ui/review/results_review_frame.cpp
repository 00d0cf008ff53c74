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

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvanta {

namespace {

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

// Review modes and category screens that other parts of the application provide later.
QWidget* placeholder(const QString& icon, const QString& title, QWidget* parent)
{
    auto* view = new EmptyStateView(icon, title,
                                    QStringLiteral("This view is not available in this version."),
                                    std::nullopt, {}, std::nullopt, {}, parent);
    return view;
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

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 8, 16, 8);
    headerRow->setSpacing(m_review ? 12 : 8);
    if (m_review) {
        m_back = new ActionButton(QStringLiteral("Back"), ActionButton::Style::plain,
                                  ActionButton::ControlSize::regular, header);
        m_back->setSymbol(QStringLiteral("chevron.left"));
        m_back->setTextColor(Theme::textSecondary());
        m_back->setTint(Theme::textSecondary());
        connect(m_back, &ActionButton::clicked, this, [this] {
            m_appState.setIsReviewingSmartCleanup(false);
            m_appState.setCurrentScreen(Screen::smartCleanup);
        });
        m_categoryLabel = new TextLabel(QString(), TextStyles::font(TextStyle::headline),
                                        Theme::textPrimary(), header);
        m_category = new SegmentedPicker(QStringLiteral("Category"), header);
        connect(m_category, &SegmentedPicker::activated, this,
                &ResultsReviewFrame::reviewCategoryChanged);
        headerRow->addWidget(m_back);
        headerRow->addWidget(m_categoryLabel);
        headerRow->addWidget(m_category);
    } else {
        m_title = new TextLabel(QStringLiteral("Results"), TextStyles::font(TextStyle::headline),
                                Theme::textPrimary(), header);
        headerRow->addWidget(m_title);
    }
    headerRow->addStretch();
    m_viewMode = new SegmentedPicker(QStringLiteral("View Mode"), header);
    QList<SegmentedPicker::Segment> segments;
    for (const auto& segment : results::viewModeSegments())
        segments.append({segment.title, segment.symbol});
    m_viewMode->setSegments(segments);
    m_viewMode->setMaximumPickerWidth(400);
    headerRow->addWidget(m_viewMode);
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
    refreshHeader();
}

QList<SmartCleanupReviewCategory>
ResultsReviewFrame::availableReviewCategories(const AppState& appState)
{
    QList<SmartCleanupReviewCategory> available;
    if (const auto& summary = appState.cleanupSummary())
        for (const CleanupCategoryEntry& entry : summary->categories)
            available.append(SmartCleanupReviewCategory(int(entry.category)));
    return available;
}

void ResultsReviewFrame::refreshHeader()
{
    const SmartCleanupReviewCategory category = m_appState.smartCleanupReviewCategory();
    const bool showsGroups = !m_review || results::reviewShowsGroups(category);
    {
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
    m_categoryLabel->setVisible(available.size() < 2);
    m_category->setVisible(available.size() >= 2);
    const QSignalBlocker blocker(m_category);
    QList<SegmentedPicker::Segment> segments;
    int current = -1;
    for (int i = 0; i < available.size(); ++i) {
        segments.append({results::reviewCategoryLabel(available.at(i)), QString()});
        if (available.at(i) == category)
            current = i;
    }
    m_category->setSegments(segments);
    m_category->setMaximumPickerWidth(static_cast<int>(available.size()) * 110);
    m_category->setCurrentIndex(current);
}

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

QWidget* ResultsReviewFrame::makeContent()
{
    const SmartCleanupReviewCategory category = m_appState.smartCleanupReviewCategory();
    if (m_review && !results::reviewShowsGroups(category) && m_pages)
        if (QWidget* page = m_pages(category, this))
            return page;
    if (m_review && !results::reviewShowsGroups(category))
        return placeholder(QStringLiteral("sparkles"), results::reviewCategoryLabel(category),
                           this);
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
    return placeholder(QStringLiteral("rectangle"), QString(), this);
}

void ResultsReviewFrame::rebuildContent()
{
    refreshHeader();
    if (m_content)
        delete m_content;
    m_contentHadGroups = !m_appState.groups().isEmpty();
    m_content = makeContent();
    m_contentHost->addWidget(m_content);
}

} // namespace orvanta
