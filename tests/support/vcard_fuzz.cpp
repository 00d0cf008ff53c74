#include "support/vcard_fuzz.h"

#include "platform/contacts/vcard_contact.h"
#include "platform/contacts/vcard_document.h"
#include "platform/contacts/vcard_merge.h"
#include "platform/contacts/vcard_render.h"
#include "platform/contacts/vcard_text.h"
#include "support/contact_fixtures.h"

#include <chrono>
#include <random>

namespace orvanta::test {

namespace {

constexpr qsizetype kMaxInput = 1 << 14;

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

QByteArray mutate(const QList<QByteArray>& seeds, std::mt19937& random)
{
    auto pick = [&](std::size_t n) { return n ? random() % n : 0; };
    QByteArray data = seeds[pick(std::size_t(seeds.size()))];
    const int steps = 1 + int(pick(6));
    for (int step = 0; step < steps; ++step) {
        const auto at = qsizetype(pick(std::size_t(data.size()) + 1));
        switch (pick(7)) {
        case 0: // flip a bit
            if (!data.isEmpty()) {
                const auto i = qsizetype(pick(std::size_t(data.size())));
                data[i] = char(data[i] ^ (1 << pick(8)));
            }
            break;
        case 1: { // splice in a piece of another seed
            const QByteArray& other = seeds[pick(std::size_t(seeds.size()))];
            const auto from = qsizetype(pick(std::size_t(other.size())));
            data.insert(at, other.mid(from, qsizetype(pick(400))));
            break;
        }
        case 2: // cut
            data.remove(at, qsizetype(pick(200)));
            break;
        case 3: // repeat a piece
            data.insert(at, data.mid(at, qsizetype(pick(300))).repeated(1 + int(pick(4))));
            break;
        case 4: // a random byte
            data.insert(at, char(pick(256)));
            break;
        default: // a delimiter
            data.insert(at, kDelimiters[pick(std::size(kDelimiters))]);
            break;
        }
        if (data.size() > kMaxInput)
            data.truncate(kMaxInput);
    }
    return data;
}

} // namespace

QString checkVCardInput(const QByteArray& input, std::int64_t* cards, std::int64_t* malformed)
{
    VCardLimits limits;
    limits.maxCardBytes = 1 << 20;
    VCardDocument doc = VCardDocument::parse(input, QStringLiteral("fuzz.vcf"), limits);
    if (doc.serialize() != input)
        return QStringLiteral("writing back changed the bytes");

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
        valid.append(card.ordinal - 1);
        contacts.append(contactFromCard(card, QString::number(card.ordinal)));
        (void)cardUid(card);
        // Every line moved into a card of each version, which must read again.
        for (const VCardVersion to : {VCardVersion::v21, VCardVersion::v30, VCardVersion::v40}) {
            QByteArray moved = "BEGIN:VCARD\r\n";
            for (const VCardLine& line : card.lines) {
                if (line.isBlank() || line.name == "BEGIN" || line.name == "END")
                    continue;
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
        VCardCard& kept = doc.cards[valid[0]];
        Contact after = contacts[0];
        QList<VCardMergeSource> sources;
        for (qsizetype i = 1; i < valid.size(); ++i) {
            sources.append({&contacts[i], &doc.cards[valid[i]], &doc.bytes});
            after.phoneNumbers += contacts[i].phoneNumbers;
            after.emailAddresses += contacts[i].emailAddresses;
            if (after.givenName.isEmpty())
                after.givenName = contacts[i].givenName;
            if (after.organizationName.isEmpty())
                after.organizationName = contacts[i].organizationName;
        }
        applyContactUpdate(kept, contacts[0], after, sources);
        for (qsizetype i = 1; i < valid.size(); ++i)
            doc.cards[valid[i]].removed = true;
        const QByteArray merged = doc.serialize();
        const VCardDocument again = VCardDocument::parse(merged, "merged", limits);
        if (again.serialize() != merged)
            return QStringLiteral("writing back a merged file changed its bytes");
    }
    return {};
}

VCardFuzzOutcome fuzzVCards(std::int64_t count, std::uint32_t seed,
                            const std::function<void(std::int64_t)>& progress)
{
    QList<QByteArray> seeds;
    for (const QString& name : contactFixtureNames())
        seeds.append(contactFixture(name));
    VCardFuzzOutcome outcome;
    if (seeds.isEmpty()) {
        outcome.failure =
            QStringLiteral("the fixtures were not found in ") + contactFixtureFolder();
        return outcome;
    }
    seeds.append(generateContactBook(12, seed).vcards);
    std::mt19937 random(seed);
    for (std::int64_t i = 0; i < count; ++i) {
        const QByteArray input = mutate(seeds, random);
        const auto start = std::chrono::steady_clock::now();
        const QString failure = checkVCardInput(input, &outcome.cards, &outcome.malformedCards);
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
        if (micros > outcome.slowestMicros) {
            outcome.slowestMicros = micros;
            outcome.slowestInput = input;
        }
        ++outcome.inputs;
        if (!failure.isEmpty()) {
            outcome.failingInput = input;
            outcome.failure = failure;
            return outcome;
        }
        if (progress)
            progress(i + 1);
    }
    return outcome;
}

} // namespace orvanta::test
