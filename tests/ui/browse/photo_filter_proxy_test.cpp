/*
 * Feeds a PhotoListModel with named photos through a PhotoFilterProxy and checks which rows stay,
 * and which signals come through, as the filter text and the list change.
 */
#include "state/app_state.h"
#include "ui/browse/browse_fixtures.h"
#include "ui/browse/photo_filter_proxy.h"
#include "ui/browse/photo_list_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace orvanta {
namespace {

TEST(PhotoFilterProxy, KeepsNamesThatContainTheTextIgnoringCase)
{
    struct Case {
        QString text;
        QStringList expected;
    } cases[] = {
        {"",
         {"img_0001.jpg", "MyImg.heic", "IMG_1.png", "IMG 1 copy.jpg", "DSC_0002.jpg",
          "ÉTÉ_Ωmega.JPG"}},
        {"IMG", {"img_0001.jpg", "MyImg.heic", "IMG_1.png", "IMG 1 copy.jpg"}},
        {"IMG 1", {"IMG 1 copy.jpg"}}, // as typed: the blank is part of the text
        {" img", {}},                  // no trimming
        {"*.jpg", {}},                 // no wildcards
        {".JPG", {"img_0001.jpg", "IMG 1 copy.jpg", "DSC_0002.jpg", "ÉTÉ_Ωmega.JPG"}},
        {"été_ω", {"ÉTÉ_Ωmega.JPG"}}, // beyond ASCII too
    };
    AppState state;
    // With OwnList the model shows what setPhotos() gives it and not the photos of the state,
    // which stays empty here.
    PhotoListModel model(state, PhotoListModel::OwnList{});
    model.setPhotos(test::namedPhotos(cases[0].expected));
    PhotoFilterProxy proxy;
    proxy.setSourceModel(&model);
    // One proxy takes the cases in turn, so each also tests the change from the filter before it.
    for (const Case& c : cases) {
        proxy.setFilterText(c.text);
        QStringList shown;
        for (int row = 0; row < proxy.rowCount(); ++row)
            shown.append(proxy.index(row, 0).data().toString());
        EXPECT_EQ(shown, c.expected) << c.text.toStdString();
    }

    // A change of a row the filter hides says nothing; photos added later are filtered too.
    proxy.setFilterText("IMG_");
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
    // p5 is the sixth name, which has no "IMG_" in it and is hidden.
    model.photosFlagsChanged({"p5"});
    EXPECT_EQ(changed.count(), 0);
    QList<PhotoItem> more = test::namedPhotos(cases[0].expected);
    more.append(test::tilePhoto({.id = "p6", .name = "IMG_9.jpg"}));
    more.append(test::tilePhoto({.id = "p7", .name = "other.jpg"}));
    model.setPhotos(more);
    EXPECT_EQ(resets.count(), 0) << "appended rows are inserted, not a reset";
    // Of the first six only img_0001.jpg and IMG_1.png contain "IMG_"; IMG_9.jpg makes three. It
    // is row 6 in the model but row 2 in the proxy.
    ASSERT_EQ(proxy.rowCount(), 3);
    EXPECT_EQ(proxy.photoAtRow(2)->id, "p6");
    EXPECT_EQ(proxy.mapFromSource(model.index(6, 0)).row(), 2);
    EXPECT_FALSE(proxy.mapFromSource(model.index(7, 0)).isValid());
}

} // namespace
} // namespace orvanta
