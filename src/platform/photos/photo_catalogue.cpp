/*
 * Mirrors the media files below a folder in a hash keyed by relative path, and keeps that hash in
 * a binary store. A refresh stats files into a map of what was seen and names a scope of
 * catalogued paths; applyScan then drops scope entries that were not seen and has the probe read
 * files whose stamp is new or different. Changes pass through changed(), which decides between
 * writing at once and waiting. load() replaces the current entries, so it belongs before the first
 * refresh.
 */
#include "platform/photos/photo_catalogue.h"

#include "common/atomic_file.h"
#include "common/sliding_window.h"
#include "platform/photos/photo_identifier.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace orvanta {

namespace {

constexpr quint32 kStoreMagic = 0x4F504354; // "OPCT"
// Raise it when the fields written by operator<< change: load() drops a store of another version,
// while one with the same number would be read by the wrong layout.
constexpr quint32 kStoreVersion = 2;        // 2: with the change time
constexpr int kMaxFolderDepth = 64;
constexpr std::int64_t kSaveDelayMs = 30'000;
constexpr std::int64_t kMaxStoreBytes = std::int64_t(1) << 30;

std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const QSet<QString>& imageExtensions()
{
    static const QSet<QString> set{"jpeg", "jpg", "png",  "heif", "heic", "tiff", "tif",
                                   "bmp",  "gif", "webp", "dng",  "cr2",  "cr3",  "nef",
                                   "arw",  "orf", "rw2",  "raf",  "pef",  "srw"};
    return set;
}

const QSet<QString>& videoExtensions()
{
    static const QSet<QString> set{"mov", "mp4", "m4v", "avi", "mkv", "webm", "wmv", "flv"};
    return set;
}

// The lower-cased text after the last dot: "IMG_1.JPG" gives "jpg". A name without a dot, or with
// its only dot in front such as ".jpg", gives an empty string, which is in neither set.
QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? QString() : name.mid(dot + 1).toLower();
}

bool isMediaFileName(const QString& name)
{
    const QString ext = extensionOf(name);
    return imageExtensions().contains(ext) || videoExtensions().contains(ext);
}

// 2 s and 5 ns give 2000000005; a signed 64-bit count of nanoseconds lasts until the year 2262.
std::int64_t nanoseconds(const struct statx_timestamp& t)
{
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

enum class Kind { regular, folder, other };

// The entry carries only what stat tells; path, facts and identifier are left to the callers.
struct Stat {
    Kind kind = Kind::other;
    PhotoCatalogueEntry entry;
};

// Never follows a symbolic link: links are skipped, so folder loops cannot occur and a link
// never stands for a second copy of a file.
std::optional<Stat> statAt(int dirfd, const char* name)
{
    struct statx sx {};
    // The name is looked up relative to the open folder dirfd, so renaming or replacing a parent
    // meanwhile cannot redirect the lookup. With an absolute path dirfd is ignored.
    if (::statx(dirfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_INO | STATX_BTIME,
                &sx) != 0)
        return std::nullopt;
    Stat st;
    if (S_ISREG(sx.stx_mode))
        st.kind = Kind::regular;
    else if (S_ISDIR(sx.stx_mode))
        st.kind = Kind::folder;
    st.entry.fileSize = std::int64_t(sx.stx_size);
    st.entry.modificationNanoseconds = nanoseconds(sx.stx_mtime);
    st.entry.changeNanoseconds = nanoseconds(sx.stx_ctime);
    // File systems need not record a birth time; the returned mask tells whether this one did.
    st.entry.birthNanoseconds = (sx.stx_mask & STATX_BTIME) ? nanoseconds(sx.stx_btime) : 0;
    // Major and minor number share one value: major 8, minor 1 gives 8 * 2^32 + 1 = 34359738369.
    st.entry.device = (std::uint64_t(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    st.entry.inode = sx.stx_ino;
    return st;
}

// A name Qt cannot turn back into the same bytes cannot be addressed safely; such files are
// left out of the library.
std::optional<QString> decodedName(const char* name)
{
    const QString decoded = QFile::decodeName(name);
    if (QFile::encodeName(decoded) != QByteArray(name))
        return std::nullopt;
    return decoded;
}

// Takes ownership of fd: it is closed here if fdopendir fails, otherwise by closedir. Each level
// keeps its folder open until its subfolders are done, so a walk holds one descriptor per level of
// nesting.
void walkFolder(int fd, const QString& relativeFolder, bool recursive, int depth,
                QHash<QString, PhotoCatalogueEntry>& seen)
{
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    const int dfd = ::dirfd(dir);
    while (const dirent* ent = ::readdir(dir)) {
        if (ent->d_name[0] == '.')
            continue; // hidden, and "." and ".."
        // d_type is a hint that saves a stat call. Some file systems report DT_UNKNOWN, which
        // passes these tests and is settled by statAt below.
        if (ent->d_type == DT_LNK || (!recursive && ent->d_type == DT_DIR))
            continue;
        const auto name = decodedName(ent->d_name);
        if (!name)
            continue;
        if (ent->d_type == DT_REG && !isMediaFileName(*name))
            continue;
        auto st = statAt(dfd, ent->d_name);
        if (!st)
            continue;
        const QString relative = relativeFolder.isEmpty() ? *name : relativeFolder + u'/' + *name;
        if (st->kind == Kind::folder) {
            // The starting folder has depth 0, so folders down to depth 64 are listed and deeper
            // ones are left out.
            if (!recursive || depth >= kMaxFolderDepth)
                continue;
            // O_NOFOLLOW repeats the link check at the open itself, since the folder could have
            // been swapped for a link after statAt.
            const int sub =
                ::openat(dfd, ent->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0)
                walkFolder(sub, relative, recursive, depth + 1, seen);
        } else if (st->kind == Kind::regular && isMediaFileName(*name)) {
            st->entry.relativePath = relative;
            seen.insert(relative, std::move(st->entry));
        }
    }
    ::closedir(dir);
}

// The library folder, opened; -1 when it is not there.
int openFolder(const QString& root, const QString& relativeFolder)
{
    // The root itself may be a symbolic link; only the parts below it are opened with O_NOFOLLOW.
    const int rootFd =
        ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0 || relativeFolder.isEmpty())
        return rootFd;
    // Goes one part at a time because O_NOFOLLOW covers only the last component of a path. For
    // "2023/trip" fd moves from the root to 2023 to trip, and each parent is closed right after
    // the attempt to open its child.
    int fd = rootFd;
    for (const QString& part : relativeFolder.split(u'/', Qt::SkipEmptyParts)) {
        if (part.startsWith(u'.')) {
            ::close(fd);
            return -1;
        }
        const int next = ::openat(fd, QFile::encodeName(part).constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        if (next < 0)
            return -1;
        fd = next;
    }
    return fd;
}

// Order and widths here are the store format and must match operator>>. A missing capture date
// still takes its place as 0, whereas the location fields are written only when the flag before
// them is true.
QDataStream& operator<<(QDataStream& out, const PhotoCatalogueEntry& e)
{
    const PhotoFileFacts& f = e.facts;
    out << e.relativePath << qint64(e.fileSize) << qint64(e.modificationNanoseconds)
        << qint64(e.changeNanoseconds) << qint64(e.birthNanoseconds) << quint64(e.device)
        << quint64(e.inode) << qint64(f.pixelWidth) << qint64(f.pixelHeight)
        << f.captureDate.has_value()
        << (f.captureDate ? f.captureDate->toMSecsSinceEpoch() : qint64(0)) << f.isFavorite
        << f.duration << f.location.has_value();
    if (f.location)
        out << f.location->latitude << f.location->longitude << f.location->altitude.has_value()
            << f.location->altitude.value_or(0.0);
    return out;
}

QDataStream& operator>>(QDataStream& in, PhotoCatalogueEntry& e)
{
    // qint64 and std::int64_t can be different types of the same width, so the stream fills
    // Qt-typed locals that are copied into the entry afterwards.
    qint64 size = 0, mtime = 0, ctime = 0, birth = 0, width = 0, height = 0, capture = 0;
    quint64 device = 0, inode = 0;
    bool hasCapture = false, hasLocation = false;
    PhotoFileFacts& f = e.facts;
    in >> e.relativePath >> size >> mtime >> ctime >> birth >> device >> inode >> width >> height >>
        hasCapture >> capture >> f.isFavorite >> f.duration >> hasLocation;
    if (hasLocation) {
        PhotoLocation location;
        bool hasAltitude = false;
        double altitude = 0;
        in >> location.latitude >> location.longitude >> hasAltitude >> altitude;
        if (hasAltitude)
            location.altitude = altitude;
        f.location = location;
    }
    e.fileSize = size;
    e.modificationNanoseconds = mtime;
    e.changeNanoseconds = ctime;
    e.birthNanoseconds = birth;
    e.device = device;
    e.inode = inode;
    f.pixelWidth = width;
    f.pixelHeight = height;
    // The moment comes back as UTC; any other zone the date had is not kept in the store.
    if (hasCapture)
        f.captureDate = QDateTime::fromMSecsSinceEpoch(capture, Qt::UTC);
    return in;
}

} // namespace

bool PhotoCatalogueEntry::sameFileAs(const PhotoCatalogueEntry& other) const
{
    return stamp() == other.stamp();
}

PhotoFileStamp PhotoCatalogueEntry::stamp() const
{
    return PhotoFileStamp{device, inode, fileSize, modificationNanoseconds, changeNanoseconds};
}

PhotoCatalogue::PhotoCatalogue(QString libraryRoot, QString storePath, PhotoFileProbe probe)
    : m_root(std::move(libraryRoot))
    , m_storePath(std::move(storePath))
    , m_probe(std::move(probe))
{
}

PhotoCatalogue::~PhotoCatalogue()
{
    flushOrWarn();
}

std::expected<void, QString> PhotoCatalogue::flush()
{
    // Without a change since the last attempt there is nothing to write, which counts as success.
    if (!m_dirty)
        return {};
    m_dirty = false;
    m_lastSave = steadyMs();
    return save();
}

void PhotoCatalogue::flushOrWarn()
{
    // A lost update only means files are read again on the next walk.
    if (const auto flushed = flush(); !flushed)
        qWarning("The photo catalogue was not written to \"%s\": %s", qUtf8Printable(m_storePath),
                 qUtf8Printable(flushed.error()));
}

// A scan of the whole library or of one folder passes true and is written at once. Smaller changes
// wait until 30 s after the last save: saved at 100000 ms, a change at 120000 waits and one at
// 130000 is written. No timer runs here, so a waiting change goes out with a later change, flush()
// or the destructor.
void PhotoCatalogue::changed(bool walked)
{
    m_dirty = true;
    if (walked || steadyMs() - m_lastSave >= kSaveDelayMs)
        flushOrWarn();
}

bool PhotoCatalogue::isImageFileName(const QString& name)
{
    return imageExtensions().contains(extensionOf(name));
}

bool PhotoCatalogue::isVideoFileName(const QString& name)
{
    return videoExtensions().contains(extensionOf(name));
}

QString PhotoCatalogue::folderOf(const QString& relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(u'/');
    return slash < 0 ? QString() : relativePath.left(slash);
}

std::optional<PhotoCatalogueEntry> PhotoCatalogue::statFile(const QString& absolutePath)
{
    // Only the last component is barred from being a link; links among the parent folders are
    // followed, unlike in statInLibrary.
    auto st = statAt(AT_FDCWD, QFile::encodeName(absolutePath).constData());
    if (!st || st->kind != Kind::regular)
        return std::nullopt;
    return std::move(st->entry);
}

bool PhotoCatalogue::isCataloguePath(const QString& relativePath)
{
    if (relativePath.isEmpty())
        return false;
    // No empty, ".", ".." or hidden part: the walk never lists such a path, and none of them
    // can lead out of the library folder.
    for (const QStringView part : QStringView(relativePath).split(u'/'))
        if (part.isEmpty() || part.startsWith(u'.'))
            return false;
    // Without a slash lastIndexOf gives -1, so mid(0) takes the whole path as the name.
    return isMediaFileName(relativePath.mid(relativePath.lastIndexOf(u'/') + 1));
}

// Opens the folders one by one without following links below the root, so a path that leads
// through a link gives nothing. Facts and identifier of the result stay at their defaults.
std::optional<PhotoCatalogueEntry> PhotoCatalogue::statInLibrary(const QString& libraryRoot,
                                                                 const QString& relativePath)
{
    if (!isCataloguePath(relativePath))
        return std::nullopt;
    const QString folder = folderOf(relativePath);
    const int fd = openFolder(libraryRoot, folder);
    if (fd < 0)
        return std::nullopt;
    const QString name = relativePath.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    auto st = statAt(fd, QFile::encodeName(name).constData());
    ::close(fd);
    if (!st || st->kind != Kind::regular)
        return std::nullopt;
    st->entry.relativePath = relativePath;
    return std::move(st->entry);
}

void PhotoCatalogue::load()
{
    // Cleared first, so each early return below leaves an empty catalogue.
    m_entries.clear();
    if (m_storePath.isEmpty())
        return;
    // A regular file of a sane size only: the catalogue merely spares work, so anything else
    // starts it again from the folder itself.
    const auto bytes = readRegularFile(m_storePath, kMaxStoreBytes);
    if (!bytes)
        return;
    QDataStream in(*bytes);
    // Pinned to the version save() uses, so that a newer Qt still reads the same encoding.
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0;
    QString root;
    quint64 count = 0;
    in >> magic >> version >> root >> count;
    // The root is compared because stored paths are relative to it; under another folder they
    // would name other files.
    if (in.status() != QDataStream::Ok || magic != kStoreMagic || version != kStoreVersion ||
        root != m_root)
        return;
    // Built aside and moved in only when complete, so damage at entry 900 of 1000 does not leave
    // 899 loaded. A count larger than the data ends in a stream error at the first missing entry.
    QHash<QString, PhotoCatalogueEntry> loaded;
    for (quint64 i = 0; i < count; ++i) {
        PhotoCatalogueEntry entry;
        in >> entry;
        // Damaged, or naming a path the walk could never list (one that leads out of the
        // library, or no media file): start again from the folder itself.
        if (in.status() != QDataStream::Ok || !isCataloguePath(entry.relativePath))
            return;
        entry.assetIdentifier = PhotoIdentifier::asset(m_root, entry.relativePath);
        loaded.insert(entry.relativePath, std::move(entry));
    }
    m_entries = std::move(loaded);
}

std::expected<void, QString> PhotoCatalogue::save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kStoreMagic << kStoreVersion << m_root << quint64(m_entries.size());
    for (const PhotoCatalogueEntry& entry : m_entries)
        out << entry;
    if (out.status() != QDataStream::Ok)
        return std::unexpected(QStringLiteral("The catalogue could not be encoded."));
    return writeFileAtomically(m_storePath, bytes);
}

// Fills in the facts, matching each result to its entry by index. Without a probe function the
// entries keep default facts and are catalogued all the same.
void PhotoCatalogue::probe(QList<PhotoCatalogueEntry>& entries)
{
    if (entries.isEmpty() || !m_probe)
        return;
    // At least one, whatever idealThreadCount reports.
    const std::size_t width = std::size_t(std::max(1, QThread::idealThreadCount()));
    slidingWindow<PhotoFileFacts>(
        std::size_t(entries.size()), width,
        [&](std::size_t i) {
            const QString& relative = entries[qsizetype(i)].relativePath;
            return m_probe(m_root + u'/' + relative, isVideoFileName(relative));
        },
        [&](std::size_t i, PhotoFileFacts&& facts) {
            entries[qsizetype(i)].facts = std::move(facts);
        });
}

// Brings the entries of `scope` (paths that were catalogued where the scan looked) in line
// with what the scan saw: unseen ones go, new and changed ones are read.
bool PhotoCatalogue::applyScan(const QHash<QString, PhotoCatalogueEntry>& seen,
                               const QStringList& scope)
{
    bool changed = false;
    for (const QString& path : scope) {
        if (!seen.contains(path)) {
            m_entries.remove(path);
            changed = true;
        }
    }
    // With a, b and c in scope and a, c and d seen, b is gone by now. Of the rest, a and c are
    // read only if their stamps differ, and d is read because it is new.
    QList<PhotoCatalogueEntry> toRead;
    for (const PhotoCatalogueEntry& now : seen) {
        const auto it = m_entries.find(now.relativePath);
        if (it != m_entries.end() && it->sameFileAs(now)) {
            // The birth time is not part of the stamp, so a difference there alone is copied over
            // without reading the file again.
            if (it->birthNanoseconds != now.birthNanoseconds) {
                it->birthNanoseconds = now.birthNanoseconds;
                changed = true;
            }
            continue;
        }
        toRead.append(now);
    }
    // Reading comes before inserting, so the hash takes in new entries with their facts already
    // filled.
    probe(toRead);
    for (PhotoCatalogueEntry& entry : toRead) {
        entry.assetIdentifier = PhotoIdentifier::asset(m_root, entry.relativePath);
        m_entries.insert(entry.relativePath, std::move(entry));
        changed = true;
    }
    return changed;
}

bool PhotoCatalogue::refreshAll()
{
    QHash<QString, PhotoCatalogueEntry> seen;
    const int fd = openFolder(m_root, {});
    // If the library folder cannot be opened, nothing is seen and all catalogued entries are
    // dropped.
    if (fd >= 0)
        walkFolder(fd, {}, true, 0, seen);
    m_walked = true;
    // keys() returns a list of its own, so applyScan can remove entries while going through it.
    const bool changedNow = applyScan(seen, m_entries.keys());
    if (changedNow)
        changed(true);
    return changedNow;
}

// The folder must be spelled as folderOf() gives it, without a slash at the end, because the scope
// test compares the two strings.
bool PhotoCatalogue::refreshFolder(const QString& relativeFolder)
{
    QHash<QString, PhotoCatalogueEntry> seen;
    const int fd = openFolder(m_root, relativeFolder);
    if (fd >= 0)
        walkFolder(fd, relativeFolder, false, 0, seen);
    QStringList scope;
    // Subfolder entries stay out of the scope: this scan does not descend, so they would be taken
    // for vanished. For "2023", "2023/a.jpg" is in scope and "2023/trip/b.jpg" is not.
    for (const PhotoCatalogueEntry& entry : m_entries)
        if (folderOf(entry.relativePath) == relativeFolder)
            scope.append(entry.relativePath);
    const bool changedNow = applyScan(seen, scope);
    if (changedNow)
        changed(true);
    return changedNow;
}

bool PhotoCatalogue::refreshFiles(const QStringList& relativePaths)
{
    QHash<QString, PhotoCatalogueEntry> seen;
    QStringList scope;
    for (const QString& path : relativePaths) {
        // Put in scope before the folder is opened, so that a file whose folder has vanished is
        // still removed.
        if (m_entries.contains(path))
            scope.append(path);
        const QString folder = folderOf(path);
        const int fd = openFolder(m_root, folder);
        if (fd < 0)
            continue;
        // For "2023/trip/b.jpg" the folder has 9 characters, so the name starts at 10, past the
        // slash.
        const QString name = path.mid(folder.isEmpty() ? 0 : folder.size() + 1);
        if (!name.startsWith(u'.') && isMediaFileName(name)) {
            auto st = statAt(fd, QFile::encodeName(name).constData());
            // A path that is now a folder or a link is not counted as seen, so its old entry goes.
            if (st && st->kind == Kind::regular) {
                st->entry.relativePath = path;
                seen.insert(path, std::move(st->entry));
            }
        }
        ::close(fd);
    }
    const bool changedNow = applyScan(seen, scope);
    if (changedNow)
        changed(false);
    return changedNow;
}

bool PhotoCatalogue::remove(const QStringList& relativePaths)
{
    bool removed = false;
    // The removal stands left of the || so that it still runs for later paths once one has been
    // removed.
    for (const QString& path : relativePaths)
        removed = m_entries.remove(path) > 0 || removed;
    if (removed)
        changed(false);
    return removed;
}

} // namespace orvanta
