/*
 * Supplies contacts to tests from three sources: vCard files kept beside the tests, a store held
 * in memory, and a generator of large address books. The store answers fetches with copies and
 * applies saves to its list under a mutex, so a test can change the contacts while code on another
 * thread reads them. It keeps one snapshot from before the last successful save, which is what
 * undo restores. The generator draws from a seeded random source and plants near duplicates and
 * shared phone numbers among unrelated people.
 */
#include "support/contact_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <random>

namespace orvanta::test {

QString contactFixtureFolder()
{
    // The fixtures are committed beside the tests; this file's own path finds them. The
    // compiler may have been given it relative to the build folder, which holds the test and
    // benchmark programs one folder down.
    QString source = QStringLiteral(__FILE__);
    if (QFileInfo(source).isRelative())
        source = QCoreApplication::applicationDirPath() + QStringLiteral("/../") + source;
    // From tests/support this leads to tests/contacts/fixtures; cleanPath folds the ".." parts
    // away.
    return QDir::cleanPath(QFileInfo(source).absolutePath() +
                           QStringLiteral("/../contacts/fixtures"));
}

QStringList contactFixtureNames()
{
    // Sorted by name, so tests go through the fixtures in a steady order.
    return QDir(contactFixtureFolder())
        .entryList({QStringLiteral("*.vcf")}, QDir::Files, QDir::Name);
}

QByteArray contactFixture(const QString& name)
{
    QFile file(contactFixtureFolder() + u'/' + name);
    // A file that cannot be opened gives the same empty result as an empty file, so callers should
    // check for it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Phones and emails share one run of numbers, which keeps them distinct within a contact: with two
// phones, numbered 0 and 1, the first email gets 2.
Contact makeContact(const QString& identifier, const QString& givenName, const QString& familyName,
                    const QStringList& phones, const QStringList& emails)
{
    Contact contact;
    contact.identifier = identifier;
    contact.givenName = givenName;
    contact.familyName = familyName;
    for (int i = 0; i < phones.size(); ++i)
        contact.phoneNumbers.append({QStringLiteral("mobile"), phones[i], {identifier, i}});
    for (int i = 0; i < emails.size(); ++i)
        contact.emailAddresses.append(
            {QStringLiteral("home"), emails[i], {identifier, int(phones.size()) + i}});
    return contact;
}

bool FakeContactStore::chooseFolder(const QString& folder)
{
    chosenFolder = folder;
    accessGranted = true;
    return true;
}

bool FakeContactStore::requestAccess()
{
    return accessGranted;
}

ContactFetchResult FakeContactStore::fetchAll()
{
    std::function<void(int)> hook;
    ContactFetchResult result;
    int number = 0;
    {
        std::lock_guard lock(m_mutex);
        number = ++m_fetches;
        hook = m_fetchHook;
        // The result is copied before the hook runs, so contacts the hook changes show up in the
        // next fetch, not in this one.
        result = {contacts, problems};
    }
    // Called with the mutex released, so the hook may itself call setContacts or fetchCount
    // without a deadlock.
    if (hook)
        hook(number);
    return result;
}

// The request is recorded and the old snapshot dropped before saveError is looked at, so a failed
// save still appears in requests() and leaves nothing to undo.
std::expected<void, ContactStoreError> FakeContactStore::execute(const ContactSaveRequest& request)
{
    std::lock_guard lock(m_mutex);
    m_requests.append(request);
    m_beforeLastSave.reset();
    if (saveError)
        return std::unexpected(ContactStoreError{*saveError});
    m_beforeLastSave = contacts;
    // An update whose identifier is not in the list changes nothing and still counts as a success.
    if (request.update) {
        for (Contact& contact : contacts)
            if (contact.identifier == request.update->contact.identifier)
                contact = request.update->contact;
    }
    // Deletions come after the update, so a contact named in both ends up gone.
    for (const Contact& gone : request.deletions)
        contacts.removeIf([&](const Contact& c) { return c.identifier == gone.identifier; });
    return {};
}

bool FakeContactStore::canUndoLastSave() const
{
    std::lock_guard lock(m_mutex);
    return m_beforeLastSave.has_value();
}

std::expected<void, ContactStoreError> FakeContactStore::undoLastSave()
{
    std::lock_guard lock(m_mutex);
    if (!m_beforeLastSave)
        return std::unexpected(ContactStoreError{QStringLiteral("There is nothing to undo.")});
    // Checked before the snapshot is taken out, so an undo that fails can be tried again.
    if (saveError)
        return std::unexpected(ContactStoreError{*saveError});
    // Taking the snapshot out as it is restored allows one undo for each save.
    contacts = *std::exchange(m_beforeLastSave, std::nullopt);
    return {};
}

// Leaves the snapshot alone: an undo after this brings back the list from before the last save,
// not the replacement.
void FakeContactStore::setContacts(QList<Contact> replacement)
{
    std::lock_guard lock(m_mutex);
    contacts = std::move(replacement);
}

QList<ContactSaveRequest> FakeContactStore::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int FakeContactStore::fetchCount() const
{
    std::lock_guard lock(m_mutex);
    return m_fetches;
}

void FakeContactStore::setFetchHook(std::function<void(int)> hook)
{
    std::lock_guard lock(m_mutex);
    m_fetchHook = std::move(hook);
}

namespace {

const char* const kGivenNames[] = {
    "James",   "Mary",      "Robert",  "Patricia", "John",    "Jennifer", "Michael", "Linda",
    "David",   "Elizabeth", "William", "Barbara",  "Richard", "Susan",    "Joseph",  "Jessica",
    "Thomas",  "Sarah",     "Charles", "Karen",    "Daniel",  "Lisa",     "Matthew", "Nancy",
    "Anthony", "Betty",     "Mark",    "Sandra",   "Donald",  "Margaret", "Steven",  "Ashley",
    "Andrew",  "Kimberly",  "Paul",    "Emily",    "Joshua",  "Donna",    "Kenneth", "Michelle",
    "Kevin",   "Carol",     "Brian",   "Amanda",   "George",  "Melissa",  "Timothy", "Deborah",
    "Zoé",     "José",      "İpek",    "Åsa",      "Søren",   "Łukasz",   "Chloé",   "Renée",
    "Hiroshi", "Yuki",      "Wei",     "Mei",      "Aarav",   "Priya",    "Omar",    "Layla"};

// Family names of three of these syllables: enough of them that names of unrelated people
// are rarely within two letters of each other, as in a real address book.
const char* const kSyllables[] = {
    "ber",  "son",  "man",   "ley",  "ton",  "ford", "win",   "gar",   "mor",   "ris",
    "dal",  "ven",  "ham",   "lin",  "kov",  "ski",  "ola",   "ria",   "nez",   "vez",
    "sen",  "berg", "stad",  "holm", "wick", "ash",  "field", "brook", "crest", "dale",
    "quin", "zar",  "thorn", "pel",  "kru",  "mab",  "fitz",  "yor",   "dun",   "gle",
    "hov",  "jast", "lum",   "nix",  "op",   "prim", "rud",   "sto",   "tur",   "uxe",
    "vail", "wex",  "yan",   "zim",  "cob",  "eld",  "fro",   "gwyn",  "harl",  "ibs"};

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

// The same count and seed give the same book: the generator's sequence is fixed by the C++
// standard, and the plain remainder avoids distributions, whose results differ between libraries.
// Each pick moves the sequence on, so adding or reordering one changes everything drawn after it.
GeneratedBook generateContactBook(int count, unsigned seed)
{
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int givenCount = int(std::size(kGivenNames));
    const int syllableCount = int(std::size(kSyllables));

    struct Person {
        QString given, family, phone;
    };
    QList<Person> people;
    people.reserve(count);
    QByteArray photo;
    for (int i = 0; i < 4500; ++i)
        photo += char((i * 131 + 17) % 256);
    // 4500 bytes become 6000 characters of base64, encoded once and shared by the cards that carry
    // a photo.
    const QByteArray photoBase64 = photo.toBase64();

    GeneratedBook book;
    for (int i = 0; i < count; ++i) {
        Person person;
        // Rolls 0 to 4 make a near duplicate, 5 to 7 a new person with someone else's phone, and
        // the rest a new person. The first card has nobody to copy, so it is new whatever the
        // roll.
        const int roll = pick(100);
        if (roll < 5 && !people.isEmpty()) {
            // A near duplicate: one letter changed, added or dropped in the family name.
            person = people[pick(int(people.size()))];
            QString family = person.family;
            // Starts at 1 to spare the capital: a name of 9 letters gets a position from 1 to 8.
            // The qMin calls below keep the index valid when a name copied repeatedly has shrunk
            // to one letter.
            const int at = 1 + pick(int(qMax<qsizetype>(1, family.size() - 1)));
            switch (pick(3)) {
            case 0:
                // The letter drawn may be the one already there, which leaves an exact duplicate
                // of the name.
                family[qMin<qsizetype>(at, family.size() - 1)] = QChar(u'a' + pick(26));
                break;
            case 1:
                family.insert(at, QChar(u'a' + pick(26)));
                break;
            default:
                family.remove(qMin<qsizetype>(at, family.size() - 1), 1);
            }
            person.family = family;
            // About half of the near duplicates lose their phone, so that the name has to give
            // them away.
            if (pick(2))
                person.phone.clear();
        } else {
            person.given = QString::fromUtf8(kGivenNames[pick(givenCount)]);
            QString family;
            for (int s = 0; s < 3; ++s)
                family += QLatin1String(kSyllables[pick(syllableCount)]);
            person.family = capitalised(family);
            person.phone = QStringLiteral("+1 (%1) %2-%3")
                               .arg(200 + pick(800))
                               .arg(100 + pick(900))
                               .arg(pick(10000), 4, 10, QChar(u'0'));
        }
        // The person copied from may have no phone, and then this card gets no TEL line either.
        if (roll >= 5 && roll < 8 && !people.isEmpty())
            person.phone = people[pick(int(people.size()))].phone;
        people.append(person);

        QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        card += "N:" + person.family.toUtf8() + ';' + person.given.toUtf8() + ";;;\r\n";
        card += "FN:" + person.given.toUtf8() + ' ' + person.family.toUtf8() + "\r\n";
        if (!person.phone.isEmpty())
            card += "TEL;type=CELL;type=VOICE:" + person.phone.toUtf8() + "\r\n";
        // The index makes each address unique, so near duplicates never share an email.
        card += "EMAIL;type=INTERNET:" + person.given.toLower().toUtf8() + '.' +
                person.family.toLower().toUtf8() + QByteArray::number(i) + "@example.com\r\n";
        card += "item1.ADR;type=HOME:;;" + QByteArray::number(1 + pick(999)) +
                " Main Street;Springfield;IL;62701;USA\r\nitem1.X-ABADR:us\r\n";
        // About one card in ten carries the photo.
        if (pick(10) == 0) {
            const QByteArray line = "PHOTO;ENCODING=b;TYPE=JPEG:" + photoBase64;
            // Folded at 75 bytes, as vCard advises: later lines hold a space and up to 74 bytes.
            // The 6027 bytes here take the first line and 81 more, the last with 32 bytes.
            card += line.first(75) + "\r\n";
            for (qsizetype at = 75; at < line.size(); at += 74)
                card += ' ' + line.mid(at, 74) + "\r\n";
        }
        // Unique within a book, and different between books made from different seeds.
        card += "UID:" + QByteArray::number(seed) + '-' + QByteArray::number(i) + "\r\n";
        card += "END:VCARD\r\n";
        // The same card goes into the joined text and the list, so cards[i] is the i-th card of
        // the text.
        book.vcards += card;
        book.cards.append(card);
    }
    return book;
}

} // namespace orvanta::test
