/*
 * Converts between the bytes of a card and Unicode text: character sets, quoted-printable,
 * backslash escapes and line folding are separate steps whose order matters. On reading,
 * decodeValueText undoes quoted-printable before the character set, and unescaping comes last;
 * structured values are split while still escaped, or an escaped ";" would look like a separator.
 * On writing, escaping comes first and folding last, with a separate folding for quoted-printable
 * because its soft breaks differ. The one thing that changes between calls is a per-thread table
 * of decoders.
 */
#include "platform/contacts/vcard_text.h"

#include <QStringDecoder>

#include <map>
#include <memory>

namespace orvanta {

namespace {

// Returns -1 for anything but a hex digit, which lets the caller keep a malformed "=XX" as
// written.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Opening a decoder for a named character set is slow (ICU opens a converter): one per thread
// and name serves every line. Null for a name nothing decodes.
QStringDecoder* decoderFor(const QByteArray& charset)
{
    // The names come from the cards, so the table is bounded: a new name arriving at 32 entries
    // empties it first. A returned pointer therefore holds only until the next call on the same
    // thread.
    constexpr qsizetype kMostCharsets = 32;
    thread_local std::map<QByteArray, std::unique_ptr<QStringDecoder>> decoders;
    auto found = decoders.find(charset);
    if (found == decoders.end()) {
        if (qsizetype(decoders.size()) >= kMostCharsets)
            decoders.clear();
        auto decoder = std::make_unique<QStringDecoder>(charset.constData());
        // A name that cannot be decoded is stored as null, so that later lines with it do not
        // repeat the slow lookup.
        if (!decoder->isValid())
            decoder.reset();
        found = decoders.emplace(charset, std::move(decoder)).first;
    }
    return found->second.get();
}

} // namespace

VCardVersion vcardVersionOf(QByteArrayView text)
{
    text = text.trimmed();
    if (text == "2.1")
        return VCardVersion::v21;
    // Only the first character counts here, while 2.1 has to match whole. Empty text ends up as
    // 3.0.
    if (text.startsWith("4"))
        return VCardVersion::v40;
    return VCardVersion::v30;
}

// "a=3Db" becomes "a=b". An "=" that starts neither a soft break nor two hex digits is kept, and
// the characters after it are read as ordinary ones, so "=ZZ" stays as it is.
QByteArray decodeQuotedPrintable(QByteArrayView encoded)
{
    QByteArray out;
    out.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c != '=') {
            out += c;
            continue;
        }
        if (i + 1 < encoded.size() && encoded[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (i + 2 < encoded.size() && encoded[i + 1] == '\r' && encoded[i + 2] == '\n') {
            i += 2;
            continue;
        }
        if (i + 2 < encoded.size()) {
            const int high = hexValue(encoded[i + 1]);
            const int low = hexValue(encoded[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        if (i + 1 == encoded.size())
            continue; // a soft break at the very end
        out += c;
    }
    return out;
}

QByteArray encodeQuotedPrintable(QByteArrayView bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // A plain char may be negative for bytes above 127; unsigned, `u >> 4` stays within the 16
        // digits. The byte 0xC3 gives "=C3".
        const auto u = static_cast<unsigned char>(c);
        if (u >= 33 && u <= 126 && u != '=') {
            out += c;
        } else if (u == ' ') {
            out += ' ';
        } else {
            out += '=';
            out += digits[u >> 4];
            out += digits[u & 15];
        }
    }
    // A space at the end of an encoded line would be lost by readers that trim.
    if (out.endsWith(' ')) {
        out.chop(1);
        out += "=20";
    }
    return out;
}

QString decodeValueText(const VCardLine& line)
{
    QByteArray bytes = line.value;
    // The character set describes the bytes behind the quoted-printable, so this has to come
    // first.
    if (line.parameter("ENCODING") == "QUOTED-PRINTABLE")
        bytes = decodeQuotedPrintable(bytes);
    const QByteArray charset = line.parameter("CHARSET");
    if (!charset.isEmpty() && charset != "UTF-8" && charset != "UTF8") {
        // A name without a decoder is not an error; the value then goes through the UTF-8 attempt
        // below.
        if (QStringDecoder* decoder = decoderFor(charset)) {
            // The decoder is shared between lines, and an incomplete character at the end of an
            // earlier one must not leak into this value.
            decoder->resetState();
            return decoder->decode(bytes);
        }
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Bytes that fail as UTF-8 are decoded afresh from the start. Latin-1 is the last resort
    // because it gives a character for every byte and so cannot fail.
    QStringDecoder legacy("windows-1252");
    if (legacy.isValid())
        return legacy.decode(bytes);
    return QString::fromLatin1(bytes);
}

// Meant for a value that is a single text; a structured one has to go through splitComponents
// before its parts are unescaped.
QString plainValueText(const VCardLine& line)
{
    return unescapeValue(decodeValueText(line));
}

// Reads in one pass from the left, so an escaped backslash followed by "n" gives a backslash and
// an "n", not a line break. A backslash at the very end stays, and an unknown escape keeps both
// its characters.
QString unescapeValue(QStringView escaped)
{
    QString out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped[i];
        if (c != u'\\' || i + 1 == escaped.size()) {
            out += c;
            continue;
        }
        const QChar next = escaped[++i];
        switch (next.unicode()) {
        case u'n':
        case u'N':
            out += u'\n';
            break;
        case u',':
        case u';':
        case u':':
        case u'\\':
            out += next;
            break;
        default:
            out += c;
            out += next;
            break;
        }
    }
    return out;
}

QString escapeValue(QStringView plain)
{
    QString out;
    out.reserve(plain.size() + 8);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain[i];
        switch (c.unicode()) {
        case u'\\':
            out += u"\\\\";
            break;
        case u',':
            out += u"\\,";
            break;
        case u';':
            out += u"\\;";
            break;
        case u'\r':
            // "\r\n" counts as one line break; without the skip it would come out as two.
            if (i + 1 < plain.size() && plain[i + 1] == u'\n')
                ++i;
            out += u"\\n";
            break;
        case u'\n':
            out += u"\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// "a;b\;c;" gives "a", "b\;c" and an empty third part. Empty input gives one empty part, so the
// list has at least one entry.
QStringList splitComponents(QStringView escaped)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        // Skips the character after a backslash, whatever it is, so an escaped backslash does not
        // hide the ";" behind it.
        if (escaped[i] == u'\\') {
            ++i;
            continue;
        }
        if (escaped[i] == u';') {
            parts.append(escaped.sliced(start, i - start).toString());
            start = i + 1;
        }
    }
    parts.append(escaped.sliced(qMin(start, escaped.size())).toString());
    return parts;
}

QByteArray foldLine(QByteArrayView logical, QByteArrayView lineEnd)
{
    constexpr qsizetype kOctets = 75;
    QByteArray out;
    out.reserve(logical.size() + (logical.size() / 70 + 1) * (lineEnd.size() + 1));
    qsizetype at = 0;
    bool first = true;
    // The body runs at least once, so an empty line still gets its line end.
    do {
        // The leading space of a continuation counts towards the 75 octets, leaving 74. A line of
        // 160 ASCII bytes is cut into 75, 74 and 11.
        const qsizetype room = first ? kOctets : kOctets - 1;
        qsizetype cut = qMin(at + room, logical.size());
        if (cut < logical.size()) {
            // Break before the first byte of a character, never inside one.
            while (cut > at && (static_cast<unsigned char>(logical[cut]) & 0xC0) == 0x80)
                --cut;
            // Stepping back can reach the start only when the bytes are not valid UTF-8. Cutting
            // at the limit then keeps the loop moving; otherwise it would never end.
            if (cut == at)
                cut = qMin(at + room, logical.size());
        }
        if (!first)
            out += ' ';
        out.append(logical.data() + at, cut - at);
        out.append(lineEnd.data(), lineEnd.size());
        at = cut;
        first = false;
    } while (at < logical.size());
    return out;
}

// The header is never broken, only counted. Continuation lines get no leading space, because in
// quoted-printable it would become part of the value.
QByteArray foldQuotedPrintable(QByteArrayView header, QByteArrayView encodedValue,
                               QByteArrayView lineEnd)
{
    constexpr qsizetype kOctets = 75;
    QByteArray out(header.data(), header.size());
    qsizetype lineLength = header.size();
    for (qsizetype i = 0; i < encodedValue.size();) {
        // "=XX" moves as one unit. With 72 octets on the line it would reach 75 and leave no room
        // for the soft break, so it goes to the next line.
        const qsizetype unit = encodedValue[i] == '=' ? 3 : 1;
        // Leave room for the "=" of a soft break.
        if (lineLength + unit > kOctets - 1 && lineLength > 0) {
            out += '=';
            out.append(lineEnd.data(), lineEnd.size());
            lineLength = 0;
        }
        out.append(encodedValue.data() + i, qMin(unit, encodedValue.size() - i));
        lineLength += unit;
        i += unit;
    }
    out.append(lineEnd.data(), lineEnd.size());
    return out;
}

} // namespace orvanta
