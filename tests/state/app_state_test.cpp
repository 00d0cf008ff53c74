/*
 * Checks which writes to AppState are silent, which ones emit a signal, and what those signals
 * say. Plain setters are measured with EmitCounter. The per-photo signals are checked through
 * Notified, which wires a log and a row model to one state; a test makes a change, then drains the
 * log with take() and compares the exact order of entries. The order matters because a listener
 * that reads the state during a signal depends on it. The remaining tests cover the raw texts and
 * titles of the screen enums and in-place edits of the settings records.
 */
#include "state/app_state.h"
#include "state/screen.h"

#include "state_fixtures.h"
#include "support/photo_rows_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace orvanta {
namespace {

using test::photo;
using test::photos;

TEST(AppState, StartsOnTheDashboardWithEmptyListsAndSeparateMatchingLevels)
{
    AppState state;
    EXPECT_EQ(state.currentScreen(), Screen::dashboard);
    EXPECT_TRUE(state.photos().isEmpty());
    EXPECT_FALSE(state.currentSource().has_value());
    EXPECT_EQ(state.storageInfo(), state.bootStorageInfo());
    EXPECT_FALSE(state.pendingOrganizeSystem().has_value());
    EXPECT_EQ(state.comparisonSettings().matchingLevel, 85);
    // The cleanup level is a value of its own, so a change to the comparison settings' 85 must not
    // be expected to move this 92.
    EXPECT_EQ(state.smartCleanupSimilarMatchingLevel(), 92);
    EXPECT_EQ(state.autoMarkRules().size(), 8);
    EXPECT_EQ(state.filterSettings(), FilterSettings{});
}

TEST(AppState, EqualAssignmentsAreStoredSilentlyAndUnequalOnesAnnounced)
{
    AppState state;
    test::EmitCounter screen(&state, &AppState::currentScreenChanged);
    // The dashboard is already the current screen, so this assignment is equal and must stay
    // silent.
    state.setCurrentScreen(Screen::dashboard);
    EXPECT_EQ(screen.count(), 0);
    state.setCurrentScreen(Screen::results);
    EXPECT_EQ(screen.count(), 1);

    state.setPhotos(photos({"a", "b"}));
    // Created after the first setPhotos, so that assignment is not in the count.
    test::EmitCounter list(&state, &AppState::photosChanged);

    // Only id, mark, lock and sensitivity count: a new hash is stored without a notification.
    PhotoList hashed = state.photos();
    hashed[0].sha256 = QStringLiteral("ab12");
    state.setPhotos(hashed);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(state.photos()[0].sha256, QStringLiteral("ab12"));

    state.setPhotos(photos({"b", "a"}));
    EXPECT_EQ(list.count(), 1) << "another order is another list";
    PhotoList marked = state.photos();
    marked[1].isMarked = true;
    state.setPhotos(marked);
    EXPECT_EQ(list.count(), 2);

    test::EmitCounter groups(&state, &AppState::groupsChanged);
    // The first call replaces an empty list and notifies; the second builds an equal group and
    // does not, which leaves the count at 1.
    state.setGroups({test::group("g", {"a", "b"})});
    state.setGroups({test::group("g", {"a", "b"})});
    EXPECT_EQ(groups.count(), 1);

    test::EmitCounter text(&state, &AppState::sourceMismatchMessageChanged);
    // The message starts out absent, so nullopt is silent; the first empty string differs from
    // absent and notifies; the second equals it and is silent.
    state.setSourceMismatchMessage(std::nullopt);
    state.setSourceMismatchMessage(QString());
    state.setSourceMismatchMessage(QString());
    EXPECT_EQ(text.count(), 1) << "an empty text is not the absent text";
}

TEST(AppState, ValuesWithoutEqualityAndInPlaceChangesAlwaysNotify)
{
    AppState state;
    test::EmitCounter summary(&state, &AppState::cleanupSummaryChanged);
    test::EmitCounter clusters(&state, &AppState::locationClustersChanged);
    test::EmitCounter engine(&state, &AppState::lastComparisonEngineChanged);
    test::EmitCounter list(&state, &AppState::photosChanged);
    test::EmitCounter task(&state, &AppState::currentComparisonTaskChanged);
    // Two rounds of writes that change nothing: a setter that compared before storing would give 0
    // here instead of 2.
    for (int i = 0; i < 2; ++i) {
        state.setCleanupSummary(std::nullopt);
        state.setLocationClusters({});
        state.setLastComparisonEngine(nullptr);
        state.modifyPhotos([](PhotoList&) {});
    }
    EXPECT_EQ(summary.count(), 2);
    EXPECT_EQ(clusters.count(), 2);
    EXPECT_EQ(engine.count(), 2);
    EXPECT_EQ(list.count(), 2);

    // A task handle is equal only to itself.
    auto handle = std::make_shared<TaskHandle>();
    // Going from no handle to this one notifies, the same handle again is silent, and a second,
    // distinct handle notifies, hence 2.
    state.setCurrentComparisonTask(handle);
    state.setCurrentComparisonTask(handle);
    state.setCurrentComparisonTask(std::make_shared<TaskHandle>());
    EXPECT_EQ(task.count(), 2);
}

// A state of five photos, "c" locked and "d" marked, two groups holding copies, and a list
// model connected, with a log of the per-photo signals in the order they came.
struct Notified {
    // Must stay declared before the model, whose initializer takes this state; members are built
    // in declaration order and destroyed in reverse.
    AppState state;
    test::PhotoRowsModel model{state};
    QStringList log;

    Notified()
    {
        // The lists are filled before the log is connected, so a test starts with an empty log.
        // The model is already listening at this point, which is why its reset count is set back
        // to zero below.
        state.setPhotos({photo("a"), photo("b"), photo({.id = "c", .locked = true}),
                         photo({.id = "d", .marked = true}), photo("e")});
        state.setGroups({test::group("g1", {"a", "b"}), test::group("g2", {"b", "d", "e"})});
        model.resets = 0;
        const auto named = [this](const char* what) {
            return [this, what](const QList<QString>& ids) {
                // The ids are sorted so that expectations do not depend on the order in which the
                // signal carries them.
                QStringList sorted = ids;
                sorted.sort();
                // The parentheses make the inner sum a QString first; without them two plain C
                // strings would be added, which does not compile.
                log << what + (":" + sorted.join(','));
            };
        };
        QObject::connect(&state, &AppState::photoFlagsChanged, named("flags"));
        QObject::connect(&state, &AppState::photoSelectionChanged, named("selection"));
        // isFlagsOnlyChange() is read inside the slot because it answers only for the signal being
        // delivered; read after the change it would be false.
        QObject::connect(&state, &AppState::photosChanged, [this] {
            log << (state.isFlagsOnlyChange() ? "photos(flags)" : "photos");
        });
        QObject::connect(&state, &AppState::groupsChanged, [this] {
            log << (state.isFlagsOnlyChange() ? "groups(flags)" : "groups");
        });
        QObject::connect(&state, &AppState::selectedPhotoIDsChanged, [this] { log << "selected"; });
    }
    // Returns the log and empties it in one step, so each expectation covers just what happened
    // since the previous take().
    QStringList take() { return std::exchange(log, {}); }
};

TEST(PhotoNotification, AToggleUpdatesOneRowOfAConnectedListModel)
{
    Notified n;
    n.state.toggleMark("e");
    // "e" also has a copy in g2, so the groups are announced too, but the photo is named once for
    // both.
    EXPECT_EQ(n.take(), QStringList({"flags:e", "photos(flags)", "groups(flags)"}));
    EXPECT_EQ(n.model.updatedRows, QList<int>({4}));
    EXPECT_EQ(n.model.index(4).data(Qt::CheckStateRole), Qt::Checked);
    EXPECT_FALSE(n.state.isFlagsOnlyChange()) << "only while the signals run";

    n.state.toggleLock("a");
    EXPECT_EQ(n.take(), QStringList({"flags:a", "photos(flags)", "groups(flags)"}));
    n.state.toggleMark("c"); // locked: nothing happens
    n.state.toggleMark("zz");
    EXPECT_EQ(n.take(), QStringList());
    // Row 4 is "e" and row 0 is "a"; the two refused toggles added no row.
    EXPECT_EQ(n.model.updatedRows, QList<int>({4, 0}));
    EXPECT_EQ(n.model.resets, 0);
    EXPECT_EQ(n.state.photoPosition("e"), 4);
    EXPECT_EQ(n.state.photoPosition("zz"), std::nullopt);
}

TEST(PhotoNotification, BulkChangesNameExactlyThePhotosWhoseFlagsChanged)
{
    Notified n;
    n.state.setSelectedPhotoIDs({"b"});
    // Drops the entries of the selection change, which is only preparation here.
    n.take();
    // "c" is locked, "d" already marked: a, e get marked, and the group copies follow the list.
    n.state.markAllExceptSelected();
    // The list is announced first and the group copies second, each with its own flags entry: "a"
    // has a copy in g1 and "e" one in g2.
    EXPECT_EQ(n.take(), QStringList({"flags:a,e", "photos(flags)", "flags:a,e", "groups(flags)"}));

    // "d" is named along with "a" and "e" because its mark, set by the fixture, is removed as
    // well.
    n.state.unmarkAll();
    EXPECT_EQ(n.take(),
              QStringList({"flags:a,d,e", "photos(flags)", "flags:a,d,e", "groups(flags)"}));
    n.state.unmarkAll(); // an in-place change always notifies, here naming nobody
    EXPECT_EQ(n.take(), QStringList({"photos(flags)", "groups(flags)"}));

    // A mark made in a group goes into the list (and the other group's copy) in one notice.
    n.state.modifyGroupAt(1, [](PhotoGroup& g) { g.photos[0].isMarked = true; });
    EXPECT_EQ(n.take(), QStringList({"flags:b,d,e", "photos(flags)", "groups(flags)"}));
    // The group edit has already brought the list into line, so the sync finds nothing to write
    // and stays silent.
    n.state.syncMarksFromGroups();
    EXPECT_EQ(n.take(), QStringList());

    // Assignments: flags that differ are named; other fields alone announce nothing.
    PhotoList list = n.state.photos();
    list[1].fileSize = 999;
    n.state.setPhotos(list);
    // The list still carries the new file size from above, so this second assignment differs from
    // the stored one only in the sensitivity of "d". The groups are not announced by it.
    list[3].isSensitive = true;
    n.state.setPhotos(list);
    EXPECT_EQ(n.take(), QStringList({"flags:d", "photos(flags)"}));
    EXPECT_EQ(n.model.resets, 0);
    EXPECT_EQ(n.state.photos()[1].fileSize, 999);
}

TEST(PhotoNotification, StructuralChangesResetTheModel)
{
    Notified n;
    // Runs one change and expects the exact log, one more model reset, and as many rows as there
    // are photos.
    const auto check = [&](const char* what, const std::function<void()>& change,
                           const QStringList& expected) {
        const int resets = n.model.resets;
        change();
        EXPECT_EQ(n.take(), expected) << what;
        EXPECT_EQ(n.model.resets, resets + 1) << what;
        EXPECT_EQ(n.model.rowCount(), n.state.photos().size()) << what;
    };
    check("add", [&] { n.state.addPhotos({photo("f")}); }, {"photos", "groups"});
    check("reorder",
          [&] {
              // The same six ids reversed: only the order differs, which is still a change of
              // structure and not of flags.
              n.state.setPhotos(photos({"f", "e", "d", "c", "b", "a"}));
          },
          {"photos"});
    check("edit in bulk", [&] { n.state.modifyPhotos([](PhotoList&) {}); }, {"photos"});
    // "selected" is part of the expected log although this test has selected nothing.
    check("remove", [&] { n.state.removePhotos({"a"}); }, {"photos", "selected", "groups"});
    // The reversed list without "a" is f, e, d, c, b, which puts "b" at position 4.
    EXPECT_EQ(n.state.photoPosition("b"), 4);

    // A receiver that changes the list's shape while a toggle is announced: the shape change
    // announces itself as such, and the model ends in step with the list.
    bool once = true;
    QObject::connect(&n.state, &AppState::photoFlagsChanged, [&] {
        // The flag is cleared before the removal runs, so a flags signal raised by the removal
        // could not start a second one.
        if (std::exchange(once, false))
            n.state.removePhotos({"f"});
    });
    const int resets = n.model.resets;
    n.state.toggleMark("b");
    // The three entries of the nested removal sit between "flags:b" and the closing
    // "photos(flags)" of the toggle. "flags:b" comes first because the log was connected before
    // the removing receiver.
    EXPECT_EQ(n.take(), QStringList({"flags:b", "photos", "selected", "groups", "photos(flags)"}));
    EXPECT_EQ(n.model.resets, resets + 1);
    EXPECT_EQ(n.model.rowCount(), 4);
    // Without "f" the list is e, d, c, b, so "b" has moved up from 4 to 3.
    EXPECT_EQ(n.state.photoPosition("b"), 3);
}

TEST(PhotoNotification, SelectionChangesNameTheIdsThatEnteredOrLeft)
{
    Notified n;
    // "x" and "y" share a folder and "z" is in another, which selectInSameFolder needs below.
    n.state.setPhotos({test::photo({.id = "x", .path = "/p/one/x.jpg"}),
                       test::photo({.id = "y", .path = "/p/one/y.jpg"}),
                       test::photo({.id = "z", .path = "/p/two/z.jpg"})});
    n.take();
    n.state.setSelectedPhotoIDs({"x", "z"});
    EXPECT_EQ(n.take(), QStringList({"selection:x,z", "selected"}));
    n.state.setSelectedPhotoIDs({"x", "z"});
    EXPECT_EQ(n.take(), QStringList());
    // "z" stays selected and is not named; only "x" left the selection.
    n.state.setSelectedPhotoIDs({"z"});
    EXPECT_EQ(n.take(), QStringList({"selection:x", "selected"}));
    n.model.updatedRows.clear();
    n.state.setSelectedPhotoIDs({"x"});
    n.state.selectInSameFolder();
    EXPECT_EQ(n.take(), QStringList({"selection:x,z", "selected", "selection:y", "selected"}));
    // These rows are not sorted: "z" (2) and "x" (0) come from replacing the selection, then "y"
    // (1) from adding the rest of the folder of "x".
    EXPECT_EQ(n.model.updatedRows, QList<int>({2, 0, 1}));
}

TEST(Screens, RawTextsAndTitles)
{
    EXPECT_EQ(fromRaw<Screen>(u"organizeHistory"), Screen::organizeHistory);
    EXPECT_EQ(title(Screen::organizeHistory), QStringLiteral("Organization History"));
    EXPECT_EQ(title(Screen::browser), QStringLiteral("Photo Browser"));
    // Only a complete raw text is accepted; the tail of "organizeHistory" yields nothing.
    EXPECT_EQ(fromRaw<Screen>(u"history"), std::nullopt);
    // Covers each listed screen, so one that lacks a title or does not survive the round trip
    // fails with its raw text in the message.
    for (Screen screen : allCases<Screen>()) {
        EXPECT_EQ(fromRaw<Screen>(toRaw(screen)), screen);
        EXPECT_FALSE(title(screen).isEmpty()) << toRaw(screen).toStdString();
    }
    // A fixed count, to be raised together with the enum when a screen is added.
    EXPECT_EQ(allCases<Screen>().size(), 20);
    EXPECT_EQ(allRawTexts<ResultViewMode>(),
              QStringList({"allInOne", "oneByOne", "faceToFace", "swipe"}));
    EXPECT_EQ(allRawTexts<BrowserViewMode>(), QStringList({"grid", "list"}));
    // Both enums must keep the same raw texts in the same order.
    EXPECT_EQ(allRawTexts<SmartCleanupReviewCategory>(), allRawTexts<CleanupCategory>());
}

} // namespace
} // namespace orvanta

namespace orvanta {
namespace {

TEST(AppState, InPlaceEditsOfTheSettingsRecordsAlwaysNotify)
{
    AppState state;
    test::EmitCounter rules(&state, &AppState::autoMarkRulesChanged);
    test::EmitCounter comparison(&state, &AppState::comparisonSettingsChanged);
    test::EmitCounter filters(&state, &AppState::filterSettingsChanged);

    state.modifyComparisonSettings([](ComparisonSettings& s) { s.blurRadius = 2.5; });
    state.modifyComparisonSettings([](ComparisonSettings&) {});
    state.modifyFilterSettings([](FilterSettings& f) { f.skippedFormats.insert("jpg"); });
    state.modifyFilterSettings([](FilterSettings&) {});
    // Index 0 exists because a new state starts with the default rules. This record is edited
    // once, hence a count of 1 against 2 for the others.
    state.modifyAutoMarkRules([](AutoMarkRuleList& r) { r[0].isEnabled = false; });
    EXPECT_EQ(comparison.count(), 2);
    EXPECT_EQ(filters.count(), 2);
    EXPECT_EQ(rules.count(), 1);
    EXPECT_EQ(state.comparisonSettings().blurRadius, 2.5);
    EXPECT_TRUE(state.filterSettings().skippedFormats.contains("jpg"));
    EXPECT_FALSE(state.autoMarkRules()[0].isEnabled);
}

} // namespace
} // namespace orvanta
