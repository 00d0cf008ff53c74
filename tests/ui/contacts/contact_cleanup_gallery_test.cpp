// Renders the contact cleanup screen in its four states, the question before a merge or a
// deletion, and the bar that undoes the last one, into PNG files under <build>/ui-gallery/ for
// visual review, at the main window's size.
#include "ui/contacts/contact_cleanup_view.h"

#include "support/contact_fixtures.h"
#include "support/gallery.h"
#include "support/scripted_dialogs.h"
#include "support/widget_events.h"
#include "ui/contacts/contact_group_delegate.h"
#include "ui/contacts/contact_group_list_model.h"
#include "ui/kit/widget_dialog_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QMessageBox>
#include <QSemaphore>
#include <QThreadPool>

using namespace orvanta;
using namespace orvanta::test;

namespace {

using Content = ContactCleanupView::Content;

// Lets the table below leave out phones and e-mails a card does not have.
Contact person(const QString& id, const QString& given, const QString& family,
               const QStringList& phones = {}, const QStringList& emails = {})
{
    return makeContact(id, given, family, phones, emails);
}

// Fourteen cards that form six groups, each alike in another way. Cards 1 to 3 share a name apart
// from its case, 4 and 5 a number written differently, and 6 and 7 have similar given names. 8 has
// no name but shares a number with 9, 10 and 11 differ by accents, and 12 and 13 by one letter of
// a long name. 14 matches nobody. The Groups test relies on the count of six.
QList<Contact> exportedBook()
{
    return {
        person("1", "Sarah", "Connor", {"+1 (213) 555-0147"}, {"sarah.connor@example.com"}),
        person("2", "Sarah", "Connor", {"213.555.0147"}),
        person("3", "sarah", "connor", {}, {"s.connor@work.example.org"}),
        person("4", "Michael", "Ross", {"+1 (646) 555-0199", "+1 212 555 0110"},
               {"mike@pearson-hardman.example"}),
        person("5", "Mike", "Ross", {"646-555-0199"}),
        person("6", "Jon", "Smith", {"+44 20 7946 0958"}, {"jon@smith.example.co.uk"}),
        person("7", "John", "Smith", {}, {"john.smith@example.com"}),
        person("8", "", "", {"+1 415 555 0133"}),
        person("9", "Acme", "Support", {"(415) 555-0133"}, {"help@acme.example"}),
        person("10", QString::fromUtf8("Zoé"), QString::fromUtf8("Lefèvre"), {"+33 6 12 34 56 78"},
               {QString::fromUtf8("zoé@example.fr")}),
        person("11", "Zoe", "Lefevre"),
        person("12", "Bartholomew", "Montgomery-Featherstonehaugh", {"+1 617 555 0102"},
               {"bartholomew.montgomery-featherstonehaugh@a-very-long-domain-name.example"}),
        person("13", "Bartholomew", "Montgomery-Featherstonhaugh"),
        person("14", "Priya", "Raman", {"+91 98765 43210"}),
    };
}

class ContactCleanupGallery : public ::testing::Test {
protected:
    // Builds the service on the store as it stands, so a test has to set access, contacts and
    // hooks before the call.
    std::unique_ptr<ContactCleanupView> show()
    {
        auto view =
            std::make_unique<ContactCleanupView>(std::make_shared<ContactCleanupService>(store));
        view->resize(1280, 900);
        view->show();
        return view;
    }

    // The buttons are drawn by the delegate and are not widgets, so the click goes to the list's
    // viewport at the place the delegate reports. The list scrolls first because visualRect()
    // gives the card's position for the current scroll offset.
    static void pressOnCard(ContactCleanupView& view, int group,
                            ContactGroupDelegate::Button button)
    {
        QListView* list = view.groupList();
        const QModelIndex index = list->model()->index(ContactGroupListModel::rowOfGroup(group), 0);
        list->scrollTo(index);
        click(list->viewport(),
              view.groupDelegate()->buttonRect(list->visualRect(index), button).center());
    }

    // Shared with the service inside the view, so a test can steer the store and read it back
    // while the screen runs.
    std::shared_ptr<FakeContactStore> store = std::make_shared<FakeContactStore>();
};

} // namespace

TEST_F(ContactCleanupGallery, AccessRequired)
{
    store->accessGranted = false;
    auto view = show();
    ASSERT_TRUE(waitUntil([&] {
        // Pool work ends first, then its results are delivered to the GUI thread, and only then is
        // the content read.
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        return view->content() == Content::access;
    }));
    saveToGallery(*view, "contact_cleanup_access");
}

TEST_F(ContactCleanupGallery, Loading)
{
    QSemaphore release;
    // The fetch waits on the semaphore, so the loading state lasts until the picture is saved.
    store->setFetchHook([&](int) { release.acquire(); });
    auto view = show();
    ASSERT_TRUE(waitUntil([&] { return view->content() == Content::loading; }));
    saveToGallery(*view, "contact_cleanup_loading");
    release.release();
    // The hook refers to the local semaphore, so the search has to be over before the hook is
    // cleared and the semaphore goes away.
    ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
    store->setFetchHook({});
}

TEST_F(ContactCleanupGallery, Groups)
{
    store->accessByFolder = true;
    store->chosenFolder = QStringLiteral("/home/sarah/.local/share/contacts/default");
    store->contacts = exportedBook();
    // Adds an unreadable card, so the picture shows the report of it together with the groups.
    store->problems = {"Old phone.vcf, card 12, line 240: a line without “:”"};
    auto view = show();
    ASSERT_TRUE(waitUntil([&] { return view->content() == Content::groups; }));
    EXPECT_EQ(view->duplicateGroups().size(), 6);
    saveToGallery(*view, "contact_cleanup_groups");
}

TEST_F(ContactCleanupGallery, NoDuplicates)
{
    // Two people with no name or number in common.
    store->contacts = {person("1", "Priya", "Raman", {"+91 98765 43210"}),
                       person("2", "Sarah", "Connor", {"+1 (213) 555-0147"})};
    auto view = show();
    ASSERT_TRUE(waitUntil([&] { return view->content() == Content::noDuplicates; }));
    saveToGallery(*view, "contact_cleanup_no_duplicates");
}

// The questions name every contact of the group and what becomes of it, over the screen.
TEST_F(ContactCleanupGallery, MergeAndDeleteQuestions)
{
    store->contacts = exportedBook();
    auto view = show();
    ASSERT_TRUE(waitUntil([&] { return view->content() == Content::groups; }));
    // Real message boxes are wanted here, as they are what is pictured, so no scripted answers are
    // used.
    WidgetDialogService service(view.get());
    DialogService::setInstance(&service);
    const std::pair<ContactGroupDelegate::Button, const char*> questions[] = {
        {ContactGroupDelegate::Button::merge, "contact_cleanup_merge_question"},
        {ContactGroupDelegate::Button::deleteDuplicates, "contact_cleanup_delete_question"}};
    for (const auto& [button, name] : questions) {
        pressOnCard(*view, 0, button);
        QMessageBox* box = nullptr;
        // The click returns with the question still open, so the box is looked for afterwards, as
        // a window of its own.
        ASSERT_TRUE(waitUntil([&] { return (box = shownMessageBox()) != nullptr; }));
        saveToGallery(*box, name);
        // Rejecting answers with a refusal. The events after it let the box close, so the next
        // round cannot find this one again.
        box->reject();
        QApplication::processEvents();
    }
    // The instance points at a local object and has to be cleared before that object is destroyed.
    DialogService::setInstance(nullptr);
    // Both questions were refused, so nothing was written to the store.
    EXPECT_TRUE(store->requests().isEmpty());
}

TEST_F(ContactCleanupGallery, UndoBarAfterAMerge)
{
    store->contacts = exportedBook();
    auto view = show();
    ASSERT_TRUE(waitUntil([&] { return view->content() == Content::groups; }));
    // Presses the first button, which agrees to the merge.
    ScriptedDialogs dialogs(0);
    pressOnCard(*view, 0, ContactGroupDelegate::Button::merge);
    ASSERT_TRUE(waitUntil([&] {
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        // The bar alone is not enough: a merge is followed by a new search, and the picture should
        // show the list after it.
        return view->undoBar()->isVisible() && !view->isLoading();
    }));
    saveToGallery(*view, "contact_cleanup_undo_bar");
}
