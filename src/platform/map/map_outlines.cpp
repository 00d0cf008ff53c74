/*
 * Keeps one entry per resolution: the future of its read, then the set or a failure mark. load
 * starts the read on Qt's thread pool; the task stores its result under m_lock, where cached and
 * isUnavailable look it up without waiting for the read.
 */
#include "platform/map/map_outlines.h"

#include "platform/map/gshhg_reader.h"

#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>

namespace orvanta {

MapOutlines::MapOutlines(QString folder)
    : m_folder(std::move(folder))
{
}

MapOutlines::~MapOutlines()
{
    // The futures are copied out and waited for without the lock, because a finishing task needs
    // m_lock to store its result; waiting with it held would deadlock.
    std::map<OutlineResolution, QFuture<SetPtr>> running;
    {
        std::lock_guard lock(m_lock);
        for (auto& [resolution, entry] : m_entries)
            running[resolution] = entry.future;
    }
    for (auto& [resolution, future] : running)
        future.waitForFinished();
}

std::shared_ptr<MapOutlines> MapOutlines::shared()
{
    static const auto instance = std::make_shared<MapOutlines>(GshhgReader::defaultFolder());
    return instance;
}

QString MapOutlines::attribution()
{
    return QStringLiteral("Outlines: GSHHG 2.3.7, Wessel & Smith, LGPL-3+");
}

MapOutlines::SetPtr MapOutlines::cached(OutlineResolution resolution) const
{
    std::lock_guard lock(m_lock);
    const auto it = m_entries.find(resolution);
    return it == m_entries.end() ? nullptr : it->second.set;
}

bool MapOutlines::isUnavailable(OutlineResolution resolution) const
{
    std::lock_guard lock(m_lock);
    const auto it = m_entries.find(resolution);
    return it != m_entries.end() && it->second.failed;
}

QFuture<MapOutlines::SetPtr> MapOutlines::load(OutlineResolution resolution)
{
    std::lock_guard lock(m_lock);
    Entry& entry = m_entries[resolution];
    // A default-constructed future is invalid, so a valid one means the read was started. This
    // holds after a failure too: it is not tried again.
    if (entry.future.isValid())
        return entry.future;
    const QString folder = m_folder;
    entry.future = QtConcurrent::run([this, folder, resolution]() -> SetPtr {
        auto read = GshhgReader::read(folder, resolution);
        std::lock_guard lock(m_lock);
        Entry& done = m_entries[resolution];
        if (!read) {
            std::fprintf(stderr, "Map outlines unavailable: %s\n", qPrintable(read.error()));
            done.failed = true;
            return nullptr;
        }
        done.set = std::make_shared<const OutlineSet>(std::move(*read));
        return done.set;
    });
    return entry.future;
}

} // namespace orvanta
