#pragma once

#include "platform/photos/photo_asset.h"
#include "ui/review/preview_loader.h"
#include "ui/review/review_mode_view.h"
#include "ui/review/swipe_deck.h"

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAction;
class QStackedLayout;
class QVariantAnimation;

namespace orvanta {

class ActionButton;
class AppState;
class EmptyStateView;
class ReviewNotice;
class SwipeCardArea;
class TextLabel;

// A button of the swipe review: its symbol in its colour, its title, and the key that does the
// same on a small plate; named for assistive technology by its title, with the key as its hint.
class SwipeButton : public QAbstractButton {
    Q_OBJECT

public:
    SwipeButton(const QString& title, const QString& symbol, const QColor& color,
                const QString& shortcutText, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QColor m_color;
    QString m_shortcutText;
};

// The review mode that deals the photos of every group of two or more as cards, one at a time:
// keep (Right, drag right), mark (Left, drag left) or skip (Down, drag down), each with a flash
// and the card flying off; keep and mark decisions can be undone one by one. After the last
// card the view says how many photos were reviewed.
//
// Marks go through AppState::toggleMark and are set to the value the decision asks for, read
// from the photo list: keep unmarks, mark marks unless the photo is locked (the card says so).
//
// While it is shown it is the review the menu's commands act on: Next and Previous Group move
// to the first card of the next or previous group, Mark and Lock/Unlock act on the card shown.
class SwipeModeView : public ReviewModeView {
    Q_OBJECT

public:
    // `fetcher` loads the card pictures (tests); by default files and the photo library are
    // read into the card cache.
    explicit SwipeModeView(AppState& appState, QWidget* parent = nullptr,
                           PreviewFetcher fetcher = {});
    ~SwipeModeView() override;

    // What the menu's commands act on.
    std::optional<QString> shownGroupID() const override;
    void stepGroup(bool forward) override;
    void previousGroup() override { stepGroup(false); }
    void nextGroup() override { stepGroup(true); }
    bool showsOnePhoto() const override { return true; }
    void toggleMarkOfShownPhoto() override;
    void toggleLockOfShownPhoto() override;

    const QList<FlatEntry>& cards() const { return m_flat; }
    qsizetype flatIndex() const { return m_flatIndex; }
    const PhotoItem* currentItem() const;
    QPointF offset() const { return m_offset; }
    bool showsInfo() const { return m_showInfo; }
    bool showsDoneState() const;
    const SwipeUndoStack& undoStack() const { return m_undo; }
    bool hasCardImage() const;

    void mark();
    void keep();
    void skip();
    void undo();
    void toggleInfo();
    // The end of a drag on the card.
    void release(QPointF translation);

    TextLabel* photoLabel() const { return m_photoLabel; }
    TextLabel* groupLabel() const { return m_groupLabel; }
    TextLabel* bestShotLabel() const { return m_bestLabel; }
    ActionButton* undoButton() const { return m_undoButton; }
    QAction* undoAction() const { return m_undoAction; }
    SwipeButton* markButton() const { return m_markButton; }
    QList<SwipeButton*> buttons() const;
    SwipeCardArea* cardArea() const { return m_area; }
    EmptyStateView* doneState() const { return m_done; }
    PreviewLoader* cardLoader() const { return m_cardLoader; }
    PreviewLoader* preloader() const { return m_preloader; }
    ReviewNotice* notice() const { return m_notice; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void appeared() override;

private:
    enum class Direction { left, right, down };
    void groupsChanged();
    void flashCard(const QColor& color);
    void flyOff(Direction direction);
    void advance();
    void setFlatIndex(qsizetype index);
    void faceSizeChanged();
    void loadCard();
    void preloadNext();
    void cardLoaded(const PreviewResult& result);
    void animateOffset(QPointF to, int durationMs, bool spring);
    void refresh();
    std::optional<PhotoAsset> assetFor(const PhotoItem& photo) const;
    bool isLockedNow(const PhotoItem& photo) const;
    void sayLocked();
    // The card shown, unless it is locked (then the view says so) or there is none.
    const PhotoItem* markableItem();

    QList<FlatEntry> m_flat;
    qsizetype m_flatIndex = 0;
    QPointF m_offset;
    bool m_showInfo = false;
    std::optional<QColor> m_flashColor;
    double m_flashOpacity = 0;
    int m_flashGeneration = 0;
    SwipeUndoStack m_undo;
    QHash<QString, PhotoAsset> m_assetCache;
    std::optional<QString> m_cardID; // the photo the card picture belongs to
    QImage m_cardImage;

    PreviewLoader* m_cardLoader;
    PreviewLoader* m_preloader;
    QVariantAnimation* m_offsetAnimation;
    QVariantAnimation* m_flashAnimation;

    QStackedLayout* m_pages;
    QWidget* m_header;
    QWidget* m_deck;
    EmptyStateView* m_done = nullptr;
    QWidget* m_donePage;
    TextLabel* m_photoLabel;
    TextLabel* m_groupLabel;
    TextLabel* m_bestLabel;
    ActionButton* m_undoButton;
    QAction* m_undoAction;
    SwipeCardArea* m_area;
    SwipeButton* m_markButton;
    SwipeButton* m_skipButton;
    SwipeButton* m_keepButton;
    SwipeButton* m_infoButton;
    ReviewNotice* m_notice;
};

} // namespace orvanta
