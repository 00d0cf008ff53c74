/*
 * Checks that a PhotoListModel turns changes of its photos into signals no wider than needed, and
 * that its cells give the right texts. In the first two tests the model follows an AppState, and a
 * PhotoFilterProxy on top must pass the signals on without resetting. QSignalSpy counts the
 * signals, so each spy has to exist before the change it watches. The last test fills the model
 * directly and reads the cells by role.
 */
#include "state/app_state.h"
#include "ui/browse/browse_fixtures.h"
#include "ui/browse/photo_filter_proxy.h"
#include "ui/browse/photo_list_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace orvanta {
namespace {

TEST(PhotoListModel, FollowsTheListAndAToggleChangesOneRowOnly)
{
    AppState state;
    PhotoListModel model(state);
    PhotoFilterProxy proxy;
    proxy.setSourceModel(&model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy proxyResets(&proxy, &QAbstractItemModel::modelReset);
    QSignalSpy proxyChanged(&proxy, &QAbstractItemModel::dataChanged);

    state.addPhotos(test::namedPhotos({"a.jpg", "b.jpg", "c.jpg"}));
    // namedPhotos() numbers the ids by position, so d.jpg is built as the fourth name to become
    // p3. Built alone it would be p0, the id that a.jpg already has.
    state.addPhotos(test::namedPhotos({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}).mid(3));
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(proxy.rowCount(), 4);
    EXPECT_EQ(inserted.count(), 2) << "imports append rows";
    EXPECT_EQ(resets.count(), 0);

    state.toggleMark("p1");
    ASSERT_EQ(changed.count(), 1);
    // The first two arguments of dataChanged are the top left and bottom right cells; row 1 in
    // both means a single row.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    ASSERT_EQ(proxyChanged.count(), 1);
    EXPECT_EQ(proxyChanged[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(proxyResets.count(), 0) << "no filtering for a mark";

    // The same through the per-photo notification: only that row.
    changed.clear();
    // An id that is not in the list is skipped without a signal of its own.
    model.photosFlagsChanged({"p3", "unknown"});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 3);

    // Removing is a reset, unlike adding. The later rows move up, so p2 goes from row 2 to row 1.
    state.removePhotos({"p0"});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.rowOf("p2"), 1);
    EXPECT_EQ(proxy.rowCount(), 3);
}

// Pins both sides of a switch in the model: 100 changed rows give 100 signals, 500 give one. Where
// between them it switches is left open.
TEST(PhotoListModel, ABulkChangeOfManyRowsIsOneNotice)
{
    AppState state;
    QStringList names;
    for (int i = 0; i < 600; ++i)
        names.append(QStringLiteral("IMG_%1.jpg").arg(i));
    state.addPhotos(test::namedPhotos(names));
    PhotoListModel model(state);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const auto ids = [](int from, int to) {
        QList<QString> made;
        for (int i = from; i < to; ++i)
            made.append(QStringLiteral("p%1").arg(i));
        return made;
    };

    ASSERT_EQ(state.markPhotos(ids(0, 100)).size(), 100);
    EXPECT_EQ(changed.count(), 100) << "a few rows: a notice each";

    changed.clear();
    ASSERT_EQ(state.markPhotos(ids(100, 600)).size(), 500);
    ASSERT_EQ(changed.count(), 1);
    // The single signal spans the whole list, including the first 100 rows, which did not change
    // this time.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 599);
}

TEST(PhotoListModel, TableTextsAndPlainTextToolTips)
{
    AppState state;
    PhotoListModel model(state, PhotoListModel::OwnList{});
    PhotoItem item = test::tilePhoto({.id = "x", .name = "<b>bold</b>.jpg"});
    item.creationDate = QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC);
    // Zero dimensions are shown as they are, while a missing date becomes a dash.
    PhotoItem undated = test::tilePhoto({.id = "y", .width = 0, .height = 0});
    undated.fileSize = 1234;
    model.setPhotos({item, undated});

    const auto text = [&](int row, int column, int role = Qt::DisplayRole) {
        return model.index(row, column).data(role).toString();
    };
    EXPECT_EQ(text(0, PhotoListModel::nameColumn), "<b>bold</b>.jpg");
    EXPECT_EQ(text(0, PhotoListModel::dimensionsColumn), "4000 × 3000");
    EXPECT_EQ(text(0, PhotoListModel::sizeColumn), "2.5 MB");
    EXPECT_EQ(text(0, PhotoListModel::dateColumn), "Mar 5, 2024");
    EXPECT_EQ(text(1, PhotoListModel::dimensionsColumn), "0 × 0");
    EXPECT_EQ(text(1, PhotoListModel::sizeColumn), "1 KB");
    EXPECT_EQ(text(1, PhotoListModel::dateColumn), "—");
    // Qt shows a tool tip as rich text when it looks like markup, so the name has to be escaped;
    // the table cell keeps it as typed.
    const QString tip = text(0, PhotoListModel::nameColumn, Qt::ToolTipRole);
    EXPECT_FALSE(tip.contains("<b>")) << "a name is never read as markup";
    EXPECT_TRUE(tip.contains("&lt;b&gt;bold&lt;/b&gt;.jpg"));
    EXPECT_EQ(model.headerData(PhotoListModel::dateColumn, Qt::Horizontal, Qt::DisplayRole),
              "Date");
}

} // namespace
} // namespace orvanta
