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
class HeaderBar;
class MatchingLevelSlider;
class ResultsFooter;
class SegmentedPicker;
class TextLabel;
class ThumbnailRequester;

// The frame the review modes run in: a header with the view-mode picker (and, in a smart-cleanup
// review, "Back" and the category), the matching-level slider where similarity applies, the
// review itself, and the footer. One frame serves the normal state, another the smart-cleanup
// review. The review inside is made afresh each time it is chosen or the frame is shown again.
//
// The header never cuts a title short: where its line is too narrow for the pickers side by
// side, the view-mode picker moves to a second line.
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
    HeaderBar* header() const { return m_header; }

    // The summary's categories, in its order; empty without a summary.
    static QList<SmartCleanupReviewCategory> availableReviewCategories(const AppState& appState);

private:
    QWidget* makeContent();
    void reviewCategoryChanged(int index);

    AppState& m_appState;
    ThumbnailRequester* m_requester;
    bool m_review;
    CategoryPageFactory m_pages;
    HeaderBar* m_header;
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

// A header line: leading widgets from the left and one trailing widget at the right end of the
// same line, or of a second line when the width cannot hold them all at their natural widths.
// Its minimum width is that of the wider line, so a narrow window wraps it instead of cutting.
class HeaderBar : public QWidget {
    Q_OBJECT

public:
    HeaderBar(int spacing, QWidget* parent = nullptr);
    void addLeading(QWidget* widget);
    void setTrailing(QWidget* widget);
    // True while the trailing widget stands on a line of its own.
    bool wraps() const { return !fits(width()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kMarginX = 16;
    static constexpr int kMarginY = 8;
    static constexpr int kLineGap = 6;
    QList<QWidget*> shownLeading() const;
    int leadingWidth() const;
    int lineHeight() const;
    bool fits(int width) const;
    void place();

    int m_spacing;
    QList<QWidget*> m_leading;
    QPointer<QWidget> m_trailing;
};

} // namespace orvanta
