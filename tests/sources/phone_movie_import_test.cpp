#include "model/filter_settings.h"
#include "platform/lazy/lazy_library.h"
#include "sources/file_importer.h"
#include "support/fixtures.h"
#include "support/phone_movies.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvanta;
using namespace orvanta::test;

namespace {

bool videoLibraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libavformat");
}

// Exit codes of the import's run in a process of its own.
enum ImportRun { kNoLibrary = 0, kLibraryLoaded, kNotWritten, kNotImported, kNoFacts };

ImportRun importPhoneMovies()
{
    QTemporaryDir dir;
    for (const PhoneMovieKind& kind : phoneMovieKinds())
        if (!writePhoneMovie(dir.filePath(QLatin1String(kind.fileName)), kind.kind))
            return kNotWritten;
    FilterSettings everything;
    everything.minWidth = everything.minHeight = 0;
    const QList<PhotoItem> items =
        FileImporter::importItems({QUrl::fromLocalFile(dir.path())}, everything);
    if (items.size() != phoneMovieKinds().size())
        return kNotImported;
    for (const PhotoItem& item : items)
        if (item.pixelWidth <= 0 || item.pixelHeight <= 0 || item.duration <= 0)
            return kNoFacts;
    return videoLibraryMapped() ? kLibraryLoaded : kNoLibrary;
}

} // namespace

// The videos of phones and cameras come in with their size and length read from their own
// headers: importing them never loads the video library. Run in a fresh process, where nothing
// else has loaded it yet.
TEST(PhoneMovieImport, LoadsNoVideoLibrary)
{
    if (!nativeLibrariesLoadLazily() || !ffmpegAvailable())
        GTEST_SKIP() << "the video library is linked, or the ffmpeg command is missing";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(importPhoneMovies()), testing::ExitedWithCode(kNoLibrary), "");
}
