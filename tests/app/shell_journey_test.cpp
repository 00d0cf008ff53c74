// The shell as a user meets it: the first launch, the window on the screen, the sidebar on a
// short window, the storage card after clearing, and a console left quiet by an import.

#include "common/user_defaults.h"
#include "platform/photos/photo_authorization.h"
#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/home/welcome_view.h"
#include "ui/kit/action_button.h"
#include "ui/shell/content_view.h"
#include "ui/shell/main_window.h"
#include "ui/shell/sheet_dialog.h"
#include "ui/shell/sidebar_row.h"
#include "ui/shell/sidebar_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace orvanta {
namespace {

using test::Journey;

// The photo library's answer left undecided, as on a fresh home: the harness answers the
// prompt ahead only when no answer is stored at all.
void leavePhotoAccessUndecided()
{
    UserDefaults::setValue(PhotoAuthorization::kAccessKey, QString());
    UserDefaults::sync();
}

QString libraryFolder()
{
    return QString::fromLocal8Bit(qgetenv("ORVANTA_PHOTOS_LIBRARY"));
}

WelcomeView* welcomeOf(const Journey& journey)
{
    SheetDialog* sheet = journey.window().contentView()->welcomeSheet();
    return sheet && sheet->isVisible() ? qobject_cast<WelcomeView*>(sheet->content()) : nullptr;
}

TEST(FirstLaunchJourney, TheWelcomeIsInFrontAndTheLibraryIsAskedForOnlyWhenTheUserAsks)
{
    QDir().mkpath(libraryFolder());
    leavePhotoAccessUndecided();
    Journey journey({.firstLaunch = true});

    // The welcome is the active window, in front of the main window, and nothing else asked.
    WelcomeView* welcome = welcomeOf(journey);
    ASSERT_NE(welcome, nullptr);
    ASSERT_TRUE(journey.waitFor([&] { return QApplication::activeWindow() == welcome->window(); }));
    EXPECT_EQ(QApplication::activeModalWidget(), welcome->window());
    EXPECT_TRUE(journey.dialogs().questions.isEmpty()) << "a prompt appeared at launch";
    EXPECT_FALSE(journey.shows("Granted"));

    // Grant Access asks; after Allow the page says so and offers no second Grant Access.
    ASSERT_TRUE(journey.click("Grant Access"));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains(libraryFolder()))
        << journey.questionText().toStdString();
    ASSERT_TRUE(journey.answer("Allow"));
    ASSERT_TRUE(journey.waitForShown("Granted"));
    EXPECT_FALSE(journey.shows("Grant Access"));
    EXPECT_TRUE(welcome->accessProblem().isEmpty());

    ASSERT_TRUE(journey.click("Get Started"));
    EXPECT_TRUE(journey.waitFor([&] { return journey.openWindows().isEmpty(); }));
}

TEST(FirstLaunchJourney, GrantAccessWithoutAPicturesFolderSaysWhatIsMissing)
{
    QDir(libraryFolder()).removeRecursively();
    leavePhotoAccessUndecided();
    Journey journey({.firstLaunch = true});
    ASSERT_NE(welcomeOf(journey), nullptr);

    ASSERT_TRUE(journey.click("Grant Access"));
    journey.settle();
    EXPECT_TRUE(journey.dialogs().questions.isEmpty());
    const QString said = welcomeOf(journey)->accessProblem();
    EXPECT_TRUE(said.contains("no Pictures folder")) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(libraryFolder()))) << said.toStdString();
    EXPECT_TRUE(journey.shows("photoAccessProblem"));
    EXPECT_FALSE(journey.shows("Granted"));
}

TEST(ShellJourney, TheWindowOpensWhereItWasLeft)
{
    Journey journey;
    // On the desktop-sized test screen, the default size.
    EXPECT_EQ(journey.window().size(), MainWindow::defaultSize);

    journey.window().resize(1100, 700);
    journey.window().move(120, 90);
    journey.settle();
    const QRect left(journey.window().pos(), journey.window().size());
    journey.relaunch();
    EXPECT_EQ(QRect(journey.window().pos(), journey.window().size()), left);
}

TEST(ShellJourney, OnAShortWindowTheSidebarScrollsToItsLastRow)
{
    Journey journey;
    journey.window().resize(1100, 700);
    journey.settle();
    auto* sidebar = journey.findVisible<SidebarView>();
    ASSERT_NE(sidebar, nullptr);
    SidebarRow* last = sidebar->rows().last();
    ASSERT_EQ(last->item().screen, Screen::memories);
    // Below the fold at first…
    EXPECT_FALSE(Journey::whyNotClickable(last, last->rect().center()).isEmpty());
    QScrollBar* bar = sidebar->scrollArea()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_TRUE(bar->isVisible());

    // …and reached with the wheel, as a user scrolls.
    QWidget* viewport = sidebar->scrollArea()->viewport();
    const QPointF at = viewport->rect().center();
    for (int step = 0; step < 20 && bar->value() < bar->maximum(); ++step) {
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    ASSERT_TRUE(journey.openScreen(Screen::memories));
    EXPECT_TRUE(journey.waitForScreen(Screen::memories));

    // A screen chosen elsewhere brings its row into view.
    ASSERT_TRUE(journey.menu("View", "Dashboard"));
    ASSERT_TRUE(journey.waitForScreen(Screen::dashboard));
    SidebarRow* first = sidebar->row(Screen::dashboard);
    EXPECT_TRUE(Journey::whyNotClickable(first, first->rect().center()).isEmpty());
}

TEST(ShellJourney, ClearingThePhotoListEmptiesTheStorageFigures)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    ASSERT_TRUE(journey.openScreen(Screen::dashboard));
    ASSERT_TRUE(journey.waitFor([&] {
        return journey.state().bootStorageInfo() &&
               journey.state().bootStorageInfo()->photoSize > 0;
    }));

    ASSERT_TRUE(journey.menu("File", "Clear Photo List"));
    ASSERT_TRUE(journey.answer("Clear"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().photos().isEmpty(); }));
    ASSERT_TRUE(journey.state().bootStorageInfo());
    const StorageInfo shown = *journey.state().bootStorageInfo();
    EXPECT_EQ(shown.photoSize + shown.videoSize + shown.screenshotSize + shown.livePhotoSize +
                  shown.otherSize,
              0);
}

TEST(ShellJourney, ReturnInADestructiveQuestionCancelsIt)
{
    QTemporaryDir folder;
    const test::DuplicatePairs pairs = test::writeDuplicatePairs(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({pairs.root}));
    ASSERT_TRUE(journey.compare("Duplicate Files"));
    ASSERT_TRUE(journey.clickToolbar("Auto Mark"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 2; }));
    const qsizetype listed = journey.state().photos().size();

    // Each question: its default is the cancel button, and Return leaves everything as it was.
    struct Road {
        const char* name;
        std::function<bool()> ask;
        const char* cancel;
    };
    const Road roads[] = {
        {"Trash Marked", [&] { return journey.clickToolbar("Trash Marked"); }, "Cancel"},
        {"Clear Photo List", [&] { return journey.menu("File", "Clear Photo List"); }, "Cancel"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(road.ask());
        QMessageBox* box = journey.waitForQuestion();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), road.cancel);
        journey.key(Qt::Key_Return);
        ASSERT_TRUE(journey.waitFor([&] { return journey.openWindows().isEmpty(); }));
        journey.waitUntilIdle();
        EXPECT_EQ(journey.state().photos().size(), listed);
        EXPECT_EQ(journey.state().markedCount(), 2);
        EXPECT_TRUE(test::trashedNames().isEmpty());
    }
}

// Everything written to the process's stderr while it lives (libraries write there directly).
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const QByteArray path = QFile::encodeName(m_folder.path() + "/stderr.txt");
        const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
        m_path = m_folder.path() + "/stderr.txt";
    }
    ~StderrCapture() { restore(); }

    QStringList restore()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
    int m_saved = -1;
};

TEST(ShellJourney, ImportingAndComparingACollectionPrintsNoLibraryWarnings)
{
    QTemporaryDir folder;
    const test::PhotoCollection collection = test::writePhotoCollection(folder.path() + "/Photos");
    Journey journey;
    StderrCapture capture;
    const bool imported = journey.importFolders({collection.root});
    // A comparison decodes every picture, where the image libraries have most to say.
    const bool compared = imported && journey.compare("Similar Photos");
    journey.waitUntilIdle();
    const QStringList lines = capture.restore();
    ASSERT_TRUE(imported);
    EXPECT_TRUE(compared);

    // The application's own tagged lines ("[Import] …") are its console output, and the
    // offscreen platform names what it cannot do (open a menu's keyboard grab); anything else
    // came from a library or a debug print.
    QStringList foreign;
    for (const QString& line : lines)
        if (!line.startsWith(u'[') && !line.startsWith("This plugin does not support"))
            foreign.append(line);
    EXPECT_TRUE(foreign.isEmpty()) << foreign.join(u'\n').toStdString();
}

} // namespace
} // namespace orvanta
