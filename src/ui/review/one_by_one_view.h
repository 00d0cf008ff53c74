#pragma once

#include "platform/photos/photo_asset.h"
#include "ui/review/preview_loader.h"
#include "ui/review/review_mode_view.h"
#include "ui/review/review_navigator.h"
#include "ui/review/review_stepper.h"

#include <QHash>
#include <QImage>
#include <QList>

#include <optional>

class QStackedLayout;

namespace orvanta {

class ActionButton;
class AppState;
class CapsuleLabel;
class EmptyStateView;
class ReviewImagePane;
class ReviewNotice;
class TextLabel;
class ValueLabel;

// The review mode that shows one photo of one group at a time, as large as the window allows,
// with the group's similarity, the photo's file facts and buttons to mark and lock it. The
// arrows step through the photos (Left, Right) and the groups (Up, Down); Return toggles the
// mark. The current group follows and publishes the active group of the review modes.
//
// While it is shown it is the review the menu's group and mark commands act on, and it takes
// the keyboard focus, so that its keys act on the photo it shows.
class OneByOneView : public ReviewModeView {
    Q_OBJECT

public:
    // `fetcher` loads the previews (tests); by default files and the photo library are read.
    explicit OneByOneView(AppState& appState, QWidget* parent = nullptr,
                          PreviewFetcher fetcher = {});
    ~OneByOneView() override;

    // What the menu's commands act on.
    bool showsOnePhoto() const override { return true; }
    void toggleMarkOfShownPhoto() override { toggleMarkOfCurrentPhoto(); }
    void toggleLockOfShownPhoto() override { toggleLockOfCurrentPhoto(); }

    const ReviewNavigator& navigator() const { return m_navigator; }
    bool isPreviewReady() const;
    bool showsEmptyState() const;

    void previousGroup() override;
    void nextGroup() override;
    void previousPhoto();
    void nextPhoto();
    void toggleMarkOfCurrentPhoto();
    void toggleLockOfCurrentPhoto();

    ActionButton* previousGroupButton() const { return m_bar.previousGroup; }
    ActionButton* nextGroupButton() const { return m_bar.nextGroup; }
    ActionButton* previousPhotoButton() const { return m_bar.previousItem; }
    ActionButton* nextPhotoButton() const { return m_bar.nextItem; }
    ActionButton* markButton() const { return m_mark; }
    ActionButton* lockButton() const { return m_lock; }
    TextLabel* groupLabel() const { return m_bar.groupLabel; }
    TextLabel* photoLabel() const { return m_bar.itemLabel; }
    CapsuleLabel* similarityLabel() const { return m_similarity; }
    ReviewImagePane* imagePane() const { return m_pane; }
    PreviewLoader* previewLoader() const { return m_loader; }
    const QList<ValueLabel*>& fieldValues() const { return m_values; }
    ReviewNotice* notice() const { return m_notice; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void appeared() override;

private:
    QWidget* makeContent();
    void groupsChanged();
    void activeGroupChanged();
    void movedToAnotherGroup();
    void loadPreview();
    void previewLoaded(const PreviewResult& result);
    void refresh();
    const PhotoItem* currentPhoto() const;

    ReviewNavigator m_navigator{ReviewNavigator::Stepping::photo};
    PreviewLoader* m_loader;
    std::optional<QString> m_previewID; // the photo the shown preview belongs to
    QHash<QString, PhotoAsset> m_assetCache;

    QStackedLayout* m_pages;
    EmptyStateView* m_empty;
    QWidget* m_content;
    ReviewStepperBar m_bar;
    CapsuleLabel* m_similarity;
    ReviewImagePane* m_pane;
    QList<ValueLabel*> m_values;
    ActionButton* m_mark;
    ActionButton* m_lock;
    ReviewNotice* m_notice;
};

} // namespace orvanta
