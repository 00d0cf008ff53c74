#pragma once

#include "platform/map/outline_set.h"

#include <QFuture>
#include <QString>

#include <map>
#include <memory>
#include <mutex>

namespace orvanta {

// The world's outlines from one data folder, each resolution read at most once, on the thread
// pool, and then kept for the rest of the run. Thread-safe.
class MapOutlines {
public:
    using SetPtr = std::shared_ptr<const OutlineSet>;

    explicit MapOutlines(QString folder);
    // Waits for reads still running: they write into this object.
    ~MapOutlines();
    MapOutlines(const MapOutlines&) = delete;
    MapOutlines& operator=(const MapOutlines&) = delete;

    // The outlines of the installed data, shared by every map of the application.
    static std::shared_ptr<MapOutlines> shared();

    // The credit line every map shows under its outlines.
    static QString attribution();

    const QString& folder() const { return m_folder; }

    // The set once it has been read; null while it is being read, before anyone asked for
    // it, or when it cannot be read.
    SetPtr cached(OutlineResolution resolution) const;
    // True once reading the resolution has failed (the data is missing or damaged).
    bool isUnavailable(OutlineResolution resolution) const;
    // Starts reading the resolution unless that has begun already; the future gives the set,
    // or null when it cannot be read.
    QFuture<SetPtr> load(OutlineResolution resolution);

private:
    struct Entry {
        QFuture<SetPtr> future;
        SetPtr set;
        bool failed = false;
    };

    QString m_folder;
    mutable std::mutex m_lock;
    std::map<OutlineResolution, Entry> m_entries;
};

} // namespace orvanta
