/*
 * Tests the marked photos screen against a real AppState, with fakes for the Trash, the mount
 * table and the dialogs. MarkedScreen ties these together: a test fills the state, calls open() to
 * build the view, then clicks or calls the view and checks both the state and what is shown.
 * Answers to questions are set in advance as button indexes, and a gate can hold a move to the
 * Trash halfway. The last test writes pairs of similar shots and saves the screen, full and empty,
 * to the gallery folder.
 */
#include "state/app_state.h"
#include "state/state_fakes.h"
#include "support/file_tree.h"
#include "support/fixtures.h"
#include "support/gallery.h"
#include "support/real_photos.h"
#include "support/widget_events.h"
#include "ui/browse/browse_test_helpers.h"
#include "ui/browse/marked_photos_view.h"
#include "ui/browse/photo_row_grid_view.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/kit/action_button.h"
#include "ui/kit/desktop_launch.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/storage_bar.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvanta {
namespace {

// A photo of a real file, as the importer lists it.
PhotoItem fileItem(const QString& id, const QString& path, bool marked = true)
{
    // Size and date come from the disk, so the file has to be written before its item is made; the
    // storage figures in the tests rest on these sizes.
    const QFileInfo info(path);
    PhotoItem item;
    item.id = id;
    item.fileName = info.fileName();
    item.fileURL = QUrl::fromLocalFile(path);
    item.fileSize = info.size();
    item.modificationDate = info.lastModified().toUTC();
    item.pixelWidth = 4000;
    item.pixelHeight = 3000;
    item.mediaType = PhotoItem::MediaType::image;
    item.isMarked = marked;
    return item;
}

PhotoItem libraryItem(const QString& id, bool marked = true)
{
    PhotoItem item;
    item.id = id;
    // The identifier stands in both fields and there is no file URL, which is what turns off
    // showing the photo in the file manager.
    item.assetIdentifier = id;
    item.isFromLibrary = true;
    item.fileName = id + QStringLiteral(".HEIC");
    item.fileSize = 1000;
    item.isMarked = marked;
    return item;
}

PhotoGroup groupOf(const QString& id, QList<PhotoItem> photos)
{
    PhotoGroup group;
    group.id = id;
    group.photos = std::move(photos);
    return group;
}

struct MarkedScreen {
    test::TestThumbnails thumbnails;
    // Shared with the state, so a test can refuse paths, hold the move back and read what was
    // asked for.
    std::shared_ptr<test::FakeTrash> trash = std::make_shared<test::FakeTrash>();
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    // answer is the index of the button to press, in the order of the question's buttons;
    // questions collects what was asked.
    test::ScriptedDialogs dialogs;
    test::FileTree tree;
    // Declared last and so destroyed first, while the state, the dialogs and the thumbnail parts
    // it refers to still exist.
    std::unique_ptr<MarkedPhotosView> view;

    MarkedScreen() { state.setTrashService(trash); }
    // A separate step and not part of the constructor, so that a test can first add photos and set
    // up the fake Trash.
    void open()
    {
        MarkedPhotosServices services;
        services.tileThumbnails = thumbnails.source;
        // The view gets pointers to the cache, limiter and pool of this struct, so they must
        // outlive it.
        services.thumbnailEnvironment = {&thumbnails.cache, &thumbnails.limiter, &thumbnails.pool};
        view = std::make_unique<MarkedPhotosView>(state, services);
        view->resize(800, 600);
        view->show();
        // Lets the layout and the first updates run, since the tests read tile positions and label
        // texts right afterwards.
        QApplication::processEvents();
    }
    QString count() const { return view->findChild<TextLabel*>("markedCount")->text(); }
    QString size() const { return view->findChild<TextLabel*>("markedSize")->text(); }
    bool showsEmptyState() const { return view->pages()->currentWidget() == view->emptyState(); }
    // In viewport coordinates, as clickAt needs them when it is given the grid's viewport.
    QPoint tileCenter(int row) const
    {
        return view->grid()->visualRect(view->grid()->model()->index(row, 0)).center();
    }
};

TEST(MarkedPhotosView, WithNothingMarkedShowsTheEmptyStateAndDisablesBothActions)
{
    MarkedScreen s;
    // The list isn't empty but its photo is unmarked: the empty state depends on marks, not on the
    // number of photos.
    s.state.addPhotos({fileItem("a", s.tree.file("a.jpg", "aaaa"), false)});
    s.open();
    EXPECT_EQ(s.count(), "0 Marked Photos");
    EXPECT_EQ(s.size(), "(0 KB)");
    EXPECT_FALSE(s.view->unmarkAllButton()->isEnabled());
    EXPECT_FALSE(s.view->moveToTrashButton()->isEnabled());
    EXPECT_TRUE(s.showsEmptyState());
    auto* title = s.view->emptyState()->findChild<QLabel*>("emptyStateTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "No Marked Photos");
    // A disabled button would swallow a click, so the method is called directly to show that it
    // asks nothing when there is nothing to move.
    s.view->askToMoveToTrash();
    EXPECT_TRUE(s.dialogs.questions.isEmpty());
}

TEST(MarkedPhotosView, ListsTheMarkedPhotosAndTheirShareOfTheList)
{
    MarkedScreen s;
    const PhotoItem a = fileItem("a", s.tree.file("a.jpg", QByteArray(3000, 'a')));
    const PhotoItem b = fileItem("b", s.tree.file("b.jpg", QByteArray(1000, 'b')), false);
    const PhotoItem c = fileItem("c", s.tree.file("c.jpg", QByteArray(2000, 'c')));
    s.state.addPhotos({a, b, c});
    s.open();
    EXPECT_EQ(s.count(), "2 Marked Photos");
    EXPECT_EQ(s.size(), "(5 KB)");
    EXPECT_TRUE(s.view->moveToTrashButton()->isEnabled());
    EXPECT_FALSE(s.showsEmptyState());
    EXPECT_EQ(s.view->grid()->model()->rowCount(), 2);
    // 792 / 108 is about 7.3, and only whole columns count.
    EXPECT_EQ(s.view->grid()->grid().columnCount(), 7) << "(800 − 16 + 8) / 108";
    const auto& segments = s.view->storageBar()->segments();
    ASSERT_EQ(segments.size(), 2);
    // The marked photos a and c take 3000 + 2000 bytes, which leaves the 1000 of b as the rest.
    EXPECT_EQ(segments[0].size, 5000);
    EXPECT_EQ(segments[1].size, 1000);
    EXPECT_EQ(s.view->storageBar()->legendLabels(), QStringList({"Marked", "Remaining"}));

    // Marks outside the groups still count once a group holds a marked photo: the list holds
    // them all.
    s.state.setGroups({groupOf("g", {b, c})});
    EXPECT_EQ(s.count(), "2 Marked Photos");

    // With everything marked nothing remains, and "Remaining" has no legend row.
    s.state.setGroups({});
    // b was the one photo without a mark, so now the whole list is marked.
    s.state.toggleMark("b");
    EXPECT_EQ(s.view->storageBar()->segments()[1].size, 0);
    EXPECT_EQ(s.view->storageBar()->legendLabels(), QStringList({"Marked"}));
}

TEST(MarkedPhotosView, AClickUnmarksAPhotoAndUnmarkAllEmptiesTheList)
{
    MarkedScreen s;
    s.state.addPhotos({fileItem("a", s.tree.file("a.jpg", "a")),
                       fileItem("b", s.tree.file("b.jpg", "b")),
                       fileItem("c", s.tree.file("c.jpg", "c"))});
    s.open();
    // Tiles follow the order in which the photos were added, so row 1 is b.
    test::clickAt(s.view->grid()->viewport(), s.tileCenter(1));
    // The photo loses its mark but stays in the state; it leaves just the grid of marked photos.
    EXPECT_FALSE(s.state.photoWithID("b")->isMarked);
    EXPECT_EQ(s.view->grid()->model()->rowCount(), 2) << "the photo left the grid";
    EXPECT_EQ(s.count(), "2 Marked Photos");

    // Asked first: Cancel keeps the marks, Unmark All clears them.
    s.view->unmarkAllButton()->click();
    // No answer has been set yet, and the scripted default leaves the marks alone, like Cancel.
    ASSERT_EQ(s.dialogs.questions.size(), 1);
    EXPECT_EQ(s.dialogs.questions[0].buttons, QStringList({"Unmark All", "Cancel"}));
    EXPECT_EQ(s.count(), "2 Marked Photos");
    // Here index 0 is Unmark All. In the question about the Trash, index 0 is Cancel.
    s.dialogs.answer = 0;
    s.view->unmarkAllButton()->click();
    EXPECT_TRUE(s.showsEmptyState());
    EXPECT_EQ(s.count(), "0 Marked Photos");
}

TEST(MarkedPhotosView, PhotoMenuUnmarksAndShowsFilesOnly)
{
    MarkedScreen s;
    const QString path = s.tree.file("a.jpg", "a");
    s.state.addPhotos({fileItem("a", path)});
    s.open();
    QStringList revealed;
    // Replaces the call to the desktop's file manager: it notes the paths and reports success
    // through done, so no window opens during the test.
    DesktopLaunch::setRevealer([&](const QStringList& paths, auto done) {
        revealed << paths;
        done(true);
    });

    QMenu* menu = s.view->photoMenu("a");
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Unmark");
    EXPECT_EQ(menu->actions()[1]->text(), "Show in File Manager");
    EXPECT_TRUE(menu->actions()[1]->isEnabled());
    // Showing the file comes before unmarking, while the photo is still in the list the menu was
    // made for.
    menu->actions()[1]->trigger();
    EXPECT_EQ(revealed, QStringList({path}));
    menu->actions()[0]->trigger();
    EXPECT_FALSE(s.state.photoWithID("a")->isMarked);
    // The caller owns the menu that photoMenu returns.
    delete menu;
    // The revealer is set for the whole process and refers to a local list of this test, so it has
    // to be removed before the test ends.
    DesktopLaunch::setRevealer({});

    MarkedScreen library;
    library.state.addPhotos({libraryItem("L1/L0/001")});
    library.open();
    QMenu* libraryMenu = library.view->photoMenu("L1/L0/001");
    EXPECT_FALSE(libraryMenu->actions()[1]->isEnabled()) << "no file to show";
    delete libraryMenu;
}

TEST(MarkedPhotosView, TheConfirmationTellsWhereTheItemsGo)
{
    // The same steps run for a file and for a library photo, since the wording depends on where
    // the marked photo comes from.
    for (bool library : {false, true}) {
        MarkedScreen s;
        s.state.addPhotos(
            {library ? libraryItem("L1/L0/001") : fileItem("a", s.tree.file("a.jpg", "a"))});
        s.open();
        s.dialogs.answer = 0; // Cancel
        s.view->askToMoveToTrash();
        ASSERT_EQ(s.dialogs.questions.size(), 1);
        EXPECT_EQ(s.dialogs.questions[0].title, "Move to Trash");
        const QString says = library ? QStringLiteral("Photos will be moved to the Trash.")
                                     : QStringLiteral("Files will be moved to the system Trash.");
        EXPECT_TRUE(s.dialogs.questions[0].text.contains(says))
            << s.dialogs.questions[0].text.toStdString();
        // The fake Trash records its requests, so an empty record proves that Cancel stopped the
        // move before it began.
        EXPECT_TRUE(s.trash->asked.isEmpty()) << "Cancel moves nothing";
        EXPECT_FALSE(s.state.isTrashing());
    }
}

TEST(MarkedPhotosView, MovesToTheTrashTidiesTheGroupsAndReportsFailures)
{
    MarkedScreen s;
    const QString kept = s.tree.file("kept.jpg", "k");
    const QString gone = s.tree.file("gone.jpg", "g");
    const QString refused = s.tree.file("refused.jpg", "r");
    const PhotoItem keeper = fileItem("keeper", kept, false);
    const PhotoItem trashed = fileItem("gone", gone);
    const PhotoItem stays = fileItem("refused", refused);
    s.state.addPhotos({keeper, trashed, stays});
    // The keeper is in both groups. Once gone.jpg has left, g1 holds the keeper alone and is
    // dropped, while g2 still has two photos because refused.jpg stays.
    s.state.setGroups({groupOf("g1", {keeper, trashed}), groupOf("g2", {keeper, stays})});
    s.trash->refused = {refused};
    s.open();

    s.dialogs.answer = 1; // Move to Trash
    s.view->moveToTrashButton()->click();
    // The confirmation is answered within the click, but the report of failures comes later from
    // the event loop. The answer therefore changes between the two; left at 1, it would press
    // Check Again.
    s.dialogs.answer = 0; // OK, once the move has ended
    ASSERT_TRUE(test::waitUntil([&] { return s.dialogs.questions.size() == 2; }));
    EXPECT_EQ(s.dialogs.questions[0].title, "Move to Trash");
    // A reference into the list of questions, so it holds as long as no further question is added.
    const QuestionRequest& error = s.dialogs.questions[1];
    EXPECT_EQ(error.title, "Some Items Could Not Be Deleted");
    EXPECT_EQ(error.text, "1 file could not be moved to Trash.\n\nrefused.jpg \u2014 refused");
    EXPECT_EQ(error.buttons, QStringList({"OK", "Check Again"}));
    EXPECT_EQ(s.state.lastTrashError(), std::nullopt) << "OK cleared the error";

    EXPECT_EQ(s.state.photoWithID("gone"), nullptr);
    ASSERT_NE(s.state.photoWithID("refused"), nullptr) << "a failed item stays listed";
    ASSERT_EQ(s.state.groups().size(), 1) << "the group left with one photo was dropped";
    EXPECT_EQ(s.state.groups()[0].id, "g2");
    EXPECT_EQ(s.count(), "1 Marked Photo");
}

TEST(MarkedPhotosView, OneMoveToTheTrashAtATime)
{
    MarkedScreen s;
    // The fake Trash waits at this gate, which keeps the move running until the test opens it.
    s.trash->gate = std::make_shared<test::Gate>();
    s.state.addPhotos(
        {fileItem("a", s.tree.file("a.jpg", "a")), fileItem("b", s.tree.file("b.jpg", "b"))});
    s.open();
    s.dialogs.answer = 1;
    s.view->askToMoveToTrash();
    // The call has returned while the move is still going on, so the checks below see the busy
    // state.
    ASSERT_TRUE(s.state.isTrashing());
    EXPECT_FALSE(s.view->moveToTrashButton()->isEnabled());
    EXPECT_FALSE(s.view->unmarkAllButton()->isEnabled());

    // Neither a new confirmation nor a second run while the first is busy.
    s.view->askToMoveToTrash();
    // This starts the move without asking, so it needs its own check for a running one besides
    // that of the question.
    s.view->moveMarkedToTrash();
    EXPECT_EQ(s.dialogs.questions.size(), 1);

    s.trash->gate->open();
    ASSERT_TRUE(test::waitUntil([&] { return !s.state.isTrashing(); }));
    // Lets the view follow the state before the empty page is checked.
    QApplication::processEvents();
    // Two files from one run; a second run would have brought the count to 4.
    EXPECT_EQ(s.trash->asked.size(), 2) << "each file once";
    EXPECT_TRUE(s.showsEmptyState());
}

// The screen on its background, as the main window hosts it.
class Window : public QWidget {
public:
    // The screen is a child of the window and Qt deletes it with its parent, so the public pointer
    // is not an owner. The empty services leave the view to its defaults.
    explicit Window(AppState& state)
        : screen(new MarkedPhotosView(state, {}, this))
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(screen);
        resize(1280, 900);
    }
    MarkedPhotosView* screen;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Theme::backgroundGradient(Screen::markedPhotos).over(QRectF(rect())));
    }
};

// Pairs of near-identical shots, as a comparison finds them; the second of each pair marked.
QList<PhotoItem> shots(QList<PhotoGroup>& groups)
{
    const QString folder = QDir::homePath() + "/Pictures/Trip";
    QDir().mkpath(folder);
    const QSize shapes[] = {{4032, 3024}, {3024, 4032}, {4032, 2268}, {3000, 3000}};
    QList<PhotoItem> photos;
    const QStringList pictures = test::realPhotographs();
    // 24 shots form 12 pairs. Dividing by two gives both shots of a pair the same picture and
    // shape: shots 6 and 7 use shape 3, the square. Without photographs on the machine the list
    // stays empty.
    for (int i = 0; i < 24 && !pictures.isEmpty(); ++i) {
        QImageReader reader(pictures[(i / 2) % pictures.size()]);
        // Sets the scaled size before reading, so the picture comes out at no more than 600 × 600;
        // its proportions are kept.
        reader.setScaledSize(reader.size().scaled(600, 600, Qt::KeepAspectRatio));
        const QImage picture = reader.read();
        const QSize shape = shapes[(i / 2) % std::size(shapes)];
        // Finds the largest area of the wanted shape within the picture, which is then cut from
        // the middle. A square in a 600 × 400 picture is 400 × 400 and starts at x = 100.
        const QSize fitted = shape.scaled(picture.size(), Qt::KeepAspectRatio);
        const QImage cut = picture.copy(QRect(QPoint((picture.width() - fitted.width()) / 2,
                                                     (picture.height() - fitted.height()) / 2),
                                              fitted));
        PhotoItem item;
        item.id = QStringLiteral("shot-%1").arg(i);
        item.fileName = QStringLiteral("IMG_%1.JPG").arg(5120 + i);
        const QString path = folder + "/" + item.fileName;
        EXPECT_TRUE(test::writeJpeg(path, cut));
        item.fileURL = QUrl::fromLocalFile(path);
        item.mediaType = PhotoItem::MediaType::image;
        // The item states the size of a camera photo, not that of the small file just written; the
        // proportions agree up to rounding.
        item.pixelWidth = shape.width();
        item.pixelHeight = shape.height();
        // Grows with the index so that the sizes differ: 2,100,000 for the first shot and
        // 6,079,000 for the last.
        item.fileSize = 2'100'000 + i * 173'000;
        item.isMarked = i % 2 == 1;
        photos.append(item);
        // The group is made at the second shot, when both photos are in the list. That shot has
        // the odd index and carries the mark.
        if (i % 2 == 1) {
            PhotoGroup group;
            group.id = QStringLiteral("group-%1").arg(i / 2);
            group.photos = {photos[i - 1], photos[i]};
            group.similarityScore = 0.97;
            groups.append(group);
        }
    }
    return photos;
}

TEST(MarkedPhotosView, Gallery)
{
    AppState state;
    QList<PhotoGroup> groups;
    // shots also fills groups, so it has to run before they are handed to the state. The photos go
    // in first.
    state.addPhotos(shots(groups));
    state.setGroups(groups);
    Window window(state);
    window.show();
    MarkedPhotosView* screen = window.screen;
    // Waits until the thumbnails of all visible rows are there. No visible rows must not pass for
    // finished, hence the last check: the grid may not be laid out yet.
    ASSERT_TRUE(test::waitUntil([&] {
        for (int row : screen->grid()->visibleRows())
            if (screen->thumbnailRequester()->image(screen->grid()->idOfRow(row)).isNull())
                return false;
        return !screen->grid()->visibleRows().empty();
    }));
    QApplication::processEvents();
    test::saveToGallery(window, "marked-photos");

    // The same window then shows the empty state, so the second picture needs no new setup.
    state.unmarkAll();
    QApplication::processEvents();
    test::saveToGallery(window, "marked-photos-empty");
}

} // namespace
} // namespace orvanta
