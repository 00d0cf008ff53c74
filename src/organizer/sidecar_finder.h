#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace orvanta {

// Finds the sidecar files beside media files ("IMG_1.xmp" beside "IMG_1.jpg"), listing each
// folder once. Names match whatever their letter case ("IMG_1.XMP" too); only regular files
// count, never links. One finder belongs to one thread.
class SidecarFinder {
public:
    // In the order they are looked for.
    static const QStringList& sidecarExtensions();

    // The sidecars of the file at `path`, by extension in that order (several spellings of one
    // name in name order); empty when there are none.
    QList<QUrl> sidecarsOf(const QString& path);

private:
    // Regular files of one folder by their lower-case name.
    using Listing = QHash<QString, QStringList>;
    const Listing& listing(const QString& folder);

    QHash<QString, Listing> m_listings;
};

} // namespace orvanta
