#pragma once

#include "platform/photos/photo_asset.h"
#include "sources/image_metadata.h"
#include "ui/review/preview_loader.h"
#include "ui/review/review_mode_view.h"
#include "ui/review/review_navigator.h"
#include "ui/review/review_stepper.h"

#include <QHash>

#include <optional>

class QStackedLayout;

namespace orvanta {

class ActionButton;
class AppState;
class CapsuleLabel;
class EmptyStateView;
class MetadataColumn;
class ReviewImagePane;
class ReviewNotice;
class TextLabel;

// The review mode that puts two neighbouring photos of a group side by side, each over a
// column of its facts, with the facts whose metadata differ in red. The arrows step through the
// pairs (Left, Right) and the groups (Up, Down); a click on a picture marks or unmarks it,
// which a line on each picture says.
//
// One of the two pictures is the chosen one, ringed while the view has the keyboard focus: Tab
// and Shift+Tab move between them, Return (or Space) marks or unmarks it, and the menu's Mark
// and Lock/Unlock act on it. A click chooses the picture it marks. While it is shown it is the
// review the menu's group commands act on, and it takes the keyboard focus.
class FaceToFaceView : public ReviewModeView {
    Q_OBJECT

public:
    enum class Side { left, right };

    explicit FaceToFaceView(AppState& appState, QWidget* parent = nullptr,
                            PreviewFetcher fetcher = {});
    ~FaceToFaceView() override;

    // What the menu's commands act on.
    bool showsOnePhoto() const override { return photo(m_chosen) != nullptr; }
    void toggleMarkOfShownPhoto() override { handleImageTap(m_chosen); }
    void toggleLockOfShownPhoto() override;

    // The picture the keys act on.
    Side chosenSide() const { return m_chosen; }
    void chooseSide(Side side);

    const ReviewNavigator& navigator() const { return m_navigator; }
    bool isPreviewReady(Side side) const;
    bool showsEmptyState() const;
    bool showsExpandedInfo() const { return m_expanded; }
    const std::optional<ImageMetadata>& metadata(Side side) const;

    void previousPair();
    void nextPair();
    void previousGroup() override;
    void nextGroup() override;
    void toggleExpandedInfo();
    void handleImageTap(Side side);

    ActionButton* previousPairButton() const { return m_previousPair; }
    ActionButton* nextPairButton() const { return m_nextPair; }
    ActionButton* previousGroupButton() const { return m_previousGroup; }
    ActionButton* nextGroupButton() const { return m_nextGroup; }
    ActionButton* infoButton() const { return m_info; }
    TextLabel* groupLabel() const { return m_bar.groupLabel; }
    TextLabel* pairLabel() const { return m_bar.itemLabel; }
    TextLabel* similarityLabel() const { return m_similarity; }
    ReviewImagePane* imagePane(Side side) const;
    MetadataColumn* metadataColumn(Side side) const;
    PreviewLoader* previewLoader(Side side) const;
    ReviewNotice* notice() const { return m_notice; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void appeared() override;

private:
    struct Pane {
        QWidget* column = nullptr;
        ReviewImagePane* image = nullptr;
        MetadataColumn* facts = nullptr;
        PreviewLoader* loader = nullptr;
        std::optional<QString> previewID;
        std::optional<ImageMetadata> metadata;
    };

    QWidget* makeContent(const PreviewFetcher& fetcher);
    void groupsChanged();
    void activeGroupChanged();
    void moved(bool anotherGroup);
    void load(Side side);
    void loaded(Side side, const PreviewResult& result);
    void refresh();
    const PhotoItem* photo(Side side) const;
    Pane& pane(Side side) { return side == Side::left ? m_left : m_right; }
    const Pane& pane(Side side) const { return side == Side::left ? m_left : m_right; }

    ReviewNavigator m_navigator{ReviewNavigator::Stepping::pair};
    QHash<QString, PhotoAsset> m_assetCache;
    bool m_expanded = false;
    Side m_chosen = Side::left;
    Pane m_left;
    Pane m_right;

    QStackedLayout* m_pages;
    EmptyStateView* m_empty;
    QWidget* m_content;
    ReviewStepperBar m_bar;
    ActionButton* m_previousGroup;
    ActionButton* m_nextGroup;
    ActionButton* m_previousPair;
    ActionButton* m_nextPair;
    ActionButton* m_info;
    TextLabel* m_similarity;
    QWidget* m_columnDivider;
    ReviewNotice* m_notice;
};

} // namespace orvanta
