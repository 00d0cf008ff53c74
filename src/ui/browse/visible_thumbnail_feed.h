#pragma once

#include "ui/browse/thumbnail_requester.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QAbstractItemView;

namespace orvanta {

// What every scrolling view of photos does with its ThumbnailRequester: the thumbnails of the
// rows in view (and whatever margin the view adds), asked again a moment after the view
// scrolls, resizes or gets other rows, and a repaint of the row whose thumbnail arrived. A
// hidden view loads nothing: hiding it stops the feed, forgets its rows and clears the
// requester; showing it asks again.
//
// The view says which rows it wants (collect, the most wanted first) and when they may have
// changed (schedule); the feed keeps the timer and the rows that asked. A child of the view.
class VisibleThumbnailFeed : public QObject {
    Q_OBJECT
public:
    struct Wanted {
        ThumbnailRequester::Want want;
        int row = 0; // the view's row that draws it
    };
    using Collect = std::function<QList<Wanted>()>;

    struct Options {
        // How long after the last schedule() the rows are asked; 0: at the next turn of the
        // event loop, however often it was scheduled before.
        std::chrono::milliseconds delay{0};
        // The model column whose cell draws the thumbnail.
        int column = 0;
    };

    VisibleThumbnailFeed(QAbstractItemView& view, ThumbnailRequester* requester, Collect collect);
    VisibleThumbnailFeed(QAbstractItemView& view, ThumbnailRequester* requester, Collect collect,
                         Options options);

    void setRequester(ThumbnailRequester* requester);
    ThumbnailRequester* requester() const { return m_requester; }
    // The file-access generation the loads are for; a new one asks again.
    void setGeneration(int generation);
    int generation() const { return m_generation; }

    // The rows in view may have changed: they are asked again shortly.
    void schedule();
    // The row that asked for a photo's thumbnail last; none when it was not asked.
    std::optional<int> rowOf(const QString& id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void thumbnailChanged(const QString& id);

    QAbstractItemView& m_view;
    QPointer<ThumbnailRequester> m_requester;
    Collect m_collect;
    Options m_options;
    int m_generation = 0;
    QTimer m_timer;
    QHash<QString, int> m_rows; // id → row that asked last
};

} // namespace orvanta
