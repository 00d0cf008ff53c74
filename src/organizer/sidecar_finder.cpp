/*
 * Looks up companion files by name instead of probing the disk for each candidate. The first
 * question about a folder reads it whole into a table keyed by lower-case name, and later
 * questions about that folder are answered from the table. Files that appear afterwards are
 * therefore not seen by the same finder.
 */
#include "organizer/sidecar_finder.h"

#include <QFile>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace orvanta {

const QStringList& SidecarFinder::sidecarExtensions()
{
    static const QStringList extensions{u"xmp"_s, u"aae"_s, u"thm"_s, u"pp3"_s, u"dop"_s};
    return extensions;
}

const SidecarFinder::Listing& SidecarFinder::listing(const QString& folder)
{
    auto it = m_listings.constFind(folder);
    if (it != m_listings.constEnd())
        return it.value();
    Listing names;
    // A folder that cannot be opened leaves the table empty, and that empty answer is remembered
    // too.
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            bool regular = entry->d_type == DT_REG;
            // Some file systems do not report a type here, so the file itself is asked, without
            // following a link.
            if (entry->d_type == DT_UNKNOWN) {
                struct stat info {};
                regular = ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISREG(info.st_mode);
            }
            if (!regular)
                continue;
            const QString name = QFile::decodeName(entry->d_name);
            // Names differing only in case can coexist, so each true spelling is kept.
            names[name.toLower()].append(name);
        }
        ::closedir(dir);
    }
    for (QStringList& spellings : names)
        std::sort(spellings.begin(), spellings.end());
    return m_listings.insert(folder, std::move(names)).value();
}

QList<QUrl> SidecarFinder::sidecarsOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    // For "/a.jpg" the folder is the root itself, which already ends in the slash that is
    // otherwise added below.
    const QString folder = slash == 0 ? u"/"_s : path.left(slash);
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = (dot < 0 ? name : name.left(dot)).toLower();
    const Listing& names = listing(folder);
    QList<QUrl> found;
    for (const QString& extension : sidecarExtensions()) {
        const auto it = names.constFind(base + u'.' + extension);
        if (it == names.constEnd())
            continue;
        for (const QString& spelling : it.value())
            found.append(QUrl::fromLocalFile(folder + (slash == 0 ? u""_s : u"/"_s) + spelling));
    }
    return found;
}

} // namespace orvanta
