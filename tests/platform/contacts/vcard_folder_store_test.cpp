#include "platform/contacts/vcard_document.h"
#include "platform/contacts/vcard_folder_store.h"

#include "support/contact_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace orvanta;
using namespace orvanta::test;

namespace {

class RefusingTrash : public ContactTrash {
public:
    int calls = 0;
    std::expected<QString, QString> moveToTrash(const QString&) override
    {
        ++calls;
        return std::unexpected(QStringLiteral("the Trash is full"));
    }
};

class VCardFolderStoreTest : public ::testing::Test {
protected:
    static QString book() { return qEnvironmentVariable("ORVANTA_CONTACTS_DIR"); }
    static QString trashed(const QString& name)
    {
        return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/" + name;
    }
    static QString put(const QString& name, const QByteArray& bytes)
    {
        const QString path = book() + '/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static Contact named(const QList<Contact>& contacts, const QString& fullName)
    {
        for (const Contact& c : contacts)
            if (contactFullName(c) == fullName)
                return c;
        ADD_FAILURE() << "no contact " << fullName.toStdString();
        return {};
    }

    // The merge as the cleanup service asks for it: values whose text the kept contact lacks,
    // and empty names filled, in group order.
    static ContactSaveRequest merge(const Contact& kept, const QList<Contact>& others)
    {
        ContactUpdate update{kept, others};
        Contact& into = update.contact;
        for (const Contact& other : others) {
            for (const auto& phone : other.phoneNumbers)
                if (std::none_of(into.phoneNumbers.begin(), into.phoneNumbers.end(),
                                 [&](const auto& p) { return p.value == phone.value; }))
                    into.phoneNumbers.append(phone);
            for (const auto& email : other.emailAddresses)
                if (std::none_of(into.emailAddresses.begin(), into.emailAddresses.end(),
                                 [&](const auto& e) { return e.value == email.value; }))
                    into.emailAddresses.append(email);
            for (auto field :
                 {&Contact::givenName, &Contact::familyName, &Contact::organizationName})
                if ((into.*field).isEmpty())
                    into.*field = other.*field;
        }
        return {update, others};
    }

    static QList<QByteArray> logicalLines(const QByteArray& bytes, int ordinal)
    {
        const VCardDocument doc = VCardDocument::parse(bytes, "book.vcf");
        QList<QByteArray> lines;
        for (const VCardCard& card : doc.cards)
            if (card.ordinal == ordinal)
                for (const VCardLine& line : card.lines)
                    lines.append(line.logical);
        return lines;
    }
};

} // namespace

TEST_F(VCardFolderStoreTest, ListsCardFilesAndNamesContactsByUniqueUidElseFileAndCard)
{
    put("apple-3.0.vcf", contactFixture("apple-3.0.vcf"));
    put("modern-4.0.VCARD", contactFixture("modern-4.0.vcf"));
    put("many-with-malformed.vcf", contactFixture("many-with-malformed.vcf"));
    put(".hidden.vcf", contactFixture("unicode.vcf"));
    put("notes.txt", contactFixture("unicode.vcf"));
    QFile::link(book() + "/apple-3.0.vcf", book() + "/link.vcf");

    VCardFolderStore store;
    ASSERT_TRUE(store.requestAccess());
    const ContactFetchResult result = store.fetchAll();
    QStringList identifiers;
    for (const Contact& contact : result.contacts)
        identifiers.append(contact.identifier);
    // Both cards of the 4.0 file carry one UID (a copy): each falls back to file and card.
    EXPECT_EQ(
        identifiers,
        QStringList({"6A1B8E9C-0D2F-4C3B-9E8A-7F6D5C4B3A21", "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0",
                     "A0B1C2D3-E4F5-4061-8273-94A5B6C7D8E9", "many-with-malformed.vcf#1",
                     "many-with-malformed.vcf#4", "many-with-malformed.vcf#5", "modern-4.0.VCARD#1",
                     "modern-4.0.VCARD#2"}));
    EXPECT_EQ(result.problems.size(), 3);
    EXPECT_TRUE(result.problems[0].startsWith("many-with-malformed.vcf, card 2, line 13"));
}

TEST_F(VCardFolderStoreTest, AccessNeedsAFolderThatCanBeListed)
{
    EXPECT_FALSE(VCardFolderStore(book() + "/missing").requestAccess());
    ::unsetenv("ORVANTA_CONTACTS_DIR");
    VCardFolderStore store; // the data folder's "Contacts", made on demand
    EXPECT_TRUE(store.requestAccess());
    EXPECT_TRUE(store.folder().endsWith("/Orvanta/Contacts"));
    EXPECT_TRUE(QFileInfo(store.folder()).isDir());
}

TEST_F(VCardFolderStoreTest, MergeKeepsEveryLineAddsTheMissingOnesAndTrashesTheOtherCardWhole)
{
    const QByteArray original = contactFixture("apple-3.0.vcf");
    const QString path = put("apple-3.0.vcf", original);
    ::chmod(QFile::encodeName(path).constData(), 0640);
    VCardFolderStore store;
    const QList<Contact> contacts = store.fetchAll().contacts;
    const Contact kept = named(contacts, "John Appleseed");
    const Contact other = named(contacts, "John Quincy Appleseed");
    const VCardDocument before = VCardDocument::parse(original, "apple-3.0.vcf");

    ASSERT_TRUE(store.execute(merge(kept, {other})));

    // The merged card is in the Trash exactly as it was in the book.
    EXPECT_EQ(read(trashed("John Quincy Appleseed.vcf")),
              before.originalCardBytes(before.cards[0]));
    EXPECT_FALSE(QDir(book() + "/.orvanta-removed-cards").exists());

    const QByteArray after = read(path);
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    const VCardDocument doc = VCardDocument::parse(after, "apple-3.0.vcf");
    ASSERT_EQ(doc.cards.size(), 2);
    EXPECT_EQ(doc.originalCardBytes(doc.cards[1]), before.originalCardBytes(before.cards[2]));

    QList<QByteArray> oldLines = logicalLines(original, 2);
    QList<QByteArray> newLines = logicalLines(after, 1);
    ASSERT_EQ(newLines.back(), "END:VCARD");
    oldLines.removeLast();
    newLines.removeLast();
    ASSERT_GT(newLines.size(), oldLines.size());
    EXPECT_EQ(newLines.first(oldLines.size()), oldLines);
    const QList<QByteArray> added = newLines.sliced(oldLines.size());
    const QByteArray photo = logicalLines(original, 1)[19];
    ASSERT_TRUE(photo.startsWith("PHOTO;"));
    EXPECT_EQ(
        added,
        QList<QByteArray>({
            "TEL;type=CELL;type=VOICE;type=pref:+1 (555) 010-2030",
            "TEL;type=WORK;type=VOICE:555.010.4050",
            "item3.TEL:+44 20 7946 0958",
            "item3.X-ABLabel:_$!<Other>!$_",
            "EMAIL;type=INTERNET;type=WORK;type=pref:john.appleseed@example.com",
            "EMAIL;type=INTERNET;type=HOME:john@home.example.org",
            "ORG:Orvanta Test Works;Field Team",
            "TITLE:Surveyor",
            "item4.ADR;type=HOME;type=pref:;;1 Infinite Loop;Cupertino;CA;95014;United States",
            "item4.X-ABADR:us",
            "item5.URL;type=pref:https://example.com/john",
            "item5.X-ABLabel:_$!<HomePage>!$_",
            "NOTE:Met at the 2019 survey.\\nLikes maps\\, coffee and long walks.",
            photo,
            "X-SOCIALPROFILE;type=twitter:https://twitter.com/johnappleseed",
        }));
    // New lines are folded at 75 octets with the card's CRLF.
    for (const QByteArray& physical : doc.cardBytes(doc.cards[0]).split('\n'))
        EXPECT_LE(physical.size(), 76);
    EXPECT_FALSE(after.contains("\r\r") || after.contains("\n\n"));
}

TEST_F(VCardFolderStoreTest, FilledNamesReachNAndFnFollowsOnlyTheOldFullName)
{
    const struct {
        const char* keptFn;
        const char* expectedFn;
    } cases[] = {{"Ann", "FN:Ann Lee"}, {"Dr. Ann", "FN:Dr. Ann"}, {"", "FN:Ann Lee"}};
    for (const auto& c : cases) {
        const QByteArray bytes = QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nFN:") + c.keptFn +
                                 "\nEND:VCARD\nBEGIN:VCARD\nVERSION:3.0\nN:Lee;Anne;;;\n"
                                 "FN:Anne Lee\nORG:Acme\\, Inc.;Sales\nEND:VCARD\n";
        const QString path = put("pair.vcf", bytes);
        VCardFolderStore store;
        const QList<Contact> contacts = store.fetchAll().contacts;
        ASSERT_EQ(contacts.size(), 2);
        ASSERT_TRUE(store.execute(merge(contacts[0], {contacts[1]}))) << c.keptFn;
        EXPECT_EQ(read(path), QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann;;;\n") +
                                  c.expectedFn + "\nORG:Acme\\, Inc.;Sales\nEND:VCARD\n")
            << c.keptFn;
        QFile::remove(trashed("Anne Lee.vcf"));
    }
}

TEST_F(VCardFolderStoreTest, LinesMovedBetweenVersionsAreDecodedAndWrittenTheTargetsWay)
{
    put("legacy-2.1.vcf", contactFixture("legacy-2.1.vcf"));
    put("modern-4.0.vcf", contactFixture("modern-4.0.vcf"));
    const QString keptPath =
        put("kept.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Garcia;Jose;;;\r\nEND:VCARD\r\n");
    const QString oldPath =
        put("old.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann;;;\r\nEND:VCARD\r\n");
    VCardFolderStore store;
    const QList<Contact> contacts = store.fetchAll().contacts;

    // 2.1 into 3.0: quoted-printable and charsets decoded, bare types named, base64 as "b".
    ASSERT_TRUE(store.execute(merge(named(contacts, "Jose Garcia"),
                                    {named(contacts, QString::fromUtf8("José García"))})));
    const QList<QByteArray> lines = logicalLines(read(keptPath), 1);
    EXPECT_TRUE(lines.contains("TEL;TYPE=CELL,pref:+34600111222"));
    EXPECT_TRUE(lines.contains("TEL;TYPE=HOME:+34 91 555 0101"));
    EXPECT_TRUE(lines.contains(QString::fromUtf8("ADR;TYPE=HOME:;;Calle de Alcalá 1;Madrid;;28014;"
                                                 "España")
                                   .toUtf8()));
    EXPECT_TRUE(lines.contains(QString::fromUtf8("NOTE:Primera línea\\nSegunda línea con un texto "
                                                 "bastante largo que sigue")
                                   .toUtf8()));
    const auto photo = std::find_if(lines.begin(), lines.end(),
                                    [](const QByteArray& l) { return l.startsWith("PHOTO"); });
    ASSERT_NE(photo, lines.end());
    EXPECT_TRUE(photo->startsWith("PHOTO;ENCODING=b;TYPE=JPEG:"));
    EXPECT_EQ(QByteArray::fromBase64(photo->mid(photo->indexOf(':') + 1)).size(), 420);

    // 4.0 into 2.1: a tel: URI becomes the number, types go bare, the data URI base64.
    ASSERT_TRUE(contacts.back().source.filePath.endsWith("old.vcf"));
    ASSERT_TRUE(store.execute(merge(contacts.back(), {named(contacts, "Ann Lee")})));
    const QByteArray written = read(oldPath);
    const VCardDocument doc = VCardDocument::parse(written, "old.vcf");
    ASSERT_EQ(doc.cards.size(), 1);
    const QList<QByteArray> old = logicalLines(written, 1);
    EXPECT_TRUE(old.contains("TEL;VOICE;HOME;PREF:+1-555-555-0100")) << written.toStdString();
    EXPECT_TRUE(old.contains("EMAIL;WORK:ann.lee@example.com"));
    EXPECT_TRUE(old.contains("CATEGORIES:friends,book club"));
    EXPECT_TRUE(std::any_of(old.begin(), old.end(), [](const QByteArray& l) {
        return l.startsWith("PHOTO;ENCODING=BASE64;PNG:");
    }));
}

TEST_F(VCardFolderStoreTest, DeletingTheOnlyCardOfAFileMovesTheFileWhole)
{
    const QByteArray bytes = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Solo\r\nX-KEEP:me\r\nEND:VCARD\r\n";
    const QString path = put("Solo.vcf", bytes);
    VCardFolderStore store;
    const QList<Contact> contacts = store.fetchAll().contacts;
    ASSERT_EQ(contacts.size(), 1);
    ASSERT_TRUE(store.execute({std::nullopt, contacts}));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(read(trashed("Solo.vcf")), bytes);
}

TEST_F(VCardFolderStoreTest, AFailedMoveLeavesItsCardAndAFailedWriteTrashesNothing)
{
    const QByteArray original = contactFixture("apple-3.0.vcf");
    {
        const QString path = put("apple-3.0.vcf", original);
        auto trash = std::make_shared<RefusingTrash>();
        VCardFolderStore store({}, trash);
        const QList<Contact> contacts = store.fetchAll().contacts;
        const auto result = store.execute(merge(contacts[1], {contacts[0]}));
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().message.contains("the Trash is full"));
        EXPECT_EQ(trash->calls, 1);
        // The kept card was written first; the other card is still in the file.
        const VCardDocument doc = VCardDocument::parse(read(path), "apple-3.0.vcf");
        ASSERT_EQ(doc.cards.size(), 3);
        EXPECT_EQ(doc.originalCardBytes(doc.cards[0]),
                  VCardDocument::parse(original, "a")
                      .originalCardBytes(VCardDocument::parse(original, "a").cards[0]));
        EXPECT_TRUE(QDir(book() + "/.orvanta-removed-cards").isEmpty() ||
                    !QDir(book() + "/.orvanta-removed-cards").exists());
    }
    {
        const QString path = put("apple-3.0.vcf", original);
        auto trash = std::make_shared<RefusingTrash>();
        VCardFolderStore store({}, trash, [](const QString&, const QByteArray&) {
            return std::expected<void, QString>(std::unexpected(QStringLiteral("disk full")));
        });
        const QList<Contact> contacts = store.fetchAll().contacts;
        const auto result = store.execute(merge(contacts[1], {contacts[0]}));
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().message.contains("disk full"));
        EXPECT_EQ(trash->calls, 0);
        EXPECT_EQ(read(path), original);
    }
}

TEST_F(VCardFolderStoreTest, AFileChangedAfterTheFetchFailsTheSaveWithNothingWritten)
{
    const QByteArray original = contactFixture("apple-3.0.vcf");
    const QString shared = put("apple-3.0.vcf", original);
    const QString single = put("Solo.vcf", "BEGIN:VCARD\nFN:Solo\nEND:VCARD\n");
    VCardFolderStore store;
    const QList<Contact> contacts = store.fetchAll().contacts;
    const Contact solo = named(contacts, "Solo");

    // The deleted card's file changes: the kept card is not written either.
    put("Solo.vcf", "BEGIN:VCARD\nFN:Solo\nNOTE:edited elsewhere\nEND:VCARD\n");
    const auto result = store.execute(merge(contacts[1], {contacts[0], solo}));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().message.contains("Solo.vcf"))
        << result.error().message.toStdString();
    EXPECT_EQ(read(shared), original);
    EXPECT_TRUE(QFile::exists(single));
    EXPECT_FALSE(QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files").exists() &&
                 !QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files").isEmpty());

    // A file replaced by one of the same size is caught by its identity.
    put("apple-3.0.vcf", QByteArray(original).replace("Surveyor", "Surveyer"));
    EXPECT_FALSE(store.execute({std::nullopt, {contacts[0]}}));
}
