/*
 * Puts one byte string through the vCard parser, the writer, the conversion to contacts, the move
 * between versions and the merge, and names the first property that breaks. checkVCardInput does
 * this work. vcardFuzzTarget wraps it for the fuzz engine with seeds, a dictionary and a summary,
 * while fuzzVCards takes that target, swaps in a check that counts into its own locals and copies
 * the run into an outcome. What gets compared is bytes written back; the other calls are made just
 * to see them run on odd input.
 */
#include "support/vcard_fuzz.h"

#include "platform/contacts/vcard_contact.h"
#include "platform/contacts/vcard_document.h"
#include "platform/contacts/vcard_merge.h"
#include "platform/contacts/vcard_render.h"
#include "platform/contacts/vcard_text.h"
#include "support/contact_fixtures.h"

#include <memory>
#include <utility>

namespace orvanta::test {

namespace {

// 16384, handed to the engine as the target's maxInput. It is a sixty-fourth of the maxCardBytes
// used in the check.
constexpr qsizetype kMaxInput = 1 << 14;

// Besides grammar marks, these hold line folds, a soft line break of quoted-printable, UTF-8
// sequences cut short (one byte of two, two of three, three of four), a byte that UTF-8 does not
// use, and a quote left open. They are read as C strings, so text after a NUL inside an entry
// would be lost.
const char* const kDelimiters[] = {"\r\n",
                                   "\n",
                                   "\r\n ",
                                   "\n\t",
                                   ":",
                                   ";",
                                   "=",
                                   ",",
                                   "\"",
                                   "\\",
                                   "^",
                                   ".",
                                   "\r\nBEGIN:VCARD\r\n",
                                   "\r\nEND:VCARD\r\n",
                                   "BEGIN:VCARD\n",
                                   "END:VCARD\n",
                                   "=\r\n",
                                   "=0D=0A",
                                   ";ENCODING=QUOTED-PRINTABLE",
                                   ";ENCODING=BASE64",
                                   ";ENCODING=b",
                                   ";CHARSET=ISO-8859-1",
                                   ";CHARSET=SHIFT_JIS",
                                   ";CHARSET=NO-SUCH-CHARSET",
                                   "item1.",
                                   "item9.X-ABLabel:",
                                   "\r\nVERSION:2.1\r\n",
                                   "\nVERSION:4.0\n",
                                   "TEL;VALUE=uri:tel:",
                                   "data:image/png;base64,",
                                   "\xc3",
                                   "\xe2\x80",
                                   "\xf0\x9f\x98",
                                   "\xff",
                                   "\x00",
                                   "TYPE=\"a,b",
                                   "\r\n\r\n"};

} // namespace

// The counters are added to and not reset, so a caller can sum them over many inputs; cards seen
// before a failure stay counted.
QString checkVCardInput(const QByteArray& input, std::int64_t* cards, std::int64_t* malformed)
{
    VCardLimits limits;
    // The same limits serve all three parses, so moved and merged text is held to the bound of the
    // input.
    limits.maxCardBytes = 1 << 20;
    // Compared before anything in the document changes, and over the whole input, so malformed
    // cards must come back byte for byte too, although the loop below skips them.
    VCardDocument doc = VCardDocument::parse(input, QStringLiteral("fuzz.vcf"), limits);
    if (doc.serialize() != input)
        return QStringLiteral("writing back changed the bytes");

    // Parallel lists: contacts[i] was made from doc.cards[valid[i]], so both must be appended to
    // together.
    QList<int> valid;
    QList<Contact> contacts;
    for (const VCardCard& card : doc.cards) {
        if (!card.isValid()) {
            if (malformed)
                ++*malformed;
            continue;
        }
        if (cards)
            ++*cards;
        // Ordinals count from 1 and include malformed cards: if the second of three is malformed,
        // valid becomes {0, 2}.
        valid.append(card.ordinal - 1);
        contacts.append(contactFromCard(card, QString::number(card.ordinal)));
        (void)cardUid(card);
        // Every line moved into a card of each version, which must read again.
        for (const VCardVersion to : {VCardVersion::v21, VCardVersion::v30, VCardVersion::v40}) {
            // The frame is written by hand, so the card's own BEGIN and END lines are left out
            // below; a copied END would close the card early.
            QByteArray moved = "BEGIN:VCARD\r\n";
            for (const VCardLine& line : card.lines) {
                if (line.isBlank() || line.name == "BEGIN" || line.name == "END")
                    continue;
                // The split does not depend on the target version, so one pass of the three is
                // enough; its result is dropped.
                if (to == VCardVersion::v30)
                    (void)splitComponents(plainValueText(line));
                moved += transplantLine(line, doc.bytes, vcardVersionOf(card.version), to, "item7",
                                        "\r\n");
            }
            moved += "END:VCARD\r\n";
            const VCardDocument again = VCardDocument::parse(moved, "moved", limits);
            if (again.serialize() != moved)
                return QStringLiteral("writing back moved lines changed their bytes");
        }
    }

    // Merge every card into the first, filling its names, as a merge of the whole file would.
    if (valid.size() >= 2) {
        // A reference into the document, so the update below changes what doc.serialize() writes.
        VCardCard& kept = doc.cards[valid[0]];
        Contact after = contacts[0];
        QList<VCardMergeSource> sources;
        for (qsizetype i = 1; i < valid.size(); ++i) {
            // Sources point into contacts, doc.cards and doc.bytes, so none of these may grow or
            // be replaced until applyContactUpdate has returned.
            sources.append({&contacts[i], &doc.cards[valid[i]], &doc.bytes});
            after.phoneNumbers += contacts[i].phoneNumbers;
            after.emailAddresses += contacts[i].emailAddresses;
            // The first card with a name wins: given names "", "A", "B" end as "A". Numbers and
            // addresses are simply joined, duplicates included.
            if (after.givenName.isEmpty())
                after.givenName = contacts[i].givenName;
            if (after.organizationName.isEmpty())
                after.organizationName = contacts[i].organizationName;
        }
        applyContactUpdate(kept, contacts[0], after, sources);
        // Set after the update, which was given pointers to these cards.
        for (qsizetype i = 1; i < valid.size(); ++i)
            doc.cards[valid[i]].removed = true;
        const QByteArray merged = doc.serialize();
        const VCardDocument again = VCardDocument::parse(merged, "merged", limits);
        if (again.serialize() != merged)
            return QStringLiteral("writing back a merged file changed its bytes");
    }
    return {};
}

FuzzTarget vcardFuzzTarget(std::uint32_t seed)
{
    FuzzTarget target;
    target.name = QStringLiteral("vcard");
    for (const QString& name : contactFixtureNames())
        target.seeds.append(contactFixture(name));
    // Added only when fixtures were found, so an empty seed list still tells fuzzVCards that they
    // are missing.
    if (!target.seeds.isEmpty())
        target.seeds.append(generateContactBook(12, seed).vcards);
    for (const char* delimiter : kDelimiters)
        // "\x00" reads as an empty C string: it stands for one NUL byte.
        target.dictionary.append(*delimiter ? QByteArray(delimiter) : QByteArray(1, '\0'));
    target.maxInput = kMaxInput;
    // Both lambdas leave with the returned target, so they share ownership of the pair. It starts
    // at zero; first counts cards read, second malformed ones.
    auto counts = std::make_shared<std::pair<std::int64_t, std::int64_t>>();
    target.check = [counts](const QByteArray& input) {
        return checkVCardInput(input, &counts->first, &counts->second);
    };
    target.summary = [counts] {
        return QStringLiteral("%1 cards read, %2 malformed skipped")
            .arg(counts->first)
            .arg(counts->second);
    };
    return target;
}

VCardFuzzOutcome fuzzVCards(std::int64_t count, std::uint32_t seed,
                            const std::function<void(std::int64_t)>& progress)
{
    VCardFuzzOutcome outcome;
    std::int64_t cards = 0;
    std::int64_t malformed = 0;
    FuzzTarget target = vcardFuzzTarget(seed);
    if (target.seeds.isEmpty()) {
        outcome.failure =
            QStringLiteral("the fixtures were not found in ") + contactFixtureFolder();
        return outcome;
    }
    // Replaces the check that counts into the target's shared pair, so the totals can be read here
    // after the run. The captured references are good only until this function returns.
    target.check = [&](const QByteArray& input) {
        return checkVCardInput(input, &cards, &malformed);
    };
    const FuzzOutcome run = runFuzzTarget(target, count, seed, [&](std::int64_t done) {
        // The default is an empty function, and calling one throws.
        if (progress)
            progress(done);
        return true;
    });
    outcome.inputs = run.inputs;
    outcome.cards = cards;
    outcome.malformedCards = malformed;
    outcome.slowestMicros = run.slowestMicros;
    outcome.slowestInput = run.slowestInput;
    outcome.failingInput = run.failingInput;
    outcome.failure = run.failure;
    return outcome;
}

} // namespace orvanta::test
