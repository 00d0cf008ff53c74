/*
 * Exercises the vCard folder store against real files: a test writes cards into the book folder,
 * fetches contacts, builds a save request from them and runs it, then compares bytes in the book
 * and in the Trash. Requests carry fetched contacts, and a save is refused when the file behind
 * one changed after the fetch, so the order is put files, fetch, then execute. Failures are
 * injected through a replacement Trash and file writer passed to the store; when both share one
 * step counter, a single number picks which operation of a save fails. The book and Trash
 * locations come from environment variables, and many checks count contacts or files, so they hold
 * when both folders start empty.
 */
#include "common/atomic_file.h"
#include "platform/contacts/vcard_document.h"
#include "platform/contacts/vcard_folder_store.h"

#include "support/contact_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Refuses each move and counts the attempts, so a test can tell a save that reached the Trash from
// one that stopped before it.
class RefusingTrash : public ContactTrash {
public:
    int calls = 0;
    std::expected<QString, QString> moveToTrash(const QString&) override
    {
        ++calls;
        return std::unexpected(QStringLiteral("the Trash is full"));
    }
    // Since no move ever succeeds here, there is nothing to put back and an error is the honest
    // answer.
    std::expected<void, QString> putBack(const QString&, const QString&) override
    {
        return std::unexpected(QStringLiteral("nothing was moved"));
    }
};

// The writes and Trash moves of saves, counted from 1; the one numbered `failAt` fails, and
// with `failAfter` every write after it too (so that putting the book back fails as well).
struct Steps {
    int count = 0;
    // The count is raised before it is compared, so 0 matches no step: a default Steps lets
    // everything through and just counts.
    int failAt = 0;
    bool failAfter = false;
    // Set at the first failure and not cleared, so a Steps object serves one save. It has an
    // effect on later steps only together with `failAfter`.
    bool failed = false;

    // With failAt 4 and failAfter set, steps 1 to 3 pass and step 4 fails whatever it is. From
    // step 5 on writes fail, while Trash moves pass again.
    bool passes(bool isWrite)
    {
        ++count;
        if (count == failAt || (failAfter && failed && isWrite)) {
            failed = true;
            return false;
        }
        return true;
    }
};

// Counts its moves in the same Steps as the writer from steppedWriter, so one numbering runs
// through both kinds of step in the order the store takes them. It keeps a reference, so the Steps
// must outlive the store that holds this Trash.
class SteppedTrash : public ContactTrash {
public:
    explicit SteppedTrash(Steps& steps)
        : m_steps(steps)
    {
    }
    std::expected<QString, QString> moveToTrash(const QString& path) override
    {
        // The refusal comes before the real move, so a failed step leaves the file where it was.
        if (!m_steps.passes(false))
            return std::unexpected(QStringLiteral("the Trash is full"));
        return m_real.moveToTrash(path);
    }
    // Putting back is not counted and does not fail by number. Tests can therefore make restoring
    // a file's text fail while files still return from the Trash.
    std::expected<void, QString> putBack(const QString& trashed, const QString& original) override
    {
        return m_real.putBack(trashed, original);
    }

private:
    Steps& m_steps;
    SystemContactTrash m_real;
};

// The returned function holds a reference to `steps`, which must live as long as the store using
// it. A failing step returns before the file is touched, so the old contents stay.
VCardFolderStore::FileWriter steppedWriter(Steps& steps)
{
    return [&steps](const QString& path, const QByteArray& bytes) -> std::expected<void, QString> {
        if (!steps.passes(true))
            return std::unexpected(QStringLiteral("the disk is full"));
        return writeFileAtomically(path, bytes);
    };
}

// Every file under `folder`, hidden ones and those in folders included, by relative path.
QMap<QString, QByteArray> filesUnder(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden entries and subfolders are included so that leftovers of a save, such as the dot
    // folder for removed cards, show up as a difference when two snapshots are compared.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened gets a marker text, so it does not compare equal to an
        // empty file.
        files.insert(QDir(folder).relativeFilePath(path),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable"));
    }
    return files;
}

// N takes the family name first and FN the given name first: card("3.0", "Ann", "Lee") yields
// "N:Lee;Ann;;;" and "FN:Ann Lee". `extra` is inserted as it stands before END, so it must consist
// of whole lines, each ending in CRLF.
QByteArray card(const QByteArray& version, const QByteArray& given, const QByteArray& family,
                const QByteArray& extra = {})
{
    return "BEGIN:VCARD\r\nVERSION:" + version + "\r\nN:" + family + ';' + given +
           ";;;\r\nFN:" + given + ' ' + family + "\r\n" + extra + "END:VCARD\r\n";
}

// The paths are worked out from the environment at each call rather than stored, so a test that
// changes the variables changes what these helpers return.
class VCardFolderStoreTest : public ::testing::Test {
protected:
    static QString book() { return qEnvironmentVariable("ORVANTA_CONTACTS_DIR"); }
    // Path of a file in the "files" folder of the Trash. A card taken out of a shared file is
    // found there under its contact's full name, a file moved whole under its own name.
    static QString trashed(const QString& name)
    {
        return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/" + name;
    }
    // Replaces the contents if the file exists, which the tests use both to set up a book and to
    // play an edit made by another program. The QFile closes when the function returns, so the
    // bytes are on disk before the store reads them.
    static QString put(const QString& name, const QByteArray& bytes)
    {
        const QString path = book() + '/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A missing file reads as empty, so comparing the result with expected card text also fails
    // when the file is gone.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Returns the first match in fetch order. Where two contacts share a full name, callers have
    // to pick by file or position instead.
    static Contact named(const QList<Contact>& contacts, const QString& fullName)
    {
        for (const Contact& c : contacts)
            if (contactFullName(c) == fullName)
                return c;
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and the test goes on with an empty contact.
        ADD_FAILURE() << "no contact " << fullName.toStdString();
        return {};
    }

    // The merge as the cleanup service asks for it: values whose text the kept contact lacks,
    // and empty names filled, in group order.
    static ContactSaveRequest merge(const Contact& kept, const QList<Contact>& others)
    {
        // The update starts from a copy of the kept contact; `into` refers to that copy, so the
        // fetched contact passed in stays as it was.
        ContactUpdate update{kept, others};
        Contact& into = update.contact;
        for (const Contact& other : others) {
            // The comparison runs against the growing list, so a number that two of the others
            // share is added once. It is by exact text: "555 0100" and "5550100" would both be
            // kept.
            for (const auto& phone : other.phoneNumbers)
                if (std::none_of(into.phoneNumbers.begin(), into.phoneNumbers.end(),
                                 [&](const auto& p) { return p.value == phone.value; }))
                    into.phoneNumbers.append(phone);
            for (const auto& email : other.emailAddresses)
                if (std::none_of(into.emailAddresses.begin(), into.emailAddresses.end(),
                                 [&](const auto& e) { return e.value == email.value; }))
                    into.emailAddresses.append(email);
            // A name is filled from the first contact that has one. With the family name empty and
            // others named Lee and then Ek, Lee is taken, and Ek no longer finds the field empty.
            for (auto field :
                 {&Contact::givenName, &Contact::familyName, &Contact::organizationName})
                if ((into.*field).isEmpty())
                    into.*field = other.*field;
        }
        // `others` appears twice: inside the update as the cards merged into the kept one, and as
        // the contacts to delete. Tests that only delete pass std::nullopt for the update.
        return {update, others};
    }

    // Gives the unfolded lines of one card, so that tests can compare content without regard to
    // where long lines were broken. Cards are chosen by their number in the file, which starts at
    // 1, unlike the index into `cards`. A number that no card has gives an empty list.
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

// The expected list shows which files count: the extension matches in any case (".VCARD"), while
// the hidden file, the .txt file and the link add nothing. Files come in name order. The numbers
// after "#" count malformed cards too, which is why the second file goes from 1 to 4.
TEST_F(VCardFolderStoreTest, ListsCardFilesAndNamesContactsByUniqueUidElseFileAndCard)
{
    put("apple-3.0.vcf", contactFixture("apple-3.0.vcf"));
    put("modern-4.0.VCARD", contactFixture("modern-4.0.vcf"));
    put("many-with-malformed.vcf", contactFixture("many-with-malformed.vcf"));
    put(".hidden.vcf", contactFixture("unicode.vcf"));
    put("notes.txt", contactFixture("unicode.vcf"));
    // If the link were read as a file of its own, each UID in the linked file would occur twice,
    // and its three contacts would lose their UID identifiers.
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

// A folder that does not exist is a refusal, not an empty address book.
TEST_F(VCardFolderStoreTest, AccessNeedsAFolderThatCanBeListed)
{
    EXPECT_FALSE(VCardFolderStore(book() + "/missing").requestAccess());
    EXPECT_TRUE(VCardFolderStore(book()).requestAccess());
}

// Merges card 1 of a three-card file into card 2 and checks four things: the removed card's bytes
// in the Trash, the untouched card 3, the kept card's old lines, and the lines added to it.
TEST_F(VCardFolderStoreTest, MergeKeepsEveryLineAddsTheMissingOnesAndTrashesTheOtherCardWhole)
{
    const QByteArray original = contactFixture("apple-3.0.vcf");
    // The file gets a mode of its own before the save, because a rewrite that replaces the file
    // could lose it; the check after the save expects 0640 again.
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
    // Cards leaving a shared file pass through this folder as files of their own on the way to the
    // Trash. It must be gone once the save is done.
    EXPECT_FALSE(QDir(book() + "/.orvanta-removed-cards").exists());

    const QByteArray after = read(path);
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    const VCardDocument doc = VCardDocument::parse(after, "apple-3.0.vcf");
    // With card 1 gone, the former third card is now at index 1, and the kept card, once number 2,
    // is number 1.
    ASSERT_EQ(doc.cards.size(), 2);
    EXPECT_EQ(doc.originalCardBytes(doc.cards[1]), before.originalCardBytes(before.cards[2]));

    QList<QByteArray> oldLines = logicalLines(original, 2);
    QList<QByteArray> newLines = logicalLines(after, 1);
    ASSERT_EQ(newLines.back(), "END:VCARD");
    // New lines go in before END:VCARD. With that line dropped from both lists, the old lines must
    // be an exact prefix of the new ones, and the rest is what the merge added.
    oldLines.removeLast();
    newLines.removeLast();
    ASSERT_GT(newLines.size(), oldLines.size());
    EXPECT_EQ(newLines.first(oldLines.size()), oldLines);
    QList<QByteArray> added = newLines.sliced(oldLines.size());
    // Last, the revision: now, as the card had none.
    ASSERT_FALSE(added.isEmpty());
    const QByteArray revision = added.takeLast();
    EXPECT_TRUE(
        QRegularExpression("^REV:\\d{8}T\\d{6}Z$").match(QString::fromLatin1(revision)).hasMatch())
        << revision.toStdString();
    // The photo line is taken from the fixture instead of being spelled out. The assertion after
    // it catches a fixture whose lines have shifted.
    const QByteArray photo = logicalLines(original, 1)[19];
    ASSERT_TRUE(photo.startsWith("PHOTO;"));
    // The request built by merge() holds only phones, emails and names; the address, URL, note,
    // photo and the unit after the organization come over from the other card's own lines. A label
    // belongs to a property through their shared group, as in item3.TEL and item3.X-ABLabel, so
    // each pair must arrive under one group name that no other property of the card uses.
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
    // The limit of 76 is 75 octets plus the CR that stays when splitting at LF. Doubled CRs or LFs
    // would mean that line ends were written twice.
    EXPECT_FALSE(after.contains("\r\r") || after.contains("\n\n"));
}

// The last save comes back whole: the file it trashed returns, the file it rewrote reads as
// before. When the book changed since at a place the save touched, nothing is undone.
TEST_F(VCardFolderStoreTest, UndoPutsTheLastSaveBackUnlessTheBookChangedSince)
{
    // The kept card has a UID, which must survive the merge, and an old REV, which must not. Bo
    // shares the file, so undoing has to restore a rewritten file as well as a trashed one.
    put("shared.vcf", card("3.0", "Ann", "Lee", "UID:ann-1\r\nREV:2020-01-01T00:00:00Z\r\n") +
                          card("3.0", "Bo", "Ek"));
    put("ann.vcf", card("2.1", "Ann", "Lee", "TEL;CELL:555 010 0199\r\n"));
    const QMap<QString, QByteArray> before = filesUnder(book());
    VCardFolderStore store;
    EXPECT_FALSE(store.canUndoLastSave());
    QList<Contact> contacts = store.fetchAll().contacts;
    // Both cards are named Ann Lee, so the file name tells them apart. The lambda refers to
    // `contacts`, so it also works on the lists fetched later in the test.
    const auto ann = [&](const char* file) {
        for (const Contact& c : contacts)
            if (QFileInfo(c.source.filePath).fileName() == QLatin1String(file) &&
                c.givenName == "Ann")
                return c;
        ADD_FAILURE() << "no Ann in " << file;
        return Contact{};
    };
    ASSERT_TRUE(store.execute(merge(ann("shared.vcf"), {ann("ann.vcf")})));
    const QByteArray merged = read(book() + "/shared.vcf");
    EXPECT_TRUE(merged.contains("TEL;CELL:555 010 0199") || merged.contains("555 010 0199"));
    EXPECT_FALSE(merged.contains("REV:2020-01-01T00:00:00Z")); // the revision moved on
    EXPECT_TRUE(merged.contains("UID:ann-1\r\n"));
    EXPECT_FALSE(QFile::exists(book() + "/ann.vcf"));

    ASSERT_TRUE(store.canUndoLastSave());
    ASSERT_TRUE(store.undoLastSave());
    // The snapshot covers names and contents of the whole folder, so this proves that ann.vcf is
    // back, shared.vcf is restored and nothing extra was left.
    EXPECT_EQ(filesUnder(book()), before);
    EXPECT_FALSE(store.canUndoLastSave());
    // Only one save is remembered, and undoing uses it up. A second call is an error, not a way to
    // undo the undo.
    const auto again = store.undoLastSave();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message, "There is nothing to undo.");

    // A deletion from the shared file, then the file edited elsewhere: refused, left as edited.
    contacts = store.fetchAll().contacts;
    // The contacts were fetched anew because the merge and its undo rewrote the files; those from
    // the first fetch describe an earlier state of them.
    ASSERT_TRUE(store.execute({std::nullopt, {named(contacts, "Bo Ek")}}));
    const QByteArray edited = read(book() + "/shared.vcf") + card("3.0", "New", "Card");
    // The edit keeps what the save wrote and appends a card. Undoing by writing the old text back
    // would destroy that new card, hence the refusal.
    put("shared.vcf", edited);
    const auto refused = store.undoLastSave();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message.toStdString(),
              "“shared.vcf” was changed after the last change was made; nothing was undone.");
    EXPECT_EQ(read(book() + "/shared.vcf"), edited);

    // A new file under the name of a trashed one: refused, nothing put back or rewritten.
    put("shared.vcf", before.value("shared.vcf"));
    contacts = store.fetchAll().contacts;
    ASSERT_TRUE(store.execute(merge(ann("shared.vcf"), {ann("ann.vcf")})));
    const QByteArray mergedAgain = read(book() + "/shared.vcf");
    put("ann.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Someone Else\r\nEND:VCARD\r\n");
    // shared.vcf is still just as the merge wrote it, so the name clash over ann.vcf is the sole
    // reason to refuse.
    const auto blocked = store.undoLastSave();
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().message.toStdString(),
              "Another file is now named “ann.vcf”; nothing was undone.");
    // The clash has to be noticed before the first write: restoring shared.vcf and then stopping
    // would leave the merge half undone.
    EXPECT_EQ(read(book() + "/shared.vcf"), mergedAgain);
}

TEST_F(VCardFolderStoreTest, FilledNamesReachNAndFnFollowsOnlyTheOldFullName)
{
    // The kept card's N has only "Ann", and the merge fills in "Lee". An FN of "Ann" equals the
    // old full name and becomes "Ann Lee"; "Dr. Ann" was worded differently and stays; an empty FN
    // is filled.
    const struct {
        const char* keptFn;
        const char* expectedFn;
    } cases[] = {{"Ann", "FN:Ann Lee"}, {"Dr. Ann", "FN:Dr. Ann"}, {"", "FN:Ann Lee"}};
    for (const auto& c : cases) {
        // The file uses bare LF and an escaped comma. The exact comparison below therefore also
        // checks that rewritten lines keep the file's line ends and that the organization is
        // neither unescaped nor escaped twice.
        const QByteArray bytes = QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:;Ann;;;\nFN:") + c.keptFn +
                                 "\nEND:VCARD\nBEGIN:VCARD\nVERSION:3.0\nN:Lee;Anne;;;\n"
                                 "FN:Anne Lee\nORG:Acme\\, Inc.;Sales\nEND:VCARD\n";
        const QString path = put("pair.vcf", bytes);
        VCardFolderStore store;
        const QList<Contact> contacts = store.fetchAll().contacts;
        ASSERT_EQ(contacts.size(), 2);
        ASSERT_TRUE(store.execute(merge(contacts[0], {contacts[1]}))) << c.keptFn;
        // The card changed, so it gains a revision of now.
        QByteArray written = read(path);
        const qsizetype rev = written.indexOf("REV:");
        ASSERT_GE(rev, 0) << written.toStdString();
        // The revision depends on the clock, so its line is cut out before comparing. The length
        // reaches from "REV:" through the LF: 20 characters of text plus 1.
        written.remove(rev, written.indexOf('\n', rev) - rev + 1);
        EXPECT_EQ(written, QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann;;;\n") + c.expectedFn +
                               "\nORG:Acme\\, Inc.;Sales\nEND:VCARD\n")
            << c.keptFn;
        // Each round trashes a card of this same name, so the file is removed to let the next
        // round start alike.
        QFile::remove(trashed("Anne Lee.vcf"));
    }
}

TEST_F(VCardFolderStoreTest, LinesMovedBetweenVersionsAreDecodedAndWrittenTheTargetsWay)
{
    put("legacy-2.1.vcf", contactFixture("legacy-2.1.vcf"));
    put("modern-4.0.vcf", contactFixture("modern-4.0.vcf"));
    // The name is spelled without accents, so that named() can tell this contact from the "José
    // García" of the 2.1 fixture. Both targets start with little more than a name, so the lines
    // looked for below must come from the merged card.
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
    // The photo is searched for by prefix and decoded instead of compared as text. The decoded
    // length of 420 bytes shows that the data came through whole.
    const auto photo = std::find_if(lines.begin(), lines.end(),
                                    [](const QByteArray& l) { return l.startsWith("PHOTO"); });
    ASSERT_NE(photo, lines.end());
    EXPECT_TRUE(photo->startsWith("PHOTO;ENCODING=b;TYPE=JPEG:"));
    EXPECT_EQ(QByteArray::fromBase64(photo->mid(photo->indexOf(':') + 1)).size(), 420);

    // 4.0 into 2.1: a tel: URI becomes the number, types go bare, the data URI base64.
    ASSERT_TRUE(contacts.back().source.filePath.endsWith("old.vcf"));
    // The target is picked by position because old.vcf and the 4.0 file both have an Ann Lee;
    // named() finds the 4.0 one, as its file sorts first. The earlier fetch still serves, since
    // the first save did not touch either of these two files.
    ASSERT_TRUE(store.execute(merge(contacts.back(), {named(contacts, "Ann Lee")})));
    const QByteArray written = read(oldPath);
    const VCardDocument doc = VCardDocument::parse(written, "old.vcf");
    ASSERT_EQ(doc.cards.size(), 1);
    const QList<QByteArray> old = logicalLines(written, 1);
    EXPECT_TRUE(old.contains("TEL;VOICE;HOME;PREF:+1-555-555-0100")) << written.toStdString();
    EXPECT_TRUE(old.contains("EMAIL;WORK:ann.lee@example.com"));
    EXPECT_TRUE(old.contains("CATEGORIES:friends,book club"));
    // Version 2.1 writes the image type as a bare word and spells out BASE64, where the 3.0 card
    // above has TYPE=JPEG and "b".
    EXPECT_TRUE(std::any_of(old.begin(), old.end(), [](const QByteArray& l) {
        return l.startsWith("PHOTO;ENCODING=BASE64;PNG:");
    }));
}

// With no other card in the file there is nothing to split off: the file itself moves and keeps
// its name, and even a property like X-KEEP arrives byte for byte.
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

// The two blocks show the order of a save from both sides: writes come before Trash moves, so a
// refused move has a write to take back, while a failed write means the Trash is never asked.
TEST_F(VCardFolderStoreTest, AFailedMoveLeavesItsCardAndAFailedWriteTrashesNothing)
{
    const QByteArray original = contactFixture("apple-3.0.vcf");
    {
        const QString path = put("apple-3.0.vcf", original);
        auto trash = std::make_shared<RefusingTrash>();
        // The empty first argument names no folder, so the store takes the one from the
        // environment variable.
        VCardFolderStore store({}, trash);
        const QList<Contact> contacts = store.fetchAll().contacts;
        const auto result = store.execute(merge(contacts[1], {contacts[0]}));
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().message.contains("the Trash is full"));
        // One attempt: a refused move ends the save instead of being tried again.
        EXPECT_EQ(trash->calls, 1);
        // The kept card was written first, and written back when the move failed.
        EXPECT_EQ(read(path), original);
        EXPECT_FALSE(QDir(book() + "/.orvanta-removed-cards").exists());
    }
    {
        const QString path = put("apple-3.0.vcf", original);
        auto trash = std::make_shared<RefusingTrash>();
        // This writer fails on its first call and touches nothing, so the file must still equal
        // the original without any restoring.
        VCardFolderStore store({}, trash, [](const QString&, const QByteArray&) {
            return std::expected<void, QString>(std::unexpected(QStringLiteral("disk full")));
        });
        const QList<Contact> contacts = store.fetchAll().contacts;
        const auto result = store.execute(merge(contacts[1], {contacts[0]}));
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().message.contains("disk full"));
        // Nothing may leave the book before the merged card is on disk; otherwise a full disk
        // could cost the values of the removed card.
        EXPECT_EQ(trash->calls, 0);
        EXPECT_EQ(read(path), original);
    }
}

// The request involves two files and only one of them is changed after the fetch. All files of a
// save must be checked before the first write, or the unchanged one would already hold the merged
// card when the save fails.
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
    // The Trash folder may not exist before the first move, so a missing folder counts as empty.
    EXPECT_FALSE(QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files").exists() &&
                 !QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files").isEmpty());

    // A file replaced by one of the same size is caught by its identity.
    put("apple-3.0.vcf", QByteArray(original).replace("Surveyor", "Surveyer"));
    // "Surveyor" and "Surveyer" have the same length, so the file's size alone cannot show the
    // edit. The contact still comes from the fetch before it.
    EXPECT_FALSE(store.execute({std::nullopt, {contacts[0]}}));
}

// A merge that takes every kind of step: cards leaving two shared files, two files that go
// whole, and the kept card written. A failure at any one of them leaves the book as it was,
// the Trash empty, and says what failed.
TEST_F(VCardFolderStoreTest, AMergeFailingAtAnyStepLeavesTheBookAsItWas)
{
    // Each card that should survive untouched shares a file with one that the merge changes or
    // removes. As a map by file name, this can be compared directly with what filesUnder()
    // returns.
    const QMap<QString, QByteArray> original = {
        {"book.vcf",
         card("3.0", "Ann", "Lee", "TEL:555 0100\r\n") + card("3.0", "Xavier", "Untouched")},
        {"others.vcf", card("3.0", "Anne", "Lee", "EMAIL:anne@example.com\r\n") +
                           card("3.0", "Wanda", "Untouched")},
        {"Annie Lee.vcf", card("4.0", "Annie", "Lee", "TEL;VALUE=uri:tel:555-0101\r\n")},
        {"Ana Lee.vcf", card("2.1", "Ana", "Lee", "TEL;HOME:555 0102\r\n")},
        {"pair.vcf",
         card("3.0", "Anni", "Lee", "NOTE:from the pair\r\n") + card("3.0", "Yvonne", "Untouched")},
    };
    // Writes the whole book again and uses a new store, so each run starts from the same state and
    // its steps come in the same order.
    auto mergeAll = [&](Steps& steps) {
        for (auto it = original.begin(); it != original.end(); ++it)
            put(it.key(), it.value());
        VCardFolderStore store({}, std::make_shared<SteppedTrash>(steps), steppedWriter(steps));
        const QList<Contact> contacts = store.fetchAll().contacts;
        const Contact kept = named(contacts, "Ann Lee");
        QList<Contact> others;
        for (const char* name : {"Anne Lee", "Annie Lee", "Ana Lee", "Anni Lee"})
            others.append(named(contacts, name));
        return store.execute(merge(kept, others));
    };
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash";

    // This run fails nowhere. It measures how many steps the merge takes, and the loop below then
    // fails each of them in turn.
    Steps counted;
    ASSERT_TRUE(mergeAll(counted));
    // Two lone copies, the kept card, the copies to the Trash, two rewrites, two whole files.
    ASSERT_EQ(counted.count, 9);
    const QMap<QString, QByteArray> merged = filesUnder(book());
    EXPECT_EQ(merged.keys(), QStringList({"book.vcf", "others.vcf", "pair.vcf"}));
    // Four contacts were merged away: two as copies of cards taken from shared files and two as
    // whole files.
    EXPECT_EQ(filesUnder(trash + "/files").size(), 4);

    for (int step = 1; step <= counted.count; ++step) {
        // Removing a folder recursively also deletes the folder itself, so the book has to be
        // created again before files are put into it.
        QDir(book()).removeRecursively();
        QDir(trash).removeRecursively();
        QDir().mkpath(book());
        // Writes that restore the book are counted too, but their numbers are above `failAt`, so
        // they pass and the rollback can finish.
        Steps steps{.failAt = step};
        const auto result = mergeAll(steps);
        ASSERT_FALSE(result) << "step " << step;
        EXPECT_TRUE(result.error().message.endsWith("The address book was left as it was."))
            << result.error().message.toStdString();
        // Steps 1 and 2 write the lone copies and 3 the kept card; 4 and 5 move the copies; 6 and
        // 7 rewrite the shared files; 8 and 9 move the whole files. The failing kind decides which
        // message must be reported.
        const bool write = step <= 3 || step == 6 || step == 7;
        EXPECT_TRUE(
            result.error().message.contains(write ? "the disk is full" : "the Trash is full"))
            << "step " << step;
        EXPECT_EQ(filesUnder(book()), original) << "step " << step;
        EXPECT_TRUE(filesUnder(trash + "/files").isEmpty()) << "step " << step;
        // The Trash keeps a record in "info" for each file in "files". Taking a move back has to
        // remove that record too, or the Trash would list a file it no longer has.
        EXPECT_TRUE(filesUnder(trash + "/info").isEmpty()) << "step " << step;
        EXPECT_FALSE(QDir(book() + "/.orvanta-removed-cards").exists()) << "step " << step;
    }
}

// When a step fails and writing a file back fails as well, the copies stay in the Trash: every
// card is still in the book or there.
TEST_F(VCardFolderStoreTest, WhenPuttingTheBookBackFailsTooNoCardIsLost)
{
    const QByteArray anne = card("3.0", "Anne", "Lee", "EMAIL:anne@example.com\r\n");
    const QByteArray xavier = card("3.0", "Xavier", "Untouched");
    const QByteArray annie = card("3.0", "Annie", "Lee", "TEL:555 0101\r\n");
    put("book.vcf", card("3.0", "Ann", "Lee") + anne + xavier);
    put("Annie Lee.vcf", annie);
    // The lone copy, the copy to the Trash, the kept card's file without Anne, then the whole
    // file fails.
    Steps steps{.failAt = 4, .failAfter = true};
    // Ann and Anne share book.vcf, so its merged text and Anne's removal are a single write, step
    // 3. Step 4, the move of "Annie Lee.vcf", fails, and with `failAfter` the write that should
    // restore book.vcf fails as well.
    VCardFolderStore store({}, std::make_shared<SteppedTrash>(steps), steppedWriter(steps));
    const QList<Contact> contacts = store.fetchAll().contacts;
    const auto result = store.execute(merge(
        named(contacts, "Ann Lee"), {named(contacts, "Anne Lee"), named(contacts, "Annie Lee")}));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().message.startsWith("The card of Annie Lee could not be moved to "
                                                  "the Trash: the Trash is full"))
        << result.error().message.toStdString();
    EXPECT_TRUE(result.error().message.contains("Putting the address book back failed too: "
                                                "“book.vcf” could not be written back: the disk "
                                                "is full"));
    // Book and Trash are searched together, since either place will do. Anne is gone from book.vcf
    // but her copy stays in the Trash, Annie's file never moved, and Xavier is still in book.vcf.
    // Ann is left out because the merge changed her card.
    QByteArray everything;
    for (const QByteArray& bytes :
         filesUnder(book()).values() +
             filesUnder(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files").values())
        everything += bytes;
    for (const QByteArray& kept : {anne, xavier, annie})
        EXPECT_TRUE(everything.contains(kept)) << kept.toStdString();
}

// A card that a 2.1 AGENT holds is part of that property: no contact of its own, and a delete
// or a merge in its file leaves every card the save does not touch byte for byte.
TEST_F(VCardFolderStoreTest, ACardInsideAnAgentIsNoContactAndOtherCardsKeepTheirBytes)
{
    // Betty's card holds a complete card inside AGENT, with her own mobile number after it. A
    // parser that stopped at the first END:VCARD would lose that number and cut her card short.
    const QByteArray boss = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Boss;Betty\r\nFN:Betty Boss\r\n"
                            "AGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nN:Friday;Fred\r\n"
                            "FN:Fred Friday\r\nTEL;WORK:+1-213-555-1234\r\nEND:VCARD\r\n"
                            "TEL;CELL:+1-213-555-9999\r\nEND:VCARD\r\n";
    const QByteArray fred = card("2.1", "Fred", "Friday", "TEL;HOME:555 0100\r\n");
    const QByteArray freddy = card("2.1", "Freddy", "Friday", "EMAIL:fred@example.com\r\n");
    const QByteArray other = card("2.1", "Zoe", "Other");
    // The blank line between the first two cards belongs to neither, and it has to survive when
    // Fred's card, which follows it, is removed.
    const QByteArray bytes = boss + "\r\n" + fred + freddy + other;

    // Parses the written file again and returns each card's bytes, so a test can check that the
    // file still divides into the expected cards, Betty's with the agent inside.
    auto reread = [&](const QByteArray& written) {
        const VCardDocument doc = VCardDocument::parse(written, "agent.vcf");
        QList<QByteArray> cards;
        for (const VCardCard& c : doc.cards)
            cards.append(doc.originalCardBytes(c));
        return cards;
    };
    {
        const QString path = put("agent.vcf", bytes);
        VCardFolderStore store;
        const QList<Contact> contacts = store.fetchAll().contacts;
        QStringList names;
        for (const Contact& c : contacts)
            names.append(contactFullName(c).value_or(QString()));
        // The agent is also called Fred Friday. A single contact of that name in the list is the
        // separate card, so named() finds the right one below.
        EXPECT_EQ(names, QStringList({"Betty Boss", "Fred Friday", "Freddy Friday", "Zoe Other"}));
        EXPECT_EQ(contacts[0].phoneNumbers.size(), 1); // the agent's number is not hers

        ASSERT_TRUE(store.execute({std::nullopt, {named(contacts, "Fred Friday")}}));
        EXPECT_EQ(reread(read(path)), QList<QByteArray>({boss, freddy, other}));
        // Comparing the cards says nothing about the text between them; this check covers the
        // whole file, blank line included.
        EXPECT_EQ(read(path), boss + "\r\n" + freddy + other);
        // The next block trashes the same contact again, so its file is removed from the Trash
        // first.
        QFile::remove(trashed("Fred Friday.vcf"));
    }
    {
        const QString path = put("agent.vcf", bytes);
        VCardFolderStore store;
        const QList<Contact> contacts = store.fetchAll().contacts;
        ASSERT_TRUE(store.execute(
            merge(named(contacts, "Freddy Friday"), {named(contacts, "Fred Friday")})));
        const QList<QByteArray> cards = reread(read(path));
        ASSERT_EQ(cards.size(), 3);
        // The removed card stood between Betty's and the kept one. The cards before and after the
        // change must match byte for byte, and only the middle one may differ.
        EXPECT_EQ(cards[0], boss);
        EXPECT_TRUE(cards[1].contains("TEL;HOME:555 0100"));
        EXPECT_EQ(cards[2], other);
    }
}

// A card inside a malformed one: removing it would let the malformed card read as a contact.
// The save is refused and nothing is written.
TEST_F(VCardFolderStoreTest, ARemovalThatWouldChangeHowAnotherCardReadsIsRefused)
{
    // The second BEGIN makes the outer card malformed, while the inner one reads as a contact.
    // Without the inner card's lines, BEGIN, VERSION, FN:Outer, NOTE and END would form a valid
    // card, and "Outer" would appear as a contact nobody added.
    const QByteArray bytes = "BEGIN:VCARD\nVERSION:3.0\nFN:Outer\nBEGIN:VCARD\nVERSION:3.0\n"
                             "FN:Inner\nEND:VCARD\nNOTE:outer again\nEND:VCARD\n" +
                             card("3.0", "Zoe", "Other");
    const QString path = put("nested.vcf", bytes);
    VCardFolderStore store;
    const ContactFetchResult fetched = store.fetchAll();
    // Inner and Zoe are the two contacts; the outer card is reported as the one problem.
    ASSERT_EQ(fetched.contacts.size(), 2);
    EXPECT_EQ(fetched.problems.size(), 1);
    const auto result = store.execute({std::nullopt, {named(fetched.contacts, "Inner")}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "Saving would change how other cards of “nested.vcf” read; "
                                      "nothing was written to it.");
    EXPECT_EQ(read(path), bytes);
    EXPECT_FALSE(QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files").exists() &&
                 !QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files").isEmpty());
}

TEST_F(VCardFolderStoreTest, TheChosenFolderIsRememberedAndTheVariableStillWins)
{
    // The value is saved before the variable is unset, because book() reads the variable. The
    // checks that follow do not end the test when they fail, so the variable is set again for the
    // tests after this one.
    const QString variable = book();
    const QString chosen = QDir::tempPath() + "/orvanta-chosen-contacts";
    QDir(chosen).removeRecursively(); // this test's own folder
    QDir().mkpath(chosen);
    ::unsetenv("ORVANTA_CONTACTS_DIR");
    {
        VCardFolderStore store;
        EXPECT_TRUE(store.grantsAccessByFolder());
        EXPECT_EQ(store.folder(), QString());
        EXPECT_FALSE(store.requestAccess()); // nothing chosen, nothing made up
        // A folder that does not exist is refused, and the refusal does not stand in the way of a
        // valid choice afterwards.
        EXPECT_FALSE(store.chooseFolder(chosen + "/missing"));
        EXPECT_TRUE(store.chooseFolder(chosen));
    }
    // A new store finds the folder that the earlier one was told to use, so the choice is kept
    // outside the object. It comes back as a canonical path, which can differ from the given one
    // when the temporary folder lies behind a link.
    VCardFolderStore later; // a later run
    EXPECT_EQ(later.folder(), QFileInfo(chosen).canonicalFilePath());
    EXPECT_TRUE(later.requestAccess());
    ::setenv("ORVANTA_CONTACTS_DIR", QFile::encodeName(variable).constData(), 1);
    // The same object now answers with the variable's folder: the variable is looked up at each
    // call and goes before the remembered choice.
    EXPECT_EQ(later.folder(), variable);
    EXPECT_FALSE(VCardFolderStore(variable).grantsAccessByFolder());
    QDir(chosen).removeRecursively();
}
