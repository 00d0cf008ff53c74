#pragma once

#include "state/screen.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace orvanta {

class ActionButton;
class AppState;
class MatchingLevelSlider;
class ResultsFooter;
class SegmentedPicker;
class TextLabel;
class ThumbnailRequester;

// The frame the review modes run in: a header with the view-mode picker (and, in a smart-cleanup
// review, "Back" and the category), the matching-level slider where similarity applies, the
// review itself, and the footer. One frame serves the normal state, another the smart-cleanup
// review. The review inside is made afresh each time it is chosen or the frame is shown again.
class ResultsReviewFrame : public QWidget {
    Q_OBJECT

public:
    using CategoryPageFactory =
        std::function<QWidget*(SmartCleanupReviewCategory category, QWidget* parent)>;

    ResultsReviewFrame(AppState& appState, ThumbnailRequester* requester, bool smartCleanupReview,
                       QWidget* parent = nullptr, CategoryPageFactory pages = {});

    // Makes the review for the current mode (or category) anew and refreshes the header.
    void rebuildContent();
    void refreshHeader();

    SegmentedPicker* viewModePicker() const { return m_viewMode; }
    SegmentedPicker* categoryPicker() const { return m_category; }
    TextLabel* categoryLabel() const { return m_categoryLabel; }
    ActionButton* backButton() const { return m_back; }
    MatchingLevelSlider* slider() const { return m_slider; }
    ResultsFooter* footer() const { return m_footer; }
    QWidget* content() const { return m_content; }

    // The summary's categories, in its order; empty without a summary.
    static QList<SmartCleanupReviewCategory> availableReviewCategories(const AppState& appState);

private:
    QWidget* makeContent();
    void reviewCategoryChanged(int index);

    AppState& m_appState;
    ThumbnailRequester* m_requester;
    bool m_review;
    CategoryPageFactory m_pages;
    TextLabel* m_title = nullptr;
    ActionButton* m_back = nullptr;
    TextLabel* m_categoryLabel = nullptr;
    SegmentedPicker* m_category = nullptr;
    SegmentedPicker* m_viewMode;
    QWidget* m_sliderRow;
    MatchingLevelSlider* m_slider;
    QWidget* m_footerRow;
    ResultsFooter* m_footer;
    QVBoxLayout* m_contentHost;
    QPointer<QWidget> m_content;
    bool m_contentHadGroups = false;
};

} // namespace orvanta
