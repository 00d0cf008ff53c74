/*
 * Checks the contact cleanup screen: asking for access, listing groups of duplicates, merging,
 * deleting, undoing and searching again. Most tests run it on a fake store whose contacts, errors
 * and timing they set, and one reads real vCard files from a folder. Searches run on pool threads
 * and report back to the GUI thread, and a merge, deletion or undo is followed by a new one. The
 * store's fetch count therefore serves as the tests' clock: a given count together with "not
 * loading" means that search is over and its result is on screen.
 */
#include "ui/contacts/contact_cleanup_view.h"
#include "ui/contacts/contact_group_delegate.h"
#include "ui/contacts/contact_group_list_model.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/text_label.h"

#include "support/contact_fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/widget_events.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QSemaphore>
#include <QThreadPool>

using namespace orvanta;
using namespace orvanta::test;

namespace {

using Content = ContactCleanupView::Content;

class ContactCleanupViewTest : public ::testing::Test {
protected:
    // The first search starts from here, so whatever it should find or trip over has to be in the
    // store before the call.
    std::unique_ptr<ContactCleanupView> show()
    {
        auto view =
            std::make_unique<ContactCleanupView>(std::make_shared<ContactCleanupService>(store));
        view->resize(1000, 700);
        view->show();
        return view;
    }

    // Enough only when the content is about to change. If a new search may end in the content
    // already shown, this returns at once, so such tests wait for the fetch count instead.
    static bool settled(const ContactCleanupView& view, Content content)
    {
        return waitUntil([&] { return view.content() == content; });
    }

    // Finds the button where the delegate draws it and clicks the viewport there. A failed
    // assertion in here ends only this helper; the test itself goes on.
    static void clickCardButton(ContactCleanupView& view, int group,
                                ContactGroupDelegate::Button button)
    {
        QListView* list = view.groupList();
        const QModelIndex index = list->model()->index(ContactGroupListModel::rowOfGroup(group), 0);
        list->scrollTo(index);
        const QRect box = view.groupDelegate()->buttonRect(list->visualRect(index), button);
        // A button partly out of view could have its centre outside the viewport, and the click
        // would then miss without a word.
        ASSERT_TRUE(list->viewport()->rect().contains(box));
        click(list->viewport(), box.center());
    }

    std::shared_ptr<FakeContactStore> store = std::make_shared<FakeContactStore>();
};

} // namespace

TEST_F(ContactCleanupViewTest, RefusedAccessShowsTheAccessViewUntilGrantAccessSucceeds)
{
    store->accessGranted = false;
    auto view = show();
    // Access is settled before the store is read, so the screen gets here without a single fetch.
    ASSERT_TRUE(
        waitUntil([&] { return store->fetchCount() == 0 && view->content() == Content::access; }));
    // Lets a search that was wrongly queued run, so that the zero further down means something.
    QApplication::processEvents();
    EXPECT_FALSE(view->hasAccess());
    EXPECT_FALSE(view->rescanButton()->isVisible());
    ASSERT_TRUE(view->accessView()->actionButton());
    EXPECT_EQ(view->accessView()->actionButton()->text(), "Grant Access");
    EXPECT_EQ(store->fetchCount(), 0);

    // Set before the click, because the button asks the store again.
    store->accessGranted = true;
    click(view->accessView()->actionButton());
    // The store holds no contacts. An empty book counts as one without duplicates, not as a
    // failure.
    ASSERT_TRUE(settled(*view, Content::noDuplicates));
    EXPECT_TRUE(view->rescanButton()->isVisible());
    // One search followed the grant, and none had run before it.
    EXPECT_EQ(store->fetchCount(), 1);
}

// Here access is the folder of the user's vCard files: "Grant Access" asks for it, a cancelled
// choice changes nothing, and the chosen folder is read now and by later screens.
TEST_F(ContactCleanupViewTest, GrantAccessChoosesTheFolderOfTheCardsAndRemembersIt)
{
    ::unsetenv("ORVANTA_CONTACTS_DIR");
    const QString folder = qEnvironmentVariable("HOME") + "/.contacts/personal";
    QDir().mkpath(folder);
    // Two cards with different UIDs but the same name, which makes one group.
    for (const char* uid : {"a1", "b2"}) {
        QFile file(folder + '/' + uid + ".vcf");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:") + uid +
                   "\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nEND:VCARD\r\n");
    }
    ScriptedDialogs dialogs; // cancels
    // No store is passed, so the service uses its own, which reads the chosen folder from disk.
    ContactCleanupView view(std::make_shared<ContactCleanupService>());
    view.resize(1000, 700);
    view.show();
    ASSERT_TRUE(settled(view, Content::access));
    QApplication::processEvents();
    // Hidden while there is no folder to change; the button in the access view is the one way to
    // pick the first.
    EXPECT_FALSE(view.chooseFolderButton()->isVisible());

    click(view.accessView()->actionButton());
    ASSERT_EQ(dialogs.folderRequests.size(), 1);
    const FolderChoiceRequest& request = dialogs.folderRequests.front();
    EXPECT_FALSE(request.allowsMultiple);
    EXPECT_FALSE(request.canChooseFiles);
    EXPECT_EQ(request.prompt, "Choose");
    QApplication::processEvents();
    // The cancelled choice left the screen where it was.
    EXPECT_EQ(view.content(), Content::access);

    // From here on the scripted dialog answers with this folder instead of cancelling.
    dialogs.folders = {folder};
    click(view.accessView()->actionButton());
    ASSERT_TRUE(settled(view, Content::groups));
    EXPECT_EQ(view.duplicateGroups().front().reason, "Same name: ann lee");
    EXPECT_TRUE(view.chooseFolderButton()->isVisible());
    EXPECT_TRUE(view.rescanButton()->isVisible());

    // A new view on a new service shares nothing with the first in memory, so it can know the
    // folder only from what was saved.
    ContactCleanupView later(std::make_shared<ContactCleanupService>());
    later.show();
    ASSERT_TRUE(settled(later, Content::groups));
    // Still two, the cancelled request and the accepted one: the later screen did not ask.
    EXPECT_EQ(dialogs.folderRequests.size(), 2);

    // "Choose Folder…" points the screen at another folder.
    const QString empty = qEnvironmentVariable("HOME") + "/exported";
    QDir().mkpath(empty);
    dialogs.folders = {empty};
    click(later.chooseFolderButton());
    ASSERT_TRUE(settled(later, Content::noDuplicates));
    // The dialog opens at the folder in use. The path is compared in canonical form because the
    // home folder may be reached through a symbolic link.
    EXPECT_EQ(dialogs.folderRequests.back().startFolder, QFileInfo(folder).canonicalFilePath());
}

TEST_F(ContactCleanupViewTest, ListsGroupsWithTheCountLineAndEachContactsFirstValues)
{
    // "(555) 0100" and "555-0100" both reduce to 5550100, so this contact is grouped with c by
    // number although it has no name.
    Contact nameless = makeContact("n", "", "", {"(555) 0100"});
    store->contacts = {makeContact("a", "Ann", "Lee"), makeContact("b", "ann", "lee"), nameless,
                       makeContact("c", "Cid", "Moe", {"555-0100", "555-0199"},
                                   {"cid@example.com", "moe@example.com"})};
    auto view = show();
    ASSERT_TRUE(settled(*view, Content::groups));
    const QAbstractItemModel* model = view->groupList()->model();
    // Row 0 is the count line and the two groups follow, so group 0 is at row 1.
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(0, 0).data().toString(), "2 duplicate groups found");
    // The line keeps the plural for a single group.
    EXPECT_EQ(ContactGroupListModel::countLine(1), "1 duplicate groups found");
    EXPECT_EQ(view->duplicateGroups()[1].reason, "Same phone: 5550100");
    // Given and family name are joined by a space, and with both empty only the space is left.
    EXPECT_EQ(contactNameLine(nameless), " ");
    EXPECT_EQ(contactNameLine(store->contacts[0]), "Ann Lee");

    // A card grows by a line for a contact's phone number and one for its e-mail address.
    auto* delegate = view->groupDelegate();
    const QStyleOptionViewItem option;
    // Row 1 is the group of a and b, who have names only. Row 2 holds a contact with a number, and
    // another with a number and an address.
    const int names = delegate->sizeHint(option, model->index(1, 0)).height();
    const int withValues = delegate->sizeHint(option, model->index(2, 0)).height();
    EXPECT_GT(withValues, names);
    // Grabbing the view paints it, which runs the delegate's drawing code as well as its size
    // hints.
    EXPECT_FALSE(view->grab().isNull());
}

// Nothing changes before the user agrees to a question that names every contact of the group
// and what becomes of it; Cancel is its default, and cancelling writes nothing.
TEST_F(ContactCleanupViewTest, MergeAndDeleteAskFirstNamingEveryContact)
{
    // One name for three contacts, with fewer details each time: number and address, number only,
    // nothing. The question has to describe each of these forms.
    store->contacts = {makeContact("a", "Bo", "Ek", {"555 010 0001"}, {"bo@example.com"}),
                       makeContact("b", "Bo", "Ek", {"555 010 0002"}),
                       makeContact("c", "Bo", "Ek")};
    auto view = show();
    ASSERT_TRUE(settled(*view, Content::groups));
    ScriptedDialogs dialogs(1); // Cancel
    clickCardButton(*view, 0, ContactGroupDelegate::Button::merge);
    clickCardButton(*view, 0, ContactGroupDelegate::Button::deleteDuplicates);
    QApplication::processEvents();
    EXPECT_TRUE(store->requests().isEmpty());
    // Still the first search: a refused question does not start another one either.
    EXPECT_EQ(store->fetchCount(), 1);
    ASSERT_EQ(dialogs.questions.size(), 2);

    const QuestionRequest& merge = dialogs.questions[0];
    EXPECT_EQ(merge.title, "Merge 3 contacts?");
    // The first contact of the group is the one kept. The others are listed with the values they
    // have, so c appears as a bare name.
    EXPECT_EQ(merge.text.toStdString(),
              "“Bo Ek (555 010 0001, bo@example.com)” is kept and takes in the numbers, e-mail "
              "addresses and other details it lacks from:\n"
              "\u2022 Bo Ek (555 010 0002)\n"
              "\u2022 Bo Ek\n"
              "Then those cards go to the Trash; Undo puts them back.\n\n"
              "They were grouped by “Same name: bo ek”. Make sure they are one person: a shared "
              "number or a similar name can belong to someone else.");
    const QuestionRequest& remove = dialogs.questions[1];
    EXPECT_EQ(remove.title, "Delete 2 duplicates?");
    // Only the opening is compared, so the rest of the text may change without breaking this test.
    EXPECT_TRUE(remove.text.startsWith("These cards go to the Trash:\n\u2022 Bo Ek (555 010 0002)\n"
                                       "\u2022 Bo Ek\n“Bo Ek (555 010 0001, bo@example.com)” is "
                                       "kept as it is"))
        << remove.text.toStdString();
    for (const QuestionRequest& question : dialogs.questions) {
        EXPECT_TRUE(question.destructive);
        // Both the default and the cancel button have to be "Cancel", so neither confirming by
        // habit nor closing the box changes a contact. value() gives an empty string for an index
        // out of range, which fails the comparison instead of crashing.
        EXPECT_EQ(question.buttons.value(question.defaultButton), "Cancel");
        EXPECT_EQ(question.buttons.value(question.cancelButton), "Cancel");
    }
    EXPECT_EQ(merge.buttons.first(), "Merge");
    EXPECT_EQ(remove.buttons.first(), "Delete Duplicates");
    EXPECT_FALSE(view->undoBar()->isVisible());
}

// The bar names what the last action did and takes it back: the store is as before, the list
// is searched again, and nothing is left to undo.
TEST_F(ContactCleanupViewTest, TheLastMergeOrDeletionCanBeUndone)
{
    // Kept apart from the store, so the contacts can be compared with it after the undo.
    const QList<Contact> book = {makeContact("a", "Bo", "Ek", {"555 010 0001"}),
                                 makeContact("b", "Bo", "Ek", {"555 010 0002"})};
    store->contacts = book;
    auto view = show();
    ASSERT_TRUE(settled(*view, Content::groups));
    ScriptedDialogs dialogs(0);
    clickCardButton(*view, 0, ContactGroupDelegate::Button::merge);
    // Fetch 1 was the first search and 2 follows the merge; below, 3 follows the undo, 4 the
    // deletion and 5 the failed undo. The count goes up when a fetch begins, so the test also
    // waits for loading to end.
    ASSERT_TRUE(waitUntil([&] { return store->fetchCount() == 2 && !view->isLoading(); }));
    EXPECT_EQ(view->content(), Content::noDuplicates);
    ASSERT_TRUE(view->undoBar()->isVisible());
    // Counts the contacts merged away, not the size of the group: two cards, one of them kept.
    EXPECT_EQ(view->undoText()->text(), "Merged 1 contact into “Bo Ek”.");
    ASSERT_TRUE(view->undoButton()->isVisible());

    click(view->undoButton());
    ASSERT_TRUE(waitUntil([&] { return store->fetchCount() == 3 && !view->isLoading(); }));
    EXPECT_EQ(view->content(), Content::groups);
    // The undo restores the kept card too, which had taken in the second number.
    EXPECT_EQ(store->contacts, book);
    EXPECT_EQ(view->undoText()->text(), "Undone: Merged 1 contact into “Bo Ek”.");
    // The bar stays to say what was undone but offers no second step.
    EXPECT_FALSE(view->undoButton()->isVisible());
    EXPECT_FALSE(view->errorMessage());

    // A deletion the same way; a failed undo says why in the banner.
    clickCardButton(*view, 0, ContactGroupDelegate::Button::deleteDuplicates);
    ASSERT_TRUE(waitUntil([&] { return store->fetchCount() == 4 && !view->isLoading(); }));
    EXPECT_EQ(view->undoText()->text(), "Moved 1 duplicate of “Bo Ek” to the Trash.");
    // Set only after the deletion has gone through, so it is the undo that fails.
    store->saveError = QStringLiteral("the folder is read-only");
    click(view->undoButton());
    ASSERT_TRUE(waitUntil([&] { return store->fetchCount() == 5 && !view->isLoading(); }));
    EXPECT_EQ(view->errorMessage(), "The undo failed: the folder is read-only");
    EXPECT_FALSE(view->undoBar()->isVisible());
}

TEST_F(ContactCleanupViewTest, DeleteDuplicatesKeepsTheFirstContactAndSearchesAgain)
{
    store->contacts = {makeContact("a", "Bo", "Ek"), makeContact("b", "Bo", "Ek"),
                       makeContact("c", "Bo", "Ek")};
    ScriptedDialogs dialogs(0);
    auto view = show();
    ASSERT_TRUE(settled(*view, Content::groups));
    QSemaphore release;
    // Only the second fetch waits, so the first search can fill the list and the one after the
    // deletion is caught midway.
    store->setFetchHook([&](int fetch) {
        if (fetch == 2)
            release.acquire();
    });
    clickCardButton(*view, 0, ContactGroupDelegate::Button::deleteDuplicates);
    ASSERT_TRUE(waitUntil([&] { return store->fetchCount() == 2; }));
    // Until the search after the action ends, the buttons do nothing.
    EXPECT_FALSE(view->actionsEnabled());
    // Called directly, past the disabled buttons, to show that the view itself refuses them. Had
    // either been accepted, a second request would turn up below.
    view->deleteDuplicates(0);
    view->mergeGroup(0);
    release.release();
    ASSERT_TRUE(settled(*view, Content::noDuplicates));
    store->setFetchHook({});
    // One request for the whole group, not one for each contact.
    ASSERT_EQ(store->requests().size(), 1);
    const ContactSaveRequest request = store->requests().front();
    // No update: deleting leaves the kept contact unwritten, as nothing is merged into it.
    EXPECT_FALSE(request.update);
    ASSERT_EQ(request.deletions.size(), 2);
    // a comes first in the group and is kept; b and c go, in the order of the group.
    EXPECT_EQ(request.deletions[0].identifier, "b");
    EXPECT_EQ(request.deletions[1].identifier, "c");
    EXPECT_TRUE(view->actionsEnabled());
}

TEST_F(ContactCleanupViewTest, AFailedMergeAndUnreadableCardsShowInTheBannerAfterTheSearch)
{
    store->contacts = {makeContact("a", "Bo", "Ek"), makeContact("b", "Bo", "Ek")};
    store->saveError = QStringLiteral("“book.vcf” was changed after the contacts were read.");
    ScriptedDialogs dialogs(0);
    auto view = show();
    ASSERT_TRUE(settled(*view, Content::groups));
    EXPECT_FALSE(view->banner()->isVisible());

    // Added after the first search, which is why the banner was still hidden above. The search
    // that follows the merge is the first to report it.
    store->problems = {"book.vcf, card 2, line 9: a line without “:”"};
    clickCardButton(*view, 0, ContactGroupDelegate::Button::merge);
    ASSERT_TRUE(waitUntil([&] { return store->fetchCount() == 2 && !view->isLoading(); }));
    EXPECT_EQ(view->content(), Content::groups); // the group is still there
    ASSERT_TRUE(view->errorMessage());
    // Both messages are shown, the failed action first and the unreadable card on a line of its
    // own. The search after the failure must not wipe out the reason for it.
    EXPECT_EQ(*view->errorMessage(),
              "The merge failed: “book.vcf” was changed after the contacts were read.\n"
              "A card could not be read: book.vcf, card 2, line 9: a line without “:”");
    EXPECT_TRUE(view->banner()->isVisible());
    EXPECT_EQ(view->bannerText()->text(), *view->errorMessage());
    EXPECT_TRUE(view->actionsEnabled());

    // The next search clears the failure; the unreadable card stays reported.
    click(view->rescanButton());
    // The save error is still set in the store, but a search writes nothing and so cannot fail on
    // it.
    ASSERT_TRUE(waitUntil([&] { return store->fetchCount() == 3 && !view->isLoading(); }));
    EXPECT_EQ(view->errorMessage(), "A card could not be read: book.vcf, card 2, line 9: a line "
                                    "without “:”");
}

TEST_F(ContactCleanupViewTest, OverlappingRescansKeepTheNewestSearchsResult)
{
    store->contacts = {makeContact("a", "Bo", "Ek"), makeContact("b", "Bo", "Ek")};
    auto view = show();
    ASSERT_TRUE(settled(*view, Content::groups));

    QSemaphore release;
    // Fetch 2 belongs to the first rescan and waits here, while fetch 3 of the second rescan runs
    // through.
    store->setFetchHook([&](int fetch) {
        if (fetch == 2)
            release.acquire(); // the first rescan finishes last
    });
    click(view->rescanButton());
    ASSERT_TRUE(waitUntil([&] { return store->fetchCount() == 2; }));
    // Changed between the two rescans, so the newer search finds one contact and no group.
    store->setContacts({makeContact("a", "Bo", "Ek")});
    click(view->rescanButton());
    // Loading ends although fetch 2 is still held: only the newest search decides when the screen
    // is done.
    ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
    EXPECT_EQ(view->content(), Content::noDuplicates);

    release.release();
    // Lets the older search finish and delivers its result, so it has had its chance to replace
    // the newer one.
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    EXPECT_EQ(view->content(), Content::noDuplicates);
    EXPECT_TRUE(view->duplicateGroups().isEmpty());
    store->setFetchHook({});
}

TEST_F(ContactCleanupViewTest, AResultArrivingAfterTheScreenIsGoneIsDropped)
{
    QSemaphore release;
    store->contacts = {makeContact("a", "Bo", "Ek"), makeContact("b", "Bo", "Ek")};
    // Holds the first search in its fetch, so the view can be destroyed while the search is still
    // running on a pool thread.
    store->setFetchHook([&](int) { release.acquire(); });
    auto view = show();
    ASSERT_TRUE(waitUntil([&] { return store->fetchCount() == 1; }));
    EXPECT_EQ(view->content(), Content::loading);
    // The fetch is released only after this line, so the destructor must not wait for the search;
    // if it did, the test would hang here.
    view.reset();
    release.release();
    QThreadPool::globalInstance()->waitForDone();
    // Delivers whatever the search sent back. There is nothing left to compare: the test passes if
    // the late result touches no destroyed view.
    QApplication::processEvents();
    store->setFetchHook({});
}
