/*
 * Turns two fixed lists of file names into paths under one system folder, keeping only the files
 * that are present. A machine without the wallpaper packages therefore gets shorter or empty lists
 * rather than an error, and missingRealPicturesNote says what is absent. Nothing is cached: each
 * call looks at the disk again.
 */
#include "support/real_photos.h"

#include "platform/image_io.h"

#include <QFileInfo>

namespace orvanta::test {

namespace {

// Names are appended directly, so the closing slash has to stay.
const QString kFolder = QStringLiteral("/usr/share/backgrounds/");

// The order here is the order of the returned paths.
const char* const kPhotographs[] = {
    "Bridge_by_Sander_Klootwijk.jpg",
    "Dragonfly_by_Bolly.jpg",
    "Picture_0B_by_freespace.jpg",
    "Picture_1A_by_freespace.jpg",
    "Wine_by_Jakkub_Mede.jpg",
    "aitzgorri_by_Aitzol_Berasategi.jpg",
    "analogpattern_by_Peter_Nerlich.jpg",
    "free_by_Peter_Nerlich.jpg",
    "friends_by_Aitzol_Berasategi.jpg",
    "greentock_by_Peter_Nerlich.jpg",
    "life_by_Aitzol_Berasategi.jpg",
    "picosdeeuropa_by_Aitzol_Berasategi.jpg",
    "seeding_by_Clements_Engelhardt.jpg",
    "sunset_by_Aitzol_Berasategi.jpg",
    "umang_by_Abhishek_Mudgal.jpg",
};

const char* const kArtwork[] = {
    "2004default.jpg",
    "calla.png",
    "city.png",
    "desert.png",
    "firstgeneration.jpg",
    "fluent-color.png",
    "focal-ubuntukylin.png",
    "goldfish.png",
    "rhythm.jpg",
    "rollpaper.png",
    "string.jpg",
    "the-mouse.jpg",
};

// Taking the array by reference lets N be deduced, so a name can be added to a list without
// updating a count.
template <std::size_t N>
QStringList existing(const char* const (&names)[N])
{
    QStringList paths;
    for (const char* name : names) {
        const QString path = kFolder + QString::fromLatin1(name);
        if (QFileInfo(path).isFile())
            paths.append(path);
    }
    return paths;
}

// The counterpart of existing(): the same isFile() test, negated, but it returns bare names
// because the note states the folder once.
template <std::size_t N>
QStringList missing(const char* const (&names)[N])
{
    QStringList absent;
    for (const char* name : names)
        if (!QFileInfo(kFolder + QString::fromLatin1(name)).isFile())
            absent.append(QString::fromLatin1(name));
    return absent;
}

} // namespace

QStringList realPhotographs()
{
    return existing(kPhotographs);
}

QStringList renderedArtwork()
{
    return existing(kArtwork);
}

QStringList realPictures()
{
    return realPhotographs() + renderedArtwork();
}

QString missingRealPicturesNote()
{
    const QStringList absent = missing(kPhotographs) + missing(kArtwork);
    if (absent.isEmpty())
        return {};
    return QStringLiteral("missing in %1: %2 (run scripts/install-deps.sh, which installs "
                          "lomiri-wallpapers-16.04 and ukui-wallpapers)")
        .arg(kFolder, absent.join(QStringLiteral(", ")));
}

QImage loadRealPicture(const QString& path, int maxPixelSize)
{
    return ImageIo::decodedThumbnail(path, maxPixelSize);
}

} // namespace orvanta::test
