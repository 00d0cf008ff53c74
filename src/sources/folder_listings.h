#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace orvanta {

// Existence tests for files beside the ones being read (sidecars, the movie of a Live Photo),
// answered from one listing of each folder instead of a probe per name. Each folder is listed
// on first use and the listing is kept: it reflects the folder as it was then. The answers are
// those a probe of the path would give, on volumes that tell letter case apart and on those that
// do not: a name that only matches an entry when case is ignored is probed. Thread-safe.
class FolderListings {
public:
    // `probe` answers each question with probes of the paths, for a caller that asks only
    // about one file.
    enum class Mode { list, probe };
    explicit FolderListings(Mode mode = Mode::list);

    // Whether anything exists at `path` (links followed), as QFileInfo::exists would say.
    bool exists(const QString& path);
    // Whether `stillPath` has the movie half of a Live Photo beside it (see hasPairedMovie).
    bool hasPairedMovie(const QString& stillPath);

private:
    struct Listing {
        bool listed = false;
        QHash<QString, bool> entries; // name → whether it exists (false for a dangling link)
        QSet<QString> lowerNames;
    };
    // Listings are never dropped or changed, so a pointer to one stays good.
    const Listing* listingOf(const QString& folder);
    const Listing* sharedListingOf(const QString& folder);
    static Listing list(const QString& folder);
    // 1 present, 0 absent, -1 only matched when letter case is ignored: probe it.
    static int lookUp(const Listing& listing, const QString& name);

    const Mode m_mode;
    const std::uint64_t m_serial; // tells instances apart in the threads' last-folder memo
    std::shared_mutex m_mutex;
    QHash<QString, std::shared_ptr<const Listing>> m_folders;
};

} // namespace orvanta
