#include "sources/folder_listings.h"

#include "sources/paired_movie.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>

#include <dirent.h>
#include <sys/stat.h>

namespace orvanta {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The folder part and the name part of a path as QFileInfo splits them.
std::pair<QString, QString> split(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QStringLiteral("."), path};
    return {slash == 0 ? QStringLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

std::atomic<std::uint64_t> g_serials{0};

// The folder a thread last asked about, so that the questions about one file's neighbours
// pass no lock: the loaders of an import each work down a folder.
struct LastFolder {
    std::uint64_t serial = 0;
    QString folder;
    const void* listing = nullptr;
};
thread_local LastFolder t_last;

} // namespace

FolderListings::FolderListings(Mode mode)
    : m_mode(mode)
    , m_serial(++g_serials)
{
}

FolderListings::Listing FolderListings::list(const QString& folder)
{
    Listing listing;
    const QByteArray encoded = QFile::encodeName(folder);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(encoded.constData()));
    if (!dir)
        return listing;
    listing.listed = true;
    while (const dirent* entry = ::readdir(dir.get())) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool present = true;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // A link counts only when what it points at exists.
            struct stat info {};
            present = ::fstatat(::dirfd(dir.get()), name, &info, 0) == 0;
        }
        const QString decoded = QFile::decodeName(name);
        listing.lowerNames.insert(decoded.toLower());
        listing.entries.insert(decoded, present);
    }
    return listing;
}

const FolderListings::Listing* FolderListings::listingOf(const QString& folder)
{
    if (t_last.serial == m_serial && t_last.folder == folder)
        return static_cast<const Listing*>(t_last.listing);
    const Listing* listing = sharedListingOf(folder);
    t_last = {m_serial, folder, listing};
    return listing;
}

const FolderListings::Listing* FolderListings::sharedListingOf(const QString& folder)
{
    {
        std::shared_lock lock(m_mutex);
        if (const auto found = m_folders.constFind(folder); found != m_folders.cend())
            return found->get();
    }
    // Listed outside the lock so that workers on other folders go on meanwhile; two workers
    // listing the same folder at once store equal listings.
    auto listing = std::make_shared<const Listing>(list(folder));
    std::unique_lock lock(m_mutex);
    if (const auto found = m_folders.constFind(folder); found != m_folders.cend())
        return found->get();
    return m_folders.insert(folder, std::move(listing))->get();
}

int FolderListings::lookUp(const Listing& listing, const QString& name)
{
    if (!listing.listed)
        return -1;
    if (const auto found = listing.entries.constFind(name); found != listing.entries.cend())
        return *found ? 1 : 0;
    return listing.lowerNames.contains(name.toLower()) ? -1 : 0;
}

bool FolderListings::exists(const QString& path)
{
    const auto [folder, name] = split(path);
    if (m_mode == Mode::probe || name.isEmpty() || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return QFileInfo::exists(path);
    const int found = lookUp(*listingOf(folder), name);
    return found < 0 ? QFileInfo::exists(path) : found == 1;
}

bool FolderListings::hasPairedMovie(const QString& stillPath)
{
    if (m_mode == Mode::probe)
        return orvanta::hasPairedMovie(stillPath);
    const QFileInfo info(stillPath);
    const QString stem = info.completeBaseName();
    const Listing* listing = listingOf(info.path());
    // Every letter case of the extension, as the probes test them.
    bool probe = false;
    for (int mask = 0; mask < 8; ++mask) {
        QString name = stem + QStringLiteral(".mov");
        for (int i = 0; i < 3; ++i) {
            if (mask & (1 << i))
                name[stem.size() + 1 + i] = name[stem.size() + 1 + i].toUpper();
        }
        const int found = lookUp(*listing, name);
        if (found == 1)
            return true;
        probe = probe || found < 0;
    }
    return probe && orvanta::hasPairedMovie(stillPath);
}

} // namespace orvanta
