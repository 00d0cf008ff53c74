#include "app/orvanta_app.h"
#include "state/app_state.h"
#include "ui/kit/action_button.h"
#include "ui/kit/animations.h"
#include "ui/kit/empty_state_view.h"
#include "ui/places/contact_cleanup_view.h"
#include "ui/places/contact_group_delegate.h"
#include "ui/places/contact_group_list_model.h"
#include "ui/shell/app_menu_bar.h"
#include "ui/shell/main_window.h"

#include "support/scripted_dialogs.h"
#include "support/widget_events.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListView>
#include <QMap>
#include <QMenu>

namespace orvanta {
namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QMap<QString, QByteArray> filesUnder(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

QAction* menuItem(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Contacts from the menu, on a vdir as a sync tool keeps it (a card per file, named by UID)
// beside a file exported from another address book: choose the folder, see the duplicates,
// merge them, and find the merged card on disk, the other one in the Trash and every other
// file as it was.
TEST(ContactsJourney, FromTheMenuToAMergedCardOnDisk)
{
    Animations::setSpeedFactor(0);
    ::unsetenv("ORVANTA_CONTACTS_DIR");
    const QString folder = qEnvironmentVariable("HOME") + "/.local/share/contacts/default";
    QDir().mkpath(folder);
    const QMap<QString, QByteArray> book = {
        {"3f1c-ann.vcf",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:3f1c-ann\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
         "TEL;TYPE=CELL:+1 555 010 0100\r\nEND:VCARD\r\n"},
        {"9a7e-ann.vcf",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:9a7e-ann\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
         "EMAIL;TYPE=work:ann.lee@example.com\r\nNOTE:met at the fair\r\nEND:VCARD\r\n"},
        {"c0de-bob.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:c0de-bob\r\nN:Stone;Bob;;;\r\n"
                         "FN:Bob Stone\r\nTEL:555 0199\r\nEND:VCARD\r\n"},
        {"exported.vcf", "BEGIN:VCARD\nVERSION:2.1\nN:Marx;Carl\nTEL;HOME:555 0177\nEND:VCARD\n"
                         "BEGIN:VCARD\nVERSION:2.1\nN:Explorer;Dora\nEND:VCARD\n"},
    };
    for (auto it = book.begin(); it != book.end(); ++it) {
        QFile file(folder + '/' + it.key());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }

    OrvantaApp app;
    test::ScriptedDialogs dialogs(-1, {folder}); // after the app's own service
    app.mainWindow().show();
    auto* bar = qobject_cast<AppMenuBar*>(app.mainWindow().menuBar());
    ASSERT_NE(bar, nullptr);
    QAction* contacts = menuItem(bar->menu(AppMenu::view), "Contact Cleanup");
    ASSERT_NE(contacts, nullptr);
    ASSERT_TRUE(contacts->isEnabled());
    contacts->trigger();
    EXPECT_EQ(app.appState().currentScreen(), Screen::contacts);

    ContactCleanupView* screen = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        screen = app.mainWindow().findChild<ContactCleanupView*>();
        return screen && screen->isVisible() &&
               screen->content() == ContactCleanupView::Content::access;
    }));
    QAbstractButton* grant = screen->accessView()->actionButton();
    ASSERT_TRUE(grant && grant->isVisible());
    test::click(grant);
    ASSERT_EQ(dialogs.folderRequests.size(), 1);
    ASSERT_TRUE(
        test::waitUntil([&] { return screen->content() == ContactCleanupView::Content::groups; }));
    ASSERT_EQ(screen->duplicateGroups().size(), 1);
    EXPECT_EQ(screen->duplicateGroups().front().reason, "Same name: ann lee");

    QListView* list = screen->groupList();
    const QModelIndex card = list->model()->index(ContactGroupListModel::rowOfGroup(0), 0);
    const QRect merge = screen->groupDelegate()->buttonRect(list->visualRect(card),
                                                            ContactGroupDelegate::Button::merge);
    ASSERT_TRUE(list->viewport()->rect().contains(merge));
    test::click(list->viewport(), merge.center());
    ASSERT_TRUE(test::waitUntil(
        [&] { return screen->content() == ContactCleanupView::Content::noDuplicates; }));
    EXPECT_FALSE(screen->errorMessage());

    // The first card (by identifier, the names being equal) kept and gained the other's values;
    // the other is in the Trash as it was; nothing else changed.
    QMap<QString, QByteArray> expected = book;
    expected.remove("9a7e-ann.vcf");
    expected["3f1c-ann.vcf"] =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:3f1c-ann\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
        "TEL;TYPE=CELL:+1 555 010 0100\r\nEMAIL;TYPE=work:ann.lee@example.com\r\n"
        "NOTE:met at the fair\r\nEND:VCARD\r\n";
    EXPECT_EQ(filesUnder(folder), expected);
    EXPECT_EQ(readFile(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/9a7e-ann.vcf"),
              book["9a7e-ann.vcf"]);
}

} // namespace
} // namespace orvanta
