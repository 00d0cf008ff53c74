// Duplicate contacts: the screen from the menu, the vCard folder chosen, a merge written to disk.

#include "platform/contacts/vcard_document.h"
#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/contacts/contact_cleanup_view.h"
#include "ui/contacts/contact_group_delegate.h"
#include "ui/contacts/contact_group_list_model.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMap>
#include <QMessageBox>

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
    ASSERT_TRUE(journey.answer("Merge"));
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
    // The other card's "+15550102030" is the kept card's "+1 555 010 2030": written once.
    EXPECT_FALSE(keptCard.contains("+15550102030")) << keptCard.toStdString();
    EXPECT_TRUE(keptCard.contains("+1 555 010 2030")) << keptCard.toStdString();

    // The next launch reads the same folder without asking.
    journey.relaunch();
    ASSERT_TRUE(journey.menu("View", "Contact Cleanup"));
    ASSERT_TRUE(journey.waitFor([&] {
        auto* again = journey.findVisible<ContactCleanupView>();
        return again && again->hasAccess() && !again->isLoading();
    }));
    EXPECT_EQ(journey.dialogs().folderPanels.size(), 0);
}

// Cards as three writers export them: an address-book app (3.0, with its own UID, PRODID,
// REV and properties of its own), a web mail export (3.0) and a desktop mail program (2.1); the
// same person in all three, numbers written three ways. A family file of 4.0 cards shares a
// card with a file of its own; and two strangers share a vanity number.
struct WritersBook {
    QString folder;
    QString apple, google, outlook, family, deeCopy, vanity;
};

WritersBook writeWritersBook(const QString& folder)
{
    QDir().mkpath(folder);
    WritersBook book{folder, {}, {}, {}, {}, {}, {}};
    const auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = folder + u'/' + QString::fromLatin1(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    };
    book.apple = write("apple.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\n"
                                    "PRODID:-//Apple Inc.//macOS 14.2//EN\r\n"
                                    "N:Lee;Ann;;;\r\nFN:Ann Lee\r\nORG:Acme;\r\n"
                                    "item1.TEL;type=pref:+1 (555) 010-0199\r\n"
                                    "item1.X-ABLabel:_$!<Mobile>!$_\r\n"
                                    "EMAIL;type=INTERNET;type=HOME;type=pref:ann@example.com\r\n"
                                    "X-ABUID:5AD380FD-B2DE-4261-BA99-DE1D1DB52FBE:ABPerson\r\n"
                                    "X-APPLE-SUBLOCALITY:Old Town\r\n"
                                    "UID:5AD380FD-B2DE-4261-BA99-DE1D1DB52FBE\r\n"
                                    "REV:2023-01-02T03:04:05Z\r\nEND:VCARD\r\n");
    book.google = write("google.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\n"
                                      "N:Lee;Ann;;;\r\n"
                                      "EMAIL;TYPE=INTERNET;TYPE=HOME:ANN@example.com\r\n"
                                      "TEL;TYPE=CELL:555.010.0199\r\n"
                                      "TEL;TYPE=WORK:+1 555 010 0200\r\n"
                                      "CATEGORIES:myContacts\r\nEND:VCARD\r\n");
    book.outlook = write("outlook.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\n"
                                        "N;LANGUAGE=en-us:Lee;Ann\r\nFN:Ann Lee\r\n"
                                        "TEL;WORK;VOICE:(555) 010-0200\r\n"
                                        "EMAIL;PREF;INTERNET:ann.lee@work.example\r\n"
                                        "X-MS-OL-DEFAULT-POSTAL-ADDRESS:0\r\n"
                                        "REV:20220101T000000Z\r\nEND:VCARD\r\n");
    book.family = write("family.vcf", "BEGIN:VCARD\nVERSION:4.0\nFN:Dee Roe\nN:Roe;Dee;;;\n"
                                      "TEL;VALUE=uri;TYPE=home:tel:+44-20-7946-0001\nEND:VCARD\n"
                                      "BEGIN:VCARD\nVERSION:4.0\nFN:Eli Roe\nN:Roe;Eli;;;\n"
                                      "END:VCARD\n");
    book.deeCopy = write("dee-copy.vcf", "BEGIN:VCARD\nVERSION:4.0\nFN:Dee Roe\n"
                                         "N:Roe;Dee;;;\nEND:VCARD\n");
    book.vanity = write("vanity.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\n"
                                      "UID:urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1\r\n"
                                      "FN:Bob Stone\r\nN:Stone;Bob;;;\r\n"
                                      "TEL;VALUE=uri;TYPE=work:tel:1-800-ELEPHANT\r\nEND:VCARD\r\n"
                                      "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Cy Young\r\n"
                                      "N:Young;Cy;;;\r\nTEL;VALUE=uri:tel:1 800 ELEPHANT\r\n"
                                      "END:VCARD\r\n");
    return book;
}

// The card's lines whose property is `name` (group prefix ignored).
QList<QByteArray> linesNamed(const QByteArray& card, const QByteArray& name)
{
    QList<QByteArray> found;
    for (const QByteArray& line : card.split('\n')) {
        const QByteArray bare = line.trimmed();
        const QByteArray property = bare.left(bare.indexOf(':')).split(';').front();
        const QByteArray withoutGroup = property.mid(property.lastIndexOf('.') + 1);
        if (withoutGroup.compare(name, Qt::CaseInsensitive) == 0)
            found.append(bare);
    }
    return found;
}

// Clicks a button of the card of the group whose reason is `reason`; false when it is not listed.
bool clickGroupButton(Journey& journey, ContactCleanupView& screen, const QString& reason,
                      ContactGroupDelegate::Button which)
{
    const QList<ContactDuplicateGroup>& groups = screen.duplicateGroups();
    const auto found = std::find_if(groups.begin(), groups.end(),
                                    [&](const auto& g) { return g.reason == reason; });
    if (found == groups.end())
        return false;
    QListView* list = screen.groupList();
    const QModelIndex card = list->model()->index(
        ContactGroupListModel::rowOfGroup(static_cast<int>(found - groups.begin())), 0);
    list->scrollTo(card);
    return journey.clickAt(
        list->viewport(),
        screen.groupDelegate()->buttonRect(list->visualRect(card), which).center());
}

// Merge and Delete Duplicates ask first, naming each contact; Cancel changes nothing. A merge
// keeps the first card's version, UID, PRODID and every property it does not understand, sets
// REV, and writes a number or address that is the same by its key once; Undo puts every card back
// byte for byte, the shared file of a deleted card included. Strangers who share a vanity number
// are not grouped.
TEST(ContactsJourney, AskBeforeChangingCardsMergeKeepsTheCardsOwnLinesAndUndoPutsThemBack)
{
    const WritersBook book = writeWritersBook(qEnvironmentVariable("HOME") + "/Contacts");
    qputenv("ORVANTA_CONTACTS_DIR", book.folder.toLocal8Bit());
    const QMap<QString, QByteArray> before = filesIn(book.folder);
    const QDateTime started = QDateTime::currentDateTimeUtc().addSecs(-1);
    Journey journey;
    ASSERT_TRUE(journey.menu("View", "Contact Cleanup"));
    ASSERT_TRUE(journey.waitFor([&] {
        auto* screen = journey.findVisible<ContactCleanupView>();
        return screen && screen->content() == Content::groups;
    }));
    auto* screen = journey.findVisible<ContactCleanupView>();
    QStringList reasons;
    for (const ContactDuplicateGroup& group : screen->duplicateGroups())
        reasons.append(group.reason);
    EXPECT_EQ(reasons, QStringList({"Same name: ann lee", "Same name: dee roe"}));

    // Asked, with every contact named; Cancel (the default, so Return) changes nothing.
    ASSERT_TRUE(clickGroupButton(journey, *screen, "Same name: ann lee",
                                 ContactGroupDelegate::Button::merge));
    ASSERT_TRUE(journey.waitForQuestion());
    const QString question = journey.questionText();
    for (const char* named : {"Merge 3 contacts?",
                              "“Ann Lee (+1 (555) 010-0199, ann@example.com)” "
                              "is kept",
                              "\u2022 Ann Lee (555.010.0199, ANN@example.com)",
                              "\u2022 Ann Lee ((555) 010-0200, ann.lee@work.example)"})
        EXPECT_TRUE(question.contains(QString::fromUtf8(named))) << question.toStdString();
    journey.key(Qt::Key_Return);
    ASSERT_TRUE(journey.waitFor([&] { return !journey.findVisible<QMessageBox>(); }));
    journey.settle();
    EXPECT_EQ(filesIn(book.folder), before);

    ASSERT_TRUE(clickGroupButton(journey, *screen, "Same name: ann lee",
                                 ContactGroupDelegate::Button::merge));
    ASSERT_TRUE(journey.answer("Merge"));
    ASSERT_TRUE(journey.waitFor([&] {
        return !screen->isLoading() && screen->actionsEnabled() && !QFileInfo::exists(book.google);
    }));
    EXPECT_FALSE(screen->errorMessage()) << screen->errorMessage()->toStdString();
    EXPECT_FALSE(QFileInfo::exists(book.outlook));
    const QByteArray merged = filesIn(book.folder).value("apple.vcf");
    // The kept card's own lines stand as they were; it stays a 3.0 card with its identity.
    for (const char* kept :
         {"BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//macOS 14.2//EN\r\n",
          "\r\nX-ABUID:5AD380FD-B2DE-4261-BA99-DE1D1DB52FBE:ABPerson\r\n",
          "\r\nX-APPLE-SUBLOCALITY:Old Town\r\n",
          "\r\nUID:5AD380FD-B2DE-4261-BA99-DE1D1DB52FBE\r\n"})
        EXPECT_TRUE(merged.contains(kept)) << kept << "\n" << merged.toStdString();
    EXPECT_EQ(linesNamed(merged, "VERSION"), QList<QByteArray>{"VERSION:3.0"});
    EXPECT_EQ(linesNamed(merged, "UID").size(), 1);
    EXPECT_EQ(linesNamed(merged, "PRODID").size(), 1);
    // Each number and address once by its key; what the others had besides comes along.
    EXPECT_EQ(linesNamed(merged, "TEL").size(), 2) << merged.toStdString();
    EXPECT_EQ(linesNamed(merged, "EMAIL").size(), 2) << merged.toStdString();
    EXPECT_TRUE(merged.contains("ann.lee@work.example"));
    EXPECT_TRUE(merged.contains("CATEGORIES:myContacts"));
    EXPECT_TRUE(merged.contains("X-MS-OL-DEFAULT-POSTAL-ADDRESS:0"));
    const QList<QByteArray> rev = linesNamed(merged, "REV");
    ASSERT_EQ(rev.size(), 1) << merged.toStdString();
    const QDateTime revised = QDateTime::fromString(QString::fromLatin1(rev.front().mid(4)),
                                                    QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    EXPECT_TRUE(revised.isValid()) << rev.front().toStdString();
    EXPECT_GE(QDateTime(revised.date(), revised.time(), Qt::UTC), started);

    // The bar offers the undo; it puts the merged cards back and the kept one as it was.
    ASSERT_TRUE(journey.waitForShown("Merged 2 contacts into “Ann Lee”."));
    ASSERT_TRUE(journey.click("Undo"));
    ASSERT_TRUE(journey.waitFor([&] {
        return !screen->isLoading() && screen->actionsEnabled() && QFileInfo::exists(book.google);
    }));
    EXPECT_EQ(filesIn(book.folder), before);
    EXPECT_TRUE(journey.shows("Undone: Merged 2 contacts into “Ann Lee”."));

    // Delete Duplicates of a card in a shared file, then its undo.
    ASSERT_TRUE(clickGroupButton(journey, *screen, "Same name: dee roe",
                                 ContactGroupDelegate::Button::deleteDuplicates));
    ASSERT_TRUE(journey.waitForQuestion());
    EXPECT_TRUE(journey.questionText().contains("Delete 1 duplicate?"));
    ASSERT_TRUE(journey.answer("Delete Duplicates"));
    ASSERT_TRUE(journey.waitFor([&] { return !screen->isLoading() && screen->actionsEnabled(); }));
    EXPECT_NE(filesIn(book.folder), before);
    ASSERT_TRUE(journey.click("Undo"));
    ASSERT_TRUE(journey.waitFor([&] {
        return !screen->isLoading() && screen->actionsEnabled() && filesIn(book.folder) == before;
    }));
    EXPECT_FALSE(screen->errorMessage());
}

} // namespace
} // namespace orvanta
