// Duplicate contacts: the screen from the menu, the vCard folder chosen, a merge written to disk.

#include "platform/contacts/vcard_document.h"
#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/places/contact_cleanup_view.h"
#include "ui/places/contact_group_delegate.h"
#include "ui/places/contact_group_list_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMap>

#include <algorithm>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;
using Content = ContactCleanupView::Content;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file of the folder (hidden ones too), by name.
QMap<QString, QByteArray> filesIn(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        files.insert(entry.fileName(), readFile(entry.absoluteFilePath()));
    return files;
}

// The cards of a file's bytes, each as its bytes.
QList<QByteArray> cardsOf(const QByteArray& bytes)
{
    const VCardDocument doc = VCardDocument::parse(bytes, QStringLiteral("book.vcf"));
    QList<QByteArray> cards;
    for (const VCardCard& card : doc.cards)
        cards.append(doc.originalCardBytes(card));
    return cards;
}

// The address book of several writers: the menu leads to the screen, "Grant Access" to the
// folder panel; the duplicates are listed; "Merge" writes the kept card, puts the other in the
// Trash as it was, and leaves every other file and card byte for byte; a relaunch remembers
// the folder.
TEST(ContactsJourney, ChooseTheVCardFolderFindDuplicatesAndMergeThem)
{
    ::unsetenv("ORVANTA_CONTACTS_DIR"); // the folder is the user's choice
    const test::ContactBook book =
        test::writeContactBook(qEnvironmentVariable("HOME") + "/.local/share/contacts/default");
    const QMap<QString, QByteArray> before = filesIn(book.folder);
    Journey journey;

    ASSERT_TRUE(journey.menu("View", "Contact Cleanup"));
    ASSERT_TRUE(journey.waitForScreen(Screen::contacts));
    ASSERT_TRUE(journey.waitForShown("Contacts Access Required"));
    journey.dialogs().folderAnswers.enqueue({book.folder});
    ASSERT_TRUE(journey.click("Grant Access"));
    ASSERT_EQ(journey.dialogs().folderPanels.size(), 1);
    EXPECT_FALSE(journey.dialogs().folderPanels.front().allowsMultiple);

    auto* screen = journey.findVisible<ContactCleanupView>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(journey.waitFor([&] { return screen->content() == Content::groups; }));
    const QList<ContactDuplicateGroup>& groups = screen->duplicateGroups();
    const auto found = std::find_if(groups.begin(), groups.end(), [](const auto& g) {
        return g.reason == "Same name: john appleseed";
    });
    ASSERT_NE(found, groups.end());
    const int groupIndex = static_cast<int>(found - groups.begin());
    const ContactDuplicateGroup group = *found;
    ASSERT_EQ(group.contacts.size(), 2);
    const Contact& kept = group.contacts[0];
    const Contact& merged = group.contacts[1];
    const QString keptFile = QFileInfo(kept.source.filePath).fileName();
    const QString mergedFile = QFileInfo(merged.source.filePath).fileName();
    ASSERT_NE(keptFile, mergedFile);
    ASSERT_EQ(cardsOf(before[mergedFile]).size(), 1); // a card of its own: it goes whole

    QListView* list = screen->groupList();
    const QModelIndex card = list->model()->index(ContactGroupListModel::rowOfGroup(groupIndex), 0);
    list->scrollTo(card);
    const QRect button = screen->groupDelegate()->buttonRect(list->visualRect(card),
                                                             ContactGroupDelegate::Button::merge);
    ASSERT_TRUE(journey.clickAt(list->viewport(), button.center()));
    ASSERT_TRUE(journey.waitFor([&] {
        return !screen->isLoading() && screen->actionsEnabled() &&
               !QFileInfo::exists(merged.source.filePath);
    }));
    EXPECT_FALSE(screen->errorMessage().has_value() &&
                 screen->errorMessage()->startsWith("The merge failed"));

    // On disk: the merged-away card in the Trash as it was, the kept card with its values, and
    // every other file and card as before.
    EXPECT_EQ(test::trashedNames(), QStringList({mergedFile}));
    EXPECT_EQ(readFile(test::trashFilesFolder() + '/' + mergedFile), before[mergedFile]);
    EXPECT_EQ(test::trashedOriginalPath(mergedFile), merged.source.filePath);
    const QMap<QString, QByteArray> after = filesIn(book.folder);
    QStringList expectedNames = before.keys();
    expectedNames.removeOne(mergedFile);
    EXPECT_EQ(after.keys(), expectedNames);
    for (const QString& name : expectedNames)
        if (name != keptFile) {
            EXPECT_EQ(after[name], before[name]) << name.toStdString();
        }
    const QList<QByteArray> oldCards = cardsOf(before[keptFile]);
    const QList<QByteArray> newCards = cardsOf(after[keptFile]);
    ASSERT_EQ(newCards.size(), oldCards.size());
    for (qsizetype i = 0; i < oldCards.size(); ++i)
        if (i != kept.source.card - 1) {
            EXPECT_EQ(newCards[i], oldCards[i]) << "card " << i + 1;
        }
    const QByteArray keptCard = newCards[kept.source.card - 1];
    EXPECT_TRUE(keptCard.startsWith(
        oldCards[kept.source.card - 1].chopped(QByteArrayView("END:VCARD\r\n").size())));
    EXPECT_TRUE(keptCard.contains("+15550102030")) << keptCard.toStdString();

    // The next launch reads the same folder without asking.
    journey.relaunch();
    ASSERT_TRUE(journey.menu("View", "Contact Cleanup"));
    ASSERT_TRUE(journey.waitFor([&] {
        auto* again = journey.findVisible<ContactCleanupView>();
        return again && again->hasAccess() && !again->isLoading();
    }));
    EXPECT_EQ(journey.dialogs().folderPanels.size(), 0);
}

} // namespace
} // namespace orvanta
