/*
 * Parses vCard files of versions 2.1, 3.0 and 4.0 and checks three layers: the raw lines and
 * cards, the contacts built from them, and the bytes written back. Cards that cannot be read stay
 * in the document as invalid and add an error, so serialize can still return the input unchanged.
 * The helpers therefore filter by isValid before they build contacts. The text tests cover
 * folding, quoted-printable and the rendering of a property for another version.
 */
#include "platform/contacts/vcard_contact.h"
#include "platform/contacts/vcard_document.h"
#include "platform/contacts/vcard_render.h"
#include "platform/contacts/vcard_text.h"

#include "support/contact_fixtures.h"

#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Invalid cards are left out, so an index into the result matches one into doc.cards only when
// every card is valid. The contact's id is the card's ordinal, which still counts the bad ones.
QList<Contact> contactsOf(const VCardDocument& doc)
{
    QList<Contact> contacts;
    for (const VCardCard& card : doc.cards)
        if (card.isValid())
            contacts.append(contactFromCard(card, QString::number(card.ordinal)));
    return contacts;
}

QStringList phones(const Contact& contact)
{
    QStringList list;
    for (const auto& value : contact.phoneNumbers)
        list.append(value.value);
    return list;
}

// Returns the first match, compared byte for byte including case, or null. The pointer leads into
// card.lines, so it is good only while the document lives and its lines are left alone.
const VCardLine* lineNamed(const VCardCard& card, QByteArrayView name)
{
    for (const VCardLine& line : card.lines)
        if (line.name == name)
            return &line;
    return nullptr;
}

} // namespace

TEST(VCardDocument, EveryFixtureWritesBackByteForByte)
{
    const QStringList names = contactFixtureNames();
    // Keeps the loop from passing with nothing to check if the fixtures are not found.
    ASSERT_GE(names.size(), 5);
    for (const QString& name : names) {
        const QByteArray bytes = contactFixture(name);
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        const VCardDocument doc = VCardDocument::parse(bytes, name);
        // Covers the whole file, including bytes outside any card; the inner loop then compares
        // card by card.
        EXPECT_EQ(doc.serialize(), bytes) << name.toStdString();
        for (const VCardCard& card : doc.cards)
            EXPECT_EQ(doc.cardBytes(card), doc.originalCardBytes(card)) << name.toStdString();
    }
}

TEST(VCardDocument, ReadsGroupsTypesFoldedPhotosAndStructuredValues)
{
    const VCardDocument doc =
        VCardDocument::parse(contactFixture("apple-3.0.vcf"), "apple-3.0.vcf");
    ASSERT_EQ(doc.cards.size(), 3);
    EXPECT_TRUE(doc.errors.isEmpty());
    const QList<Contact> contacts = contactsOf(doc);
    const Contact& john = contacts[0];
    EXPECT_EQ(john.givenName, "John");
    EXPECT_EQ(john.middleName, "Quincy");
    EXPECT_EQ(john.familyName, "Appleseed");
    EXPECT_EQ(john.organizationName, "Orvanta Test Works");
    EXPECT_EQ(contactFullName(john), "John Quincy Appleseed");
    EXPECT_EQ(phones(john), QStringList({"+1 (555) 010-2030", "555.010.4050", "+44 20 7946 0958"}));
    EXPECT_EQ(john.phoneNumbers[2].label, "_$!<Other>!$_"); // from the group's X-ABLabel
    EXPECT_EQ(john.phoneNumbers[0].label, "CELL");
    ASSERT_EQ(john.emailAddresses.size(), 2);
    EXPECT_EQ(john.emailAddresses[1].value, "john@home.example.org");

    const VCardCard& card = doc.cards[0];
    EXPECT_EQ(card.lineEnd, "\r\n");
    EXPECT_EQ(card.version, "3.0");
    const VCardLine* note = lineNamed(card, "NOTE");
    ASSERT_TRUE(note);
    // The escapes of the 3.0 text are resolved here: the line break is a bare newline and the
    // comma has no backslash.
    EXPECT_EQ(plainValueText(*note), "Met at the 2019 survey.\nLikes maps, coffee and long walks.");
    const VCardLine* photo = lineNamed(card, "PHOTO");
    ASSERT_TRUE(photo);
    // begin and end span the folded bytes. 420 image bytes make 560 base64 characters, so the span
    // must exceed 500.
    EXPECT_GT(photo->end - photo->begin, 500); // several physical lines
    EXPECT_FALSE(photo->logical.contains('\n'));
    EXPECT_EQ(QByteArray::fromBase64(photo->value).size(), 420);
    const VCardLine* address = lineNamed(card, "ADR");
    ASSERT_TRUE(address);
    EXPECT_EQ(address->group, "item2");
    // Components are split by position, so the two empty ones in front must be kept or the street
    // would move to index 0.
    EXPECT_EQ(
        splitComponents(decodeValueText(*address)),
        QStringList({"", "", "1 Infinite Loop", "Cupertino", "CA", "95014", "United States"}));

    // A company card: no name parts, the formatted name stands in.
    EXPECT_EQ(contactFullName(contacts[2]), "Orvanta Test Works");
}

TEST(VCardDocument, ReadsQuotedPrintableCharsetsAndUnindentedBase64Of21)
{
    const VCardDocument doc =
        VCardDocument::parse(contactFixture("legacy-2.1.vcf"), "legacy-2.1.vcf");
    ASSERT_EQ(doc.cards.size(), 2);
    EXPECT_TRUE(doc.errors.isEmpty()) << doc.errors.join("\n").toStdString();
    const QList<Contact> contacts = contactsOf(doc);
    EXPECT_EQ(contacts[0].givenName, QString::fromUtf8("José"));
    EXPECT_EQ(contacts[0].familyName, QString::fromUtf8("García"));
    EXPECT_EQ(contacts[0].formattedName, QString::fromUtf8("José García"));
    EXPECT_EQ(phones(contacts[0]), QStringList({"+34600111222", "+34 91 555 0101"}));
    EXPECT_EQ(contacts[0].phoneNumbers[0].label, "CELL"); // a bare 2.1 type
    EXPECT_EQ(contacts[1].organizationName, QString::fromUtf8("Compañía Ibérica")); // Latin-1

    const VCardCard& card = doc.cards[0];
    // The line break comes from encoded bytes and stays CR LF, where the 3.0 note above gives a
    // bare newline.
    EXPECT_EQ(plainValueText(*lineNamed(card, "NOTE")),
              QString::fromUtf8("Primera línea\r\nSegunda línea con un texto bastante largo que "
                                "sigue"));
    // Index 6 is the country, the last of the seven address components.
    EXPECT_EQ(splitComponents(decodeValueText(*lineNamed(card, "ADR")))[6],
              QString::fromUtf8("España")); // across a soft line break
    const VCardLine* photo = lineNamed(card, "PHOTO");
    ASSERT_TRUE(photo);
    // fromBase64 skips characters outside its alphabet by default, so a swallowed END line would
    // raise no error; its letters would show up as extra bytes in this size.
    EXPECT_EQ(QByteArray::fromBase64(photo->value).size(), 420);
    // The photo ran up to the blank line, which belongs to it; END follows.
    EXPECT_EQ(card.lines.back().name, "END");
    // The second-last entry is the photo itself, so the blank line got no entry of its own.
    EXPECT_EQ(card.lines[card.lines.size() - 2].name, "PHOTO");

    // A soft break at the end of a value never runs into the next card.
    const VCardDocument stray = VCardDocument::parse(
        "BEGIN:VCARD\nVERSION:2.1\nNOTE;ENCODING=QUOTED-PRINTABLE:a=\nBEGIN:VCARD\nFN:B\n"
        "END:VCARD\n",
        "stray.vcf");
    ASSERT_EQ(stray.cards.size(), 2);
    // The soft break stops at BEGIN:VCARD, which leaves the first card without an end.
    EXPECT_FALSE(stray.cards[0].isValid());
    // This card has no VERSION line and is valid all the same.
    EXPECT_TRUE(stray.cards[1].isValid());
}

TEST(VCardDocument, Reads40QuotedParametersCaretEscapesAndTelUris)
{
    const VCardDocument doc = VCardDocument::parse(contactFixture("modern-4.0.vcf"), "m.vcf");
    ASSERT_EQ(doc.cards.size(), 2);
    const QList<Contact> contacts = contactsOf(doc);
    // The number comes out without the URI scheme.
    EXPECT_EQ(phones(contacts[0]), QStringList({"+1-555-555-0100"}));
    // The types are "voice" and "home", in that order; the label passes over the first one.
    EXPECT_EQ(contacts[0].phoneNumbers[0].label, "home");
    const VCardCard& card = doc.cards[0];
    EXPECT_EQ(card.lineEnd, "\n");
    const VCardLine* tel = lineNamed(card, "TEL");
    EXPECT_EQ(tel->types(), QStringList({"voice", "home"}));
    EXPECT_EQ(tel->parameter("PREF"), "1");
    const VCardLine* address = lineNamed(card, "ADR");
    ASSERT_EQ(address->parameters.size(), 2);
    // One value, not two: the comma is inside quotes and does not split the list, and the caret
    // escape has become a newline.
    EXPECT_EQ(address->parameters[1].values, QStringList({"12 Elm Street\nSpringfield, IL"}));
    EXPECT_TRUE(lineNamed(card, "PHOTO")->value.startsWith("data:image/png;base64,"));
}

TEST(VCardDocument, UnfoldsBytesBeforeDecodingAndKeepsEveryScript)
{
    const VCardDocument doc = VCardDocument::parse(contactFixture("unicode.vcf"), "u.vcf");
    const QList<Contact> contacts = contactsOf(doc);
    ASSERT_EQ(contacts.size(), 4);
    // The fold separates the two UTF-8 bytes of é. Decoding each physical line on its own would
    // lose the character, so the lines are joined as bytes first.
    EXPECT_EQ(contacts[0].formattedName, QString::fromUtf8("Zoé Lefèvre")); // folded inside é
    // The e and its combining accent stay two code points, as nothing is normalised to the
    // composed form.
    EXPECT_EQ(contacts[1].givenName, QString::fromUtf8("Zoe\u0301"));       // decomposed stays
    EXPECT_EQ(contactFullName(contacts[2]), QString::fromUtf8("İpek Yılmaz"));
    EXPECT_EQ(contactFullName(contacts[3]), QString::fromUtf8("太郎 山田"));
}

TEST(VCardDocument, SkipsMalformedCardsNamingFileCardAndLineAndReadsTheRest)
{
    const QByteArray bytes = contactFixture("many-with-malformed.vcf");
    const VCardDocument doc = VCardDocument::parse(bytes, "many-with-malformed.vcf");
    QList<int> valid;
    for (const VCardCard& card : doc.cards)
        if (card.isValid())
            valid.append(card.ordinal);
    // Ordinals count the malformed cards too, so they match the card numbers in the errors below.
    EXPECT_EQ(valid, QList<int>({1, 4, 5}));
    // One error for each bad card, in file order, each with the card's ordinal and a line number
    // counted from the start of the file.
    EXPECT_EQ(doc.errors,
              QStringList({"many-with-malformed.vcf, card 2, line 13: a line without “:”",
                           "many-with-malformed.vcf, card 3, line 19: a card begins inside "
                           "another",
                           "many-with-malformed.vcf, card 6, line 32: the card has no "
                           "END:VCARD"}));
    EXPECT_EQ(doc.serialize(), bytes);
}

TEST(VCardDocument, CapsSkipOnlyTheCardOverThem)
{
    // This card has 54 lines and 681 bytes, over both caps below, while the small one has 4 lines
    // and 43 bytes.
    QByteArray big = "BEGIN:VCARD\nVERSION:3.0\nFN:Big\n";
    for (int i = 0; i < 50; ++i)
        big += "NOTE:line " + QByteArray::number(i) + "\n";
    big += "END:VCARD\n";
    const QByteArray small = "BEGIN:VCARD\nVERSION:3.0\nFN:Small\nEND:VCARD\n";
    struct Case {
        const char* what;
        VCardLimits limits;
        const char* reason;
    } cases[] = {
        {"lines", {.maxLinesPerCard = 20}, "the card has more than 20 lines"},
        {"bytes", {.maxCardBytes = 300}, "the card is larger than 300 bytes"},
    };
    for (const Case& c : cases) {
        // With the small card between two big ones, the reader must find the next BEGIN after a
        // card it gave up on.
        const VCardDocument doc = VCardDocument::parse(big + small + big, "caps.vcf", c.limits);
        ASSERT_EQ(doc.cards.size(), 3) << c.what;
        EXPECT_TRUE(doc.cards[1].isValid()) << c.what;
        EXPECT_FALSE(doc.cards[0].isValid()) << c.what;
        EXPECT_FALSE(doc.cards[2].isValid()) << c.what;
        // Only the end is compared, as the reason follows the file, card and line.
        EXPECT_TRUE(doc.errors.front().endsWith(QString::fromUtf8(c.reason))) << c.what;
    }
    VCardLimits fewCards;
    fewCards.maxCards = 2;
    const VCardDocument doc = VCardDocument::parse(small + small + small, "few.vcf", fewCards);
    // The third card is over the cap: it is not listed and gives one error, yet its bytes are
    // still written back.
    EXPECT_EQ(doc.cards.size(), 2);
    EXPECT_EQ(doc.errors.size(), 1);
    EXPECT_EQ(doc.serialize(), small + small + small);
}

TEST(VCardText, FoldsAt75OctetsBetweenCharactersAndUnfoldsToTheSame)
{
    // The repeated characters take 2, 3, 3, 4 and 1 bytes, 13 in all, so the 75-octet limit falls
    // at changing places within them, including the middle of a character.
    const QByteArray logical =
        QString::fromUtf8("NOTE:").toUtf8() + QString::fromUtf8("é漢字😀 ").repeated(40).toUtf8();
    const QByteArray folded = foldLine(logical, "\r\n");
    for (const QByteArray& physical : folded.split('\n')) {
        if (physical.isEmpty())
            continue;
        // Splitting at the newline leaves the CR on each piece, so it is taken off the length.
        EXPECT_LE(physical.size() - 1, 75); // without the CR
        const QByteArray content = physical.chopped(1);
        // No physical line starts inside a character (after the fold's space).
        const QByteArray start = content.startsWith(' ') ? content.mid(1) : content;
        // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 for
        // them. The first byte of é, 0xC3, gives 0xC0.
        EXPECT_NE(static_cast<unsigned char>(start[0]) & 0xC0, 0x80);
    }
    // The folded text already ends with a line end, so END can follow directly.
    const QByteArray wrapped = "BEGIN:VCARD\r\n" + folded + "END:VCARD\r\n";
    const VCardDocument doc = VCardDocument::parse(wrapped, "f.vcf");
    ASSERT_EQ(doc.cards.size(), 1);
    // Entry 0 is the BEGIN line. The text ends with a space, which must survive the round trip
    // too.
    EXPECT_EQ(doc.cards[0].lines[1].logical, logical);

    // Holds what plain text could not carry: bytes above 127, the escape character "=" itself, a
    // line break and a control byte.
    const QByteArray raw = "caf\xc3\xa9 = 100%\r\n\x01";
    EXPECT_EQ(decodeQuotedPrintable(encodeQuotedPrintable(raw)), raw);
}

TEST(VCardDocument, ACardInsideA21AgentIsPartOfThatProperty)
{
    const QByteArray bytes =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Boss;Betty\r\nAGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\n"
        "N:Friday;Fred\r\nAGENT:BEGIN:VCARD\r\nN:Deputy;Dan\r\nEND:VCARD\r\n"
        "TEL;WORK:+1-213-555-1234\r\nEND:VCARD\r\nTEL;CELL:555 9999\r\nEND:VCARD\r\n"
        // An agent card that never ends is no part of the property: the old reading holds.
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lone;Lou\r\nAGENT:\r\nBEGIN:VCARD\r\nN:Lost;Len\r\n";
    const VCardDocument doc = VCardDocument::parse(bytes, "agent.vcf");
    EXPECT_EQ(doc.serialize(), bytes);
    ASSERT_EQ(doc.cards.size(), 3);
    ASSERT_TRUE(doc.cards[0].isValid());
    const Contact betty = contactFromCard(doc.cards[0], "1");
    EXPECT_EQ(betty.givenName, "Betty");
    // The work number belongs to the agent's card and must not become one of Betty's.
    EXPECT_EQ(phones(betty), QStringList({"555 9999"}));
    const VCardLine* agent = lineNamed(doc.cards[0], "AGENT");
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->lineNumber, 4);
    EXPECT_EQ(lineNamed(doc.cards[0], "TEL")->lineNumber, 13);
    // Nothing follows the colon on the AGENT line, so the value starts with a newline. Line ends
    // inside it are single newlines although the file uses CR LF.
    EXPECT_TRUE(agent->value.startsWith("\nBEGIN:VCARD\nVERSION:2.1\nN:Friday;Fred\n"));
    EXPECT_TRUE(agent->value.endsWith("\nTEL;WORK:+1-213-555-1234\nEND:VCARD"));

    EXPECT_FALSE(doc.cards[1].isValid());
    EXPECT_EQ(doc.cards[2].lineNumber, 19);
    EXPECT_FALSE(doc.cards[2].isValid()); // no END:VCARD

    // Merged into a 3.0 card, the agent becomes escaped text.
    const VCardPropertyParts parts = decomposeLine(*agent, VCardVersion::v21);
    // The newline that starts the value is dropped, the others become \n and semicolons get a
    // backslash. The expected prefix is 60 octets long, so no fold can fall inside it.
    EXPECT_TRUE(
        renderParts(parts, VCardVersion::v30, "\r\n")
            .startsWith("AGENT:BEGIN:VCARD\\nVERSION:2.1\\nN:Friday\\;Fred\\nAGENT:BEGIN:"));
}
