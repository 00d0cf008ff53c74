#pragma once

#include "ui/browse/thumbnail_requester.h"

#include <QPointer>
#include <QStyledItemDelegate>

namespace orvanta {

class AppState;

// The "Name" cell of the photo table: a 36-point thumbnail with the status badges (pressing it
// opens the large preview), then the file name on one line and below it the photo's marks: a red
// trash symbol when marked, a yellow lock when locked, a green "Library" for library items.
class PhotoListRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr qreal thumbnailSide = 36;
    static constexpr qreal spacing = 10;
    static constexpr qreal leadingPadding = 6;

    PhotoListRowDelegate(AppState& appState, ThumbnailRequester* requester,
                         QObject* parent = nullptr);

    void setRequester(ThumbnailRequester* requester) { m_requester = requester; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the thumbnail button sits in a cell.
    static QRectF thumbnailRect(const QRect& cell);
    // The status marks of a photo in order: "trash.fill", "lock.fill", "Library".
    static QStringList statusMarks(bool isMarked, bool isLocked, bool isFromLibrary);

private:
    AppState& m_appState;
    QPointer<ThumbnailRequester> m_requester;
};

// The table's other cells: their text in the caption font.
class CaptionCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace orvanta
