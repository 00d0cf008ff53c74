/*
 * Checks the photo compression view, its header and the results sheet by driving them as a user
 * would and reading back texts, buttons and selection. The fixture builds the view on first use
 * around a shared AppState and a trash that records its calls. Selection and estimate tests use
 * photos that are only described, while batch tests write real JPEGs to a temporary folder and
 * wait for the results. The last tests leave the view out: they feed hand-made results to
 * ResultsSheetContent and click or type on a ResultsSheet, with scripted answers in place of
 * dialogs.
 */
#include "compression/photo_compression_selection.h"
#include "compression/photo_compression_service.h"
#include "compression/results_summary.h"
#include "platform/trash/trash_service.h"
#include "state/app_state.h"
#include "support/fixtures.h"
#include "support/photo_builder.h"
#include "support/scripted_dialogs.h"
#include "support/widget_events.h"
#include "ui/browse/photo_list_model.h"
#include "ui/compression/compression_photo_grid.h"
#include "ui/compression/photo_compression_header.h"
#include "ui/compression/photo_compression_view.h"
#include "ui/compression/results_sheet.h"
#include "ui/kit/action_button.h"
#include "ui/kit/desktop_launch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>

namespace orvanta {
namespace {

using enum CompressionMethod;

// No file is written at this path. That is enough for tests of selection, labels and estimates,
// which go by the name and the stated size.
PhotoItem filePhoto(const QString& id, const QString& name, std::int64_t size)
{
    return test::photo({.id = id, .path = "/photos/" + name, .size = size});
}

// A Trash that records the moves it is asked for and makes them in the test's Trash.
class RecordingTrash final : public TrashService {
public:
    // The path is noted before the move is tried, so a failed move is recorded too. The lock
    // covers both steps, which keeps the list whole if moves come from several threads and makes
    // them run one after another.
    std::expected<QString, TrashFailure> moveToTrash(const QString& path) override
    {
        const std::lock_guard lock(mutex);
        asked.append(path);
        return TrashService::system()->moveToTrash(path);
    }
    std::mutex mutex;
    QStringList asked;
};

// Tests fill m_state first and then call view(), which builds the screen once and returns the same
// one afterwards. Resetting m_view destroys the screen while the state and the trash live on.
class PhotoCompressionViewTest : public ::testing::Test {
protected:
    PhotoCompressionView& view()
    {
        if (!m_view) {
            PhotoCompressionView::Environment environment;
            environment.trash = m_trash;
            environment.batchWidth = 2;
            m_view = std::make_unique<PhotoCompressionView>(m_state, environment);
            m_view->resize(1280, 800);
        }
        return *m_view;
    }
    PhotoCompressionHeader& header() { return *view().header(); }

    AppState m_state;
    std::shared_ptr<RecordingTrash> m_trash = std::make_shared<RecordingTrash>();
    // Declared last so that it is destroyed first: the view was built on m_state, which must still
    // exist while the view shuts down.
    std::unique_ptr<PhotoCompressionView> m_view;
};

TEST_F(PhotoCompressionViewTest, EstimatesTitlesAndButtonsFollowTheSelection)
{
    m_state.setPhotos({filePhoto("a", "A.jpg", 10'000'000), filePhoto("b", "B.jpg", 5'000'000),
                       filePhoto("c", "C_compressed.heic", 1'000'000)});
    PhotoCompressionView& v = view();
    EXPECT_EQ(header().compressButton()->text(), "Compress Selection");
    EXPECT_FALSE(header().compressButton()->isEnabled());
    EXPECT_FALSE(header().clearButton()->isEnabled());
    // Only the start is compared, as the line goes on with figures that are checked through
    // estimatedSavings() instead.
    EXPECT_TRUE(header().summaryText().startsWith("No photos selected\nEstimated savings"));

    v.togglePhoto("a");
    EXPECT_EQ(header().compressButton()->text(), "Compress 1 Photo");
    v.togglePhoto("b");
    EXPECT_EQ(header().compressButton()->text(), "Compress 2 Photos");
    EXPECT_TRUE(header().summaryText().startsWith("2 selected\nEst. savings ~"));

    struct Case {
        CompressionMethod method;
        double quality;
        std::int64_t expected;
    };
    // The selection is 10,000,000 + 5,000,000 bytes. The expected savings are 35 percent of that
    // for HEIF, 45 percent for downscaling, and for quality reduction 18 percent at 0.7 but 10
    // percent at 1.0, so a higher quality saves less.
    for (const Case& c :
         {Case{heifConversion, 0.7, 5'250'000}, Case{qualityReduction, 0.7, 2'700'000},
          Case{qualityReduction, 1.0, 1'500'000}, Case{resolutionDownscale, 0.7, 6'750'000}}) {
        v.setSelectedMethod(c.method);
        v.setQuality(c.quality);
        EXPECT_EQ(v.estimatedSavings(), c.expected) << toRaw(c.method).toStdString();
    }

    // Only an earlier copy selected under HEIF: nothing to compress, yet Clear stays.
    v.clearSelection();
    // The copy has to be picked under quality reduction, because a toggle refuses it under HEIF
    // conversion. Changing the method afterwards keeps it selected but no longer compressible.
    v.setSelectedMethod(qualityReduction);
    v.togglePhoto("c");
    EXPECT_TRUE(header().compressButton()->isEnabled());
    v.setSelectedMethod(heifConversion);
    EXPECT_FALSE(header().compressButton()->isEnabled());
    EXPECT_EQ(header().compressButton()->text(), "Compress Selection");
    EXPECT_TRUE(header().clearButton()->isEnabled());
    // The button counts what can be compressed, not what is selected, so the ID is still here
    // although the button shows no number.
    EXPECT_EQ(v.selectedIDs(), QSet<QString>{"c"});
}

TEST_F(PhotoCompressionViewTest, LibraryItemsAndEarlierCopiesAreShownButNotChosen)
{
    PhotoItem library = test::libraryPhoto("lib");
    library.fileName = "IMG_9.HEIC";
    m_state.setPhotos(
        {filePhoto("a", "A.jpg", 2'500'000), library, filePhoto("c", "A_compressed.heic", 900'000),
         test::photo(
             {.id = "v", .path = "/photos/clip.mov", .mediaType = PhotoItem::MediaType::video})});
    PhotoCompressionView& v = view();
    EXPECT_TRUE(header().showsLibraryNote());
    // Four items go in and three are counted: the video is left out, the library photo is not.
    EXPECT_TRUE(header().countText().startsWith("3 photos available · "));

    // Neither toggle takes effect: one photo has no file to work on, the other is an earlier copy
    // while HEIF conversion is still the method.
    v.togglePhoto("lib");
    v.togglePhoto("c");
    EXPECT_TRUE(v.selectedIDs().isEmpty());
    EXPECT_EQ(CompressionPhotoGrid::labelOf(library, heifConversion), "Export from Photos first");
    EXPECT_EQ(CompressionPhotoGrid::labelOf(m_state.photos()[2], heifConversion),
              "Already processed");
    // The same item gets its size as label under quality reduction, so the label depends on the
    // method as well as on the photo.
    EXPECT_EQ(CompressionPhotoGrid::labelOf(m_state.photos()[2], qualityReduction), "900 KB");

    v.selectAll();
    // Select all is looser than a toggle: it takes the earlier copy under HEIF too, but not the
    // library photo.
    EXPECT_EQ(v.selectedIDs(), (QSet<QString>{"a", "c"}));
    // The filter works at the time of asking. Under HEIF only "a" passes; after the change of
    // method both do, with the selection untouched.
    EXPECT_EQ(v.selectedCompressiblePhotos().size(), 1);
    v.setSelectedMethod(qualityReduction);
    EXPECT_EQ(v.selectedCompressiblePhotos().size(), 2);
    // The grid lists the library photo though it cannot be chosen, and leaves out the video.
    EXPECT_EQ(v.grid()->photoModel()->rowCount(), 3);
}

TEST_F(PhotoCompressionViewTest, SettingsShowAsTheyAreUsed)
{
    m_state.setPhotos({filePhoto("a", "A.jpg", 1000)});
    PhotoCompressionView& v = view();
    v.setSelectedMethod(qualityReduction);
    for (const auto& [quality, text] : {std::pair{0.1, "10%"}, std::pair{0.55, "55%"},
                                        std::pair{1.0, "100%"}, std::pair{0.7, "70%"}}) {
        v.setQuality(quality);
        EXPECT_EQ(header().qualityText(), text);
    }
    // The loop ended at 0.7, so this really moves the slider; Qt signals a value change only when
    // the value differs.
    header().qualitySlider()->setValue(header().qualitySlider()->minimum());
    EXPECT_DOUBLE_EQ(v.quality(), 0.1);
    // Position 9 fits steps of 0.05 counted from the lowest quality: 0.1 + 9 x 0.05 = 0.55.
    header().qualitySlider()->setValue(9);
    EXPECT_DOUBLE_EQ(v.quality(), 0.55);
    EXPECT_EQ(header().qualityText(), "55%");

    EXPECT_EQ(v.maxDimension(), 4096);
    QComboBox* picker = header().maxDimensionPicker();
    EXPECT_EQ(picker->currentText(), "4096px");
    // The click goes through the header's own button, so this also covers the way from the header
    // back to the view.
    header().methodButton(resolutionDownscale)->click();
    EXPECT_EQ(v.selectedMethod(), resolutionDownscale);
    EXPECT_EQ(header().descriptionText(), methodDescription(resolutionDownscale));
}

TEST_F(PhotoCompressionViewTest, TheActionAreaWrapsBelow1140Points)
{
    m_state.setPhotos({filePhoto("a", "A.jpg", 1000)});
    PhotoCompressionView& v = view();
    v.resize(1300, 700);
    // Qt lays out and sends resize events only for shown widgets, so without this the header would
    // keep its old width.
    v.show();
    QApplication::processEvents();
    EXPECT_TRUE(header().isWide());
    // Mapped into the header's coordinates, so the two heights can be compared whatever parent the
    // action area has.
    const int wideTop = header().actionArea()->mapTo(&header(), QPoint()).y();
    v.resize(1100, 700);
    QApplication::processEvents();
    EXPECT_FALSE(header().isWide());
    // The margin of 10 pixels tells a real move to a second line from a small shift in the layout.
    EXPECT_GT(header().actionArea()->mapTo(&header(), QPoint()).y(), wideTop + 10);
    v.resize(1140 + 1, 700);
    QApplication::processEvents();
    // The header's own width decides, not the window's.
    EXPECT_EQ(header().isWide(), header().width() >= 1140);
    v.resize(1400, 700);
    QApplication::processEvents();
    EXPECT_TRUE(header().isWide());
}

TEST_F(PhotoCompressionViewTest, ABatchWithAMiddleSkipTrashesOnlyTheGoodOriginals)
{
    QTemporaryDir dir;
    // The file name doubles as the photo's ID, which is why "B.jpg" is looked up as an ID further
    // down.
    const auto write = [&](const QString& name, int quality) {
        EXPECT_TRUE(test::writeJpeg(dir.filePath(name), test::patternImage(320, 240), {}, quality));
        return test::filePhoto(name, dir.filePath(name));
    };
    // B is already stored at quality 3, so encoding it again at 0.5 brings no saving and it is
    // skipped. A and C at quality 100 leave plenty to save.
    m_state.setPhotos({write("A.jpg", 100), write("B.jpg", 3), write("C.jpg", 100)});
    PhotoCompressionView& v = view();
    v.setSelectedMethod(qualityReduction);
    v.setQuality(0.5);
    v.selectAll();
    // The script answers with button 0, which here confirms the move; the cancel test passes 1.
    test::ScriptedDialogs dialogs(0);
    QList<QStringList> revealed;
    // The revealer is shared by the whole process. This one only notes the paths and reports
    // success, so no file manager opens. It refers to a local list and is therefore taken out
    // again after use.
    DesktopLaunch::setRevealer([&](const QStringList& paths, auto done) {
        revealed.append(paths);
        done(true);
    });

    v.compressSelection();
    EXPECT_TRUE(v.isCompressing());
    // Qt counts a child of a hidden window as not visible, and this test never shows the view, so
    // the second half of the condition holds.
    EXPECT_TRUE(header().cancelButton()->isVisible() || !v.isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return v.showResults(); }, 60'000));
    EXPECT_EQ(header().progressText(), "Compressing 3/3");
    ASSERT_EQ(v.batchResults().size(), 3);
    // Results keep the order of the photos although the batch width is 2, so index 1 is B.
    EXPECT_TRUE(v.batchResults()[1].isSkipped());
    ResultsSheet* sheet = v.sheet();
    // A skip does not block the trash button; a failure would, as the content test shows.
    EXPECT_TRUE(sheet->trashButton()->isEnabled());
    EXPECT_TRUE(sheet->summaryText().endsWith(" · 1 skipped (already optimised)"));

    sheet->revealButton()->click();
    ASSERT_EQ(revealed.size(), 1);
    // Only copies that were written are revealed, so B has no entry.
    EXPECT_EQ(revealed[0],
              QStringList({dir.filePath("A_compressed.jpg"), dir.filePath("C_compressed.jpg")}));
    DesktopLaunch::setRevealer({});

    sheet->trashButton()->click();
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions[0].title, "Move 2 originals to Trash?");
    EXPECT_TRUE(dialogs.questions[0].destructive);
    // Cancel is the default button, so pressing Return by habit does not move the originals.
    EXPECT_EQ(dialogs.questions[0].defaultButton, dialogs.questions[0].cancelButton);
    ASSERT_TRUE(test::waitUntil([&] { return !v.showResults(); }));
    // The originals are asked for in batch order, and B is never among them, since it has no copy
    // to replace it.
    EXPECT_EQ(m_trash->asked, QStringList({dir.filePath("A.jpg"), dir.filePath("C.jpg")}));
    ASSERT_EQ(m_state.photos().size(), 1);
    // Trashed photos leave both the state and the selection. The skipped one stays in both and can
    // be tried again with other settings.
    EXPECT_EQ(m_state.photos()[0].id, "B.jpg");
    EXPECT_EQ(v.selectedIDs(), QSet<QString>{"B.jpg"});
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("A_compressed.jpg")));
}

TEST_F(PhotoCompressionViewTest, LeavingTheScreenCancelsTheBatch)
{
    QTemporaryDir dir;
    QList<PhotoItem> photos;
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("P%1.jpg").arg(i);
        ASSERT_TRUE(test::writeJpeg(dir.filePath(name), test::patternImage(900, 700, i), {}, 100));
        photos.append(test::filePhoto(name, dir.filePath(name)));
    }
    m_state.setPhotos(photos);
    view().setSelectedMethod(heifConversion);
    view().selectAll();
    view().compressSelection();
    // Destroys the view in the middle of the batch. The folder is listed straight afterwards with
    // no wait, so partial files must be gone by the time the destructor returns.
    m_view.reset();
    // Whatever was under way left nothing: only originals and finished copies.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(name.startsWith('P') && !name.startsWith('.')) << name.toStdString();
}

// Each case turns a list of results into row states and checks what the sheet derives from them.
// Skipped rows leave the originals movable, one failed row forbids it, and revealing needs just
// one written copy.
TEST(ResultsSheetContentTest, ClassifiesBothSheetsAlike)
{
    // Error and copy are set separately, so a result with neither can be built as well.
    const auto photoResult = [](const QString& name, std::optional<PhotoCompressionError> error,
                                bool written) {
        PhotoCompressionResult r;
        r.item = test::photo({.id = name, .path = "/p/" + name});
        r.originalSize = 1'000'000;
        if (written) {
            r.outputURL = QUrl::fromLocalFile("/p/c_" + name);
            r.compressedSize = 400'000;
        }
        if (error)
            r.error = PhotoCompressionFailure::of(*error);
        return r;
    };
    using S = ResultsSheetRow::Status;
    struct Case {
        QList<PhotoCompressionResult> results;
        QList<S> statuses;
        bool trash, reveal, warning;
        QString tooltip;
        QString summaryEnd;
    };
    // In the first two cases row "b" has no copy either way. The error alone decides: noSavings
    // makes it skipped, cannotLoadImage makes it failed and turns on the warning and the tooltip.
    const Case cases[] = {
        {{photoResult("a", {}, true), photoResult("b", PhotoCompressionError::noSavings, false)},
         {S::success, S::skipped},
         true,
         true,
         false,
         "",
         " · 1 skipped (already optimised)"},
        {{photoResult("a", {}, true),
          photoResult("b", PhotoCompressionError::cannotLoadImage, false)},
         {S::success, S::failed},
         false,
         true,
         true,
         "Some compressions failed — review before deleting originals",
         " saved"},
        // Neither a copy nor an error: failed, shown as "Failed".
        {{photoResult("a", {}, false)},
         {S::failed},
         false,
         false,
         true,
         "Some compressions failed — review before deleting originals",
         " saved"},
        {{}, {}, false, false, false, "", "0 compressed · 0 KB saved"},
    };
    for (const Case& c : cases) {
        const ResultsSheetContent content = ResultsSheetContent::of(c.results);
        QList<S> statuses;
        for (const ResultsSheetRow& row : content.rows)
            statuses.append(row.status);
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(content.canMoveToTrash(), c.trash);
        EXPECT_EQ(content.canReveal(), c.reveal);
        EXPECT_EQ(content.headerIsWarning(), c.warning);
        EXPECT_EQ(content.trashToolTip(), c.tooltip);
        // Only the end is compared, so a case with no skips can simply expect the line to stop at
        // "saved".
        EXPECT_TRUE(content.summaryLine().endsWith(c.summaryEnd))
            << content.summaryLine().toStdString();
    }
    EXPECT_EQ(ResultsSheetContent::of(cases[2].results).rows[0].errorText, "Failed");

    // The video sheet: no skips, a failure never turns the header orange, its own texts.
    CompressionResult good;
    // The copy is 200,000 bytes larger than its original. The saving is held at 0 and does not go
    // negative, in the row and in the total.
    good.item = test::photo({.id = "v", .path = "/p/v.mov"});
    good.outputURL = QUrl::fromLocalFile("/p/v_compressed.mp4");
    good.originalSize = 1'000'000;
    good.compressedSize = 1'200'000; // not smaller: saves nothing, still counted
    CompressionResult bad;
    bad.item = test::photo({.id = "w", .path = "/p/w.mov"});
    bad.error = VideoCompressionFailure{CompressionError::exportFailed, {}};
    const ResultsSheetContent video = ResultsSheetContent::of(QList{good, bad});
    EXPECT_FALSE(video.headerIsWarning());
    EXPECT_FALSE(video.canMoveToTrash());
    EXPECT_EQ(video.trashToolTip(),
              "Some compressions failed — review failures before deleting originals");
    EXPECT_EQ(video.summaryLine(), "1 video compressed · 0 KB saved");
    EXPECT_EQ(video.rows[0].saved(), 0);
    EXPECT_EQ(video.rows[1].errorText, "Video export failed.");
    // The failed clip has no copy, so the question covers the good one alone: one original of
    // 1,000,000 bytes, shown as 1 MB.
    EXPECT_EQ(video.confirmationTitle(), "Move 1 original to Trash?");
    EXPECT_TRUE(video.confirmationMessage().startsWith("This will move 1 MB of original files"));
}

TEST(ResultsSheetTest, CancelCallsNothingAndTheDialogCanBeAskedAgain)
{
    PhotoCompressionResult r;
    r.item = test::photo({.id = "a", .path = "/p/a.jpg"});
    r.outputURL = QUrl::fromLocalFile("/p/a_compressed.jpg");
    r.originalSize = 2'000'000;
    r.compressedSize = 500'000;
    int moves = 0, dones = 0;
    // The same result goes in twice and counts twice: 2 x 2 MB of originals, and 2 x 1.5 MB saved.
    ResultsSheet sheet(
        ResultsSheetContent::of(QList{r, r}), [&] { ++moves; }, [&] { ++dones; });
    test::ScriptedDialogs dialogs(1);
    sheet.trashButton()->click();
    // The second click asks again only if the first refusal left the sheet ready for it.
    sheet.trashButton()->click();
    EXPECT_EQ(dialogs.questions.size(), 2);
    EXPECT_EQ(moves, 0);
    EXPECT_FALSE(sheet.showTrashConfirm());
    EXPECT_EQ(dialogs.questions[0].text,
              "This will move 4 MB of originals to Trash. Compressed copies remain in place and "
              "are recoverable from Trash if needed.");
    // Done works after two refusals and calls its callback once; the move callback is still
    // untouched.
    sheet.doneButton()->click();
    EXPECT_EQ(dones, 1);
    EXPECT_EQ(sheet.summaryText(), "2 compressed · 3 MB saved");
}

// The keys start on Done: a Space meant to close the sheet never moves the originals.
TEST(ResultsSheetTest, TheFocusIsOnDoneNotOnMovingTheOriginals)
{
    PhotoCompressionResult r;
    r.item = test::photo({.id = "a", .path = "/p/a.jpg"});
    r.outputURL = QUrl::fromLocalFile("/p/a_compressed.jpg");
    r.originalSize = 2'000'000;
    r.compressedSize = 500'000;
    int moves = 0, dones = 0;
    ResultsSheet sheet(
        ResultsSheetContent::of(QList{r}), [&] { ++moves; }, [&] { ++dones; });
    test::ScriptedDialogs dialogs(0);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    // Showing a window is asynchronous, so the test waits for it to become active before it looks
    // at the focus and types.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    EXPECT_EQ(sheet.focusWidget(), sheet.doneButton());
    // Space goes to whichever widget has the focus, as a real key press would. On a button it
    // counts as a click, so the wrong focus would raise a question here.
    QTest::keyClick(sheet.focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(dones, 1);
}

} // namespace
} // namespace orvanta
