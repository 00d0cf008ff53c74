#pragma once

#include <QHash>
#include <QString>

#include <cstdint>

namespace orvanta {

// Counts marked photos by id, so that a photo held several times (in several groups, or twice
// in one list) is one photo, and keeps their byte total. Adjusted per toggle in O(1).
class MarkTally {
public:
    void clear()
    {
        m_entries.clear();
        m_totalSize = 0;
    }

    // `delta` more (or fewer, when negative) marked copies of `id`; `size` is the photo's byte
    // count, taken when the photo first counts.
    void adjust(const QString& id, int delta, std::int64_t size)
    {
        if (delta == 0)
            return;
        if (delta > 0) {
            // One lookup whether the id is new or not: bulk marking adjusts tens of thousands.
            Entry& entry = m_entries[id];
            if (entry.copies == 0) {
                entry.size = size;
                m_totalSize += size;
            }
            entry.copies += delta;
            return;
        }
        const auto it = m_entries.find(id);
        if (it == m_entries.end())
            return;
        it->copies += delta;
        if (it->copies <= 0) {
            m_totalSize -= it->size;
            m_entries.erase(it);
        }
    }

    // Room for `count` ids without growing, before a bulk change adjusts that many.
    void reserve(qsizetype count) { m_entries.reserve(count); }

    qsizetype count() const { return m_entries.size(); }
    std::int64_t totalSize() const { return m_totalSize; }

private:
    struct Entry {
        int copies = 0;
        std::int64_t size = 0;
    };
    QHash<QString, Entry> m_entries;
    std::int64_t m_totalSize = 0;
};

} // namespace orvanta
