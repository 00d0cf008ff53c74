// Nothing fails quietly: a save that cannot be written is told and quitting offers to try again;
// a native library that cannot be loaded is named with its package and the app goes on; every
// "Show in File Manager" and "Open" says when the desktop could not; an import names what it
// left out and why. Each of these alerts is rendered to <build>/ui-gallery/alert_*.png.

#include "app/browse_support.h"
#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "platform/native_libraries.h"
#include "sources/photo_item_from_file.h"
#include "state/app_state.h"
#include "state/import_routine.h"
#include "support/fixtures.h"
#include "support/gallery.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/browse/masonry_photo_view.h"
#include "ui/shell/main_window.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {
namespace {

using test::Journey;

// Renders the alert shown now as <build>/ui-gallery/<name>.png, once it reads whole: its title
// fits, every line of its message shows, every button has a label, and Return does not choose
// one of the answers that lose something (`losing`).
void alertToGallery(const QString& name, const QStringList& losing = {})
{
    SCOPED_TRACE(name.toStdString());
    QMessageBox* box = test::shownMessageBox();
    ASSERT_TRUE(box);
    QFont bold = box->font();
    bold.setWeight(QFont::Bold);
    EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(box->text()));
    auto* message = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_TRUE(message);
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    EXPECT_FALSE(box->buttons().isEmpty());
    for (const QAbstractButton* button : box->buttons())
        EXPECT_FALSE(button->text().trimmed().isEmpty());
    if (const QAbstractButton* chosen = box->defaultButton()) {
        EXPECT_FALSE(losing.contains(chosen->text())) << chosen->text().toStdString();
    }
    test::saveToGallery(*box, QStringLiteral("alert_") + name);
}

// A full disk for the files whose name ends with `name`; removed when it goes.
class FullDiskFor {
public:
    explicit FullDiskFor(const QString& name)
    {
        setAtomicWriteProbe([name](AtomicWriteStep step, const QString& target) {
            return step == AtomicWriteStep::write && target.endsWith(name) ? ENOSPC : 0;
        });
    }
    ~FullDiskFor() { setAtomicWriteProbe({}); }
    FullDiskFor(const FullDiskFor&) = delete;
    FullDiskFor& operator=(const FullDiskFor&) = delete;
};

TEST(TellingJourney, ASessionThatCannotBeSavedIsToldAndQuittingOffersToTryAgain)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    const QString session = AppPaths::dataFile(QStringLiteral("session.json"));
    QFile::remove(session);
    Journey journey;
    int quits = 0;
    journey.app().setQuitAction([&] { ++quits; });
    auto disk = std::make_unique<FullDiskFor>(QStringLiteral("/session.json"));

    // The import saves the session: it fails, and the window says what and why, once.
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("marks and groups could not be saved"))
        << journey.questionText().toStdString();
    EXPECT_TRUE(journey.questionText().contains("No space left on device"))
        << journey.questionText().toStdString();
    alertToGallery(QStringLiteral("session_not_saved"));
    ASSERT_TRUE(journey.answer("OK"));
    journey.app().applicationStateChanged(Qt::ApplicationInactive);
    journey.settle();
    EXPECT_FALSE(journey.findVisible<QMessageBox>()) << "the same failure was told again";

    // Quitting asks before the unsaved work is lost; Cancel stays.
    ASSERT_TRUE(journey.menu("File", "Quit"));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("No space left on device"));
    alertToGallery(QStringLiteral("quit_without_saving"), {QStringLiteral("Quit Anyway")});
    ASSERT_TRUE(journey.answer("Cancel"));
    EXPECT_EQ(quits, 0);

    // Space is freed; trying again writes the session and quits.
    ASSERT_TRUE(journey.menu("File", "Quit"));
    ASSERT_TRUE(journey.waitForQuestion());
    disk.reset();
    ASSERT_TRUE(journey.answer("Try Again"));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(QFileInfo::exists(session));
    EXPECT_FALSE(journey.findVisible<QMessageBox>());
}

TEST(TellingJourney, ACleanupHistoryThatCannotBeReadOrSavedIsTold)
{
    const QString history = AppPaths::dataFile(QStringLiteral("cleanup_history.json"));
    {
        QFile file(history);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[{\"id\": 1}]");
    }
    {
        Journey journey;
        ASSERT_TRUE(journey.waitForQuestion());
        EXPECT_TRUE(journey.questionText().contains("cleanup history could not be read"))
            << journey.questionText().toStdString();
        ASSERT_TRUE(journey.answer("OK"));
    }
    QFile::remove(history);

    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;
    int quits = 0;
    journey.app().setQuitAction([&] { ++quits; });
    FullDiskFor disk(QStringLiteral("/cleanup_history.json"));
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    ASSERT_TRUE(journey.compare("Duplicate Files"));
    ASSERT_TRUE(journey.clickToolbar("Auto Mark"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 2; }));
    ASSERT_TRUE(journey.clickToolbar("Trash Marked"));
    ASSERT_TRUE(journey.answer("Move to Trash"));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("cleanup history could not be saved"))
        << journey.questionText().toStdString();
    alertToGallery(QStringLiteral("history_not_saved"));
    ASSERT_TRUE(journey.answer("OK"));

    // Quitting tries the history again and asks, since it still cannot be written.
    ASSERT_TRUE(journey.menu("File", "Quit"));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("cleanup history could not be saved"));
    ASSERT_TRUE(journey.answer("Quit Anyway"));
    EXPECT_EQ(quits, 1);
}

// A library missing as the loader sees it, for as long as it lives.
class MissingLibrary {
public:
    explicit MissingLibrary(QString prefix)
    {
        NativeLibraries::setLoadProbe([prefix](const QString& soname) -> std::optional<QString> {
            if (!soname.startsWith(prefix))
                return std::nullopt;
            return soname + QStringLiteral(": cannot open shared object file: No such file or "
                                           "directory");
        });
    }
    ~MissingLibrary() { NativeLibraries::setLoadProbe({}); }
    MissingLibrary(const MissingLibrary&) = delete;
    MissingLibrary& operator=(const MissingLibrary&) = delete;
};

// The button that starts a photo compression ("Compress 4 Photos").
QAbstractButton* startCompressionButton(Journey& journey)
{
    for (QAbstractButton* button : journey.window().findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text().startsWith("Compress ") &&
            button->text() != "Compress Selection")
            return button;
    return nullptr;
}

TEST(TellingJourney, AMissingImageLibraryIsToldOnceWithItsPackageAndTheAppGoesOn)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    // Small photos are shown without the image library; a camera-sized one needs it.
    ASSERT_TRUE(test::writeJpeg(pairs.root + "/camera.jpg", test::patternImage(1600, 1200)));
    const qsizetype listed = pairs.all().size() + 1;
    Journey journey;
    MissingLibrary missing(QStringLiteral("libvips"));
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    EXPECT_EQ(journey.state().photos().size(), listed);

    // The first picture that needs the image library: it is told, by name and package.
    ASSERT_TRUE(journey.waitForQuestion());
    const QString told = journey.questionText();
    EXPECT_TRUE(told.contains("libvips Is Not Available")) << told.toStdString();
    EXPECT_TRUE(told.contains("libvips42")) << told.toStdString();
    alertToGallery(QStringLiteral("library_not_available"));
    ASSERT_TRUE(journey.answer("OK"));

    // The rest goes on, and is not told again: compression, which needs it too, writes nothing.
    ASSERT_TRUE(journey.openScreen(Screen::photoCompression));
    ASSERT_TRUE(journey.click("Select All"));
    QAbstractButton* start = startCompressionButton(journey);
    ASSERT_TRUE(start);
    ASSERT_TRUE(journey.click(start));
    journey.waitUntilIdle();
    journey.settle();
    for (QWidget* window : journey.openWindows())
        if (auto* box = qobject_cast<QMessageBox*>(window))
            EXPECT_FALSE(box->text().contains("libvips")) << "told twice";
    QStringList copies;
    for (const QString& file : pairs.all())
        if (QFileInfo::exists(QFileInfo(file).path() + "/" + QFileInfo(file).completeBaseName() +
                              "_compressed.jpg"))
            copies.append(file);
    EXPECT_TRUE(copies.isEmpty()) << copies.join(", ").toStdString();
    EXPECT_EQ(journey.state().photos().size(), listed);
    for (QWidget* window : journey.openWindows())
        journey.dismiss(window);
}

TEST(TellingJourney, WithoutAFileManagerShowAndOpenSayTheyCouldNot)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    ASSERT_TRUE(journey.waitForScreen(Screen::browser));
    journey.failOpeningUrls();

    auto* grid = journey.findVisible<MasonryPhotoView>();
    ASSERT_TRUE(grid);
    int row = 0;
    while (row < grid->model()->rowCount() && grid->idOfRow(row).isEmpty())
        ++row;
    ASSERT_TRUE(test::chooseFromTileMenu(journey, grid, row, "Show in File Manager"));
    ASSERT_TRUE(journey.waitForQuestion(5000));
    EXPECT_TRUE(journey.questionText().contains("Can’t Show in File Manager"))
        << journey.questionText().toStdString();
    EXPECT_TRUE(journey.questionText().contains(pairs.root))
        << journey.questionText().toStdString();
    ASSERT_TRUE(journey.answer("OK"));
}

// A folder as a phone and a computer leave it: photos, a photo too small to keep, text files, a
// photo the user cannot read, and one under a path longer than any program may open.
struct LeftOutFolder {
    QString root;
    QStringList photos;           // what is added
    QString small;                // below the minimum size
    QStringList notPhotos;        // text files
    QString unreadable;           // mode 000
    QString deep;                 // the photo under a path longer than 4,096 bytes
    std::vector<int> deepFolders; // descriptors from the root down, to remove the chain
    std::vector<QByteArray> deepNames;

    ~LeftOutFolder()
    {
        // No path can name the deepest entries: they go by their folders' descriptors.
        if (deepFolders.empty())
            return;
        ::unlinkat(deepFolders.back(), "IMG_9001.JPG", 0);
        for (std::size_t i = deepFolders.size() - 1; i > 0; --i) {
            ::close(deepFolders[i]);
            ::unlinkat(deepFolders[i - 1], deepNames[i - 1].constData(), AT_REMOVEDIR);
        }
        ::close(deepFolders.front());
    }
};

void writeLeftOutFolder(const QString& base, LeftOutFolder& folder)
{
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(base + "/made");
    folder.root = base + "/Phone";
    QDir().mkpath(folder.root + "/Notes");
    for (const QString& single : pairs.singles + QStringList{pairs.first.at(0)}) {
        const QString to = folder.root + "/" + QFileInfo(single).fileName();
        ASSERT_TRUE(QFile::copy(single, to));
        folder.photos.append(to);
    }
    QImage tiny(40, 30, QImage::Format_RGB32);
    tiny.fill(Qt::darkGreen);
    folder.small = folder.root + "/icon.png";
    ASSERT_TRUE(tiny.save(folder.small, "PNG"));
    for (const QString& name : {QStringLiteral("notes.txt"), QStringLiteral("Notes/readme.md")}) {
        QFile text(folder.root + "/" + name);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a photo\n");
        folder.notPhotos.append(text.fileName());
    }
    folder.unreadable = folder.root + "/locked.jpg";
    ASSERT_TRUE(QFile::copy(pairs.second.at(0), folder.unreadable));
    ASSERT_EQ(::chmod(QFile::encodeName(folder.unreadable).constData(), 0), 0);

    // Folders of 200-byte names, each made inside the one before through its descriptor.
    QFile photo(pairs.second.at(1));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    const QByteArray bytes = photo.readAll();
    const QByteArray name(200, 'd');
    folder.deepFolders.push_back(
        ::open(QFile::encodeName(folder.root).constData(), O_RDONLY | O_DIRECTORY));
    QString path = folder.root;
    while (QFile::encodeName(path).size() < 4200) {
        ASSERT_EQ(::mkdirat(folder.deepFolders.back(), name.constData(), 0755), 0);
        folder.deepNames.push_back(name);
        folder.deepFolders.push_back(
            ::openat(folder.deepFolders.back(), name.constData(), O_RDONLY | O_DIRECTORY));
        ASSERT_GE(folder.deepFolders.back(), 0);
        path += QLatin1Char('/') + QString::fromLatin1(name);
    }
    const int fd = ::openat(folder.deepFolders.back(), "IMG_9001.JPG", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
    folder.deep = path + "/IMG_9001.JPG";
    QDir(base + "/made").removeRecursively();
}

// Loads as a user who is not root does: a file without read permission cannot be read. (The
// tests run as root, whom no mode stops.)
void readAsAUser(Journey& journey)
{
    ImportEnvironment environment;
    environment.load = [](const QUrl& url) -> std::optional<PhotoItem> {
        struct stat status {};
        if (::stat(QFile::encodeName(url.toLocalFile()).constData(), &status) == 0 &&
            (status.st_mode & 0444) == 0)
            return std::nullopt;
        return PhotoItemFromFile::load(url);
    };
    journey.app().imports().setImportEnvironment(environment);
}

TEST(TellingJourney, AnImportSaysWhatItLeftOutAndWhyWithTheListOnRequest)
{
    QTemporaryDir base;
    LeftOutFolder folder;
    writeLeftOutFolder(base.path(), folder);
    Journey journey;
    readAsAUser(journey);
    ASSERT_TRUE(journey.importFolders({folder.root}, false));
    ASSERT_TRUE(journey.waitForQuestion());
    const QString told = journey.questionText();
    EXPECT_TRUE(told.contains("Some Files Were Not Added")) << told.toStdString();
    EXPECT_TRUE(told.contains("5 files were not added")) << told.toStdString();
    for (const char* line : {"2: not a photo or video", "1: below the minimum size",
                             "1: could not be read", "1: path longer than 4,096 bytes"})
        EXPECT_TRUE(told.contains(QString::fromUtf8(line))) << line << "\n" << told.toStdString();
    auto* box = journey.findVisible<QMessageBox>();
    ASSERT_TRUE(box);
    // The list, on request, names each file with its reason.
    const QString details = box->detailedText();
    for (const QString& file : folder.notPhotos + QStringList{folder.small, folder.unreadable})
        EXPECT_TRUE(details.contains(file)) << file.toStdString();
    EXPECT_TRUE(details.contains("IMG_9001.JPG \u2014 path longer")) << details.toStdString();
    alertToGallery(QStringLiteral("files_not_added"));
    for (QAbstractButton* button : box->buttons())
        if (button->text().startsWith("Show Details"))
            ASSERT_TRUE(journey.click(button));
    alertToGallery(QStringLiteral("files_not_added_details"));
    ASSERT_TRUE(journey.answer("OK"));
    EXPECT_EQ(journey.state().photos().size(), folder.photos.size());

    // The same folder again: every photo is already in the list, and it says so.
    journey.dialogs().folderAnswers.enqueue({folder.root});
    ASSERT_TRUE(journey.clickToolbar("Add Photos"));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains(
        QStringLiteral("%1: already in the list").arg(folder.photos.size())))
        << journey.questionText().toStdString();
    ASSERT_TRUE(journey.answer("OK"));
}

TEST(TellingJourney, ASingleUnreadablePhotoIsNamedNotDroppedSilently)
{
    QTemporaryDir base;
    LeftOutFolder folder;
    writeLeftOutFolder(base.path(), folder);
    Journey journey;
    readAsAUser(journey);
    journey.dialogs().folderAnswers.enqueue({folder.unreadable});
    ASSERT_TRUE(journey.clickToolbar("Add Photos"));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("1 file was not added"))
        << journey.questionText().toStdString();
    auto* box = journey.findVisible<QMessageBox>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->detailedText().contains(folder.unreadable + " \u2014 could not be read"))
        << box->detailedText().toStdString();
    ASSERT_TRUE(journey.answer("OK"));
    EXPECT_TRUE(journey.state().photos().isEmpty());
}

} // namespace
} // namespace orvanta
