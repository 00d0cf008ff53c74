#pragma once

#include "ui/browse/thumbnail_requester.h"
#include "ui/cleanup/category_review_content.h"

#include <QSet>
#include <QWidget>

#include <memory>

class QStackedWidget;

namespace orvanta {

class ActionButton;
class AppState;
class EmptyStateView;
class PhotoTileDelegate;
class SectionedPhotoGridView;
class SectionedPhotoModel;
class TextLabel;

struct CategoryReviewServices {
    std::shared_ptr<ThumbnailSource> tileThumbnails;
    ThumbnailRequester::Environment thumbnailEnvironment;
};

// The category review (Screen::categoryReview): the last smart-cleanup result as one section per
// category, each opening onto a grid of its photos. "Mark All Recommended" and each section's
// "Mark All" mark what the category recommends (never every copy of a scene); a click on a tile
// marks or unmarks that photo. Tiles show each photo's current mark and lock.
class CategoryReviewView : public QWidget {
    Q_OBJECT
public:
    CategoryReviewView(AppState& appState, CategoryReviewServices services = {},
                       QWidget* parent = nullptr);
    ~CategoryReviewView() override;

    const CategoryReviewContent& content() const { return m_content; }
    const QSet<CleanupCategory>& expandedCategories() const { return m_expanded; }
    SectionedPhotoGridView* grid() const { return m_grid; }
    EmptyStateView* emptyState() const { return m_empty; }
    ActionButton* markAllRecommendedButton() const { return m_markAll; }
    ActionButton* toggleAllButton() const { return m_toggleAll; }
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* subtitleLabel() const { return m_subtitle; }

    void markAllRecommended();
    void markSection(int section);
    void toggleAll();
    void toggleSection(int section);

private:
    class Headers;
    void summaryChanged();
    void refresh();

    AppState& m_appState;
    CategoryReviewServices m_services;
    QSet<CleanupCategory> m_expanded;
    CategoryReviewContent m_content;
    ThumbnailRequester* m_requester;
    SectionedPhotoModel* m_model;
    SectionedPhotoGridView* m_grid;
    PhotoTileDelegate* m_delegate;
    std::unique_ptr<Headers> m_headers;
    QStackedWidget* m_pages;
    EmptyStateView* m_empty;
    TextLabel* m_title;
    TextLabel* m_subtitle;
    ActionButton* m_markAll;
    ActionButton* m_toggleAll;
};

} // namespace orvanta
