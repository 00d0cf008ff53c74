/*
 * Turns changes in an item view into requests for thumbnails. Triggers go through schedule to one
 * single-shot timer, whose timeout runs update; that collects the wanted rows, remembers which row
 * belongs to which photo id and hands the list to the requester. When the requester announces an
 * image, the id is looked up again and just that cell is repainted.
 */
#include "ui/browse/visible_thumbnail_feed.h"

#include <QAbstractItemView>
#include <QEvent>

namespace orvanta {

VisibleThumbnailFeed::VisibleThumbnailFeed(QAbstractItemView& view, ThumbnailRequester* requester,
                                           Collect collect)
    : VisibleThumbnailFeed(view, requester, std::move(collect), Options{})
{
}

VisibleThumbnailFeed::VisibleThumbnailFeed(QAbstractItemView& view, ThumbnailRequester* requester,
                                           Collect collect, Options options)
    : QObject(&view)
    , m_view(view)
    , m_collect(std::move(collect))
    , m_options(options)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(m_options.delay);
    connect(&m_timer, &QTimer::timeout, this, &VisibleThumbnailFeed::update);
    view.installEventFilter(this);
    // Also schedules the first ask, so the view need not do so after construction.
    setRequester(requester);
}

void VisibleThumbnailFeed::setRequester(ThumbnailRequester* requester)
{
    // Without this, a replaced requester would go on triggering repaints here.
    if (m_requester)
        disconnect(m_requester, nullptr, this, nullptr);
    m_requester = requester;
    if (m_requester)
        connect(m_requester, &ThumbnailRequester::thumbnailChanged, this,
                &VisibleThumbnailFeed::thumbnailChanged);
    schedule();
}

void VisibleThumbnailFeed::setGeneration(int generation)
{
    if (generation == m_generation)
        return;
    m_generation = generation;
    schedule();
}

// With a delay of 100 ms, calls at 0 and 60 ms lead to one update at 160 ms; with a delay of 0,
// the second call leaves the running timer alone.
void VisibleThumbnailFeed::schedule()
{
    // A pause waits for the last change; without one, every change of this turn is one ask.
    if (m_options.delay.count() > 0 || !m_timer.isActive())
        m_timer.start();
}

std::optional<int> VisibleThumbnailFeed::rowOf(const QString& id) const
{
    const auto found = m_rows.constFind(id);
    return found == m_rows.cend() ? std::nullopt : std::optional<int>(*found);
}

bool VisibleThumbnailFeed::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_view) {
        if (event->type() == QEvent::Show) {
            schedule();
        } else if (event->type() == QEvent::Hide) {
            // A hidden view loads nothing.
            m_timer.stop();
            // With the rows forgotten, an image that still arrives finds no row and repaints
            // nothing.
            m_rows.clear();
            if (m_requester)
                m_requester->clear();
        }
    }
    return QObject::eventFilter(watched, event);
}

void VisibleThumbnailFeed::update()
{
    if (!m_requester)
        return;
    m_rows.clear();
    if (!m_view.isVisible()) {
        m_requester->clear();
        return;
    }
    const QList<Wanted> wanted = m_collect();
    QList<ThumbnailRequester::Want> wants;
    wants.reserve(wanted.size());
    for (const Wanted& entry : wanted) {
        wants.append(entry.want);
        // If a photo is wanted for two rows, the later entry wins and only that row is repainted.
        m_rows.insert(entry.want.subject.id, entry.row);
    }
    m_requester->setWanted(wants, m_generation);
}

void VisibleThumbnailFeed::thumbnailChanged(const QString& id)
{
    const auto row = rowOf(id);
    const QAbstractItemModel* model = m_view.model();
    if (!row || !model)
        return;
    m_view.viewport()->update(m_view.visualRect(model->index(*row, m_options.column)));
}

} // namespace orvanta
