/*
 * Splits a byte buffer into vCards whose lines remember the byte range they came from, and writes
 * the buffer back with edits. Parsing runs in layers: physical lines are joined into logical ones,
 * each logical line gets its header read, and a loop with at most one open card gathers the lines
 * between BEGIN and END. Errors mark a card malformed instead of stopping the parse. Writing
 * depends on cards staying in document order without overlap and on the buffer staying as it was
 * parsed, because untouched content is copied by offset.
 */
#include "platform/contacts/vcard_document.h"

#include <cstring>

namespace orvanta {

namespace {

// Offsets into the whole buffer, not into the line. `end` of one line is the `begin` of the next.
struct PhysicalLine {
    qsizetype begin = 0;
    qsizetype contentEnd = 0; // before the line end
    qsizetype end = 0;        // after the line end
};

// `pos` must not exceed the size. For "AB\r\nC" at 0 the result is begin 0, contentEnd 2, end 4. A
// last line without a newline has contentEnd equal to end, and at the very end of the data the
// line is empty and makes no progress, so callers test `pos` against the size before looping.
PhysicalLine physicalAt(const QByteArray& bytes, qsizetype pos)
{
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    const void* newline = std::memchr(data + pos, '\n', static_cast<size_t>(size - pos));
    if (!newline)
        return {pos, size, size};
    const qsizetype at = static_cast<const char*>(newline) - data;
    qsizetype contentEnd = at;
    // The bound keeps an empty line from looking at the byte before `pos`, which belongs to the
    // previous line. A '\r' elsewhere in the line stays content.
    if (contentEnd > pos && data[contentEnd - 1] == '\r')
        --contentEnd;
    return {pos, contentEnd, at + 1};
}

bool isFoldContinuation(const QByteArray& bytes, qsizetype pos)
{
    return pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t');
}

// ':' is not accepted, so a following property such as "END:VCARD" stops a base64 run. Empty text
// passes, which is why the caller tests for a blank line first.
bool isBase64Text(QByteArrayView text)
{
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=' || c == ' ' ||
                        c == '\t';
        if (!ok)
            return false;
    }
    return true;
}

bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && qstrnicmp(a.data(), a.size(), b.data(), b.size()) == 0;
}

// A stray soft break never runs a value into the next card.
bool isCardBoundary(QByteArrayView content)
{
    content = content.trimmed();
    return equalsIgnoringCase(content, "END:VCARD") || equalsIgnoringCase(content, "BEGIN:VCARD");
}

// Undoes the ^-escapes of a 4.0 parameter value: ^n, ^^ and ^'.
QByteArray undoCaretEscapes(QByteArrayView value)
{
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A '^' at the very end, or before another character, is kept as it is. Both characters of
        // a known escape are consumed together: "^^n" gives "^n", not '^' followed by a line
        // break.
        if (value[i] == '^' && i + 1 < value.size()) {
            const char next = value[i + 1];
            if (next == 'n' || next == 'N') {
                out += '\n';
                ++i;
                continue;
            }
            if (next == '^') {
                out += '^';
                ++i;
                continue;
            }
            if (next == '\'') {
                out += '"';
                ++i;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

// Splits on `separator` outside double quotes.
QList<QByteArrayView> splitOutsideQuotes(QByteArrayView text, char separator)
{
    // The parts are views into `text`, so its bytes must outlive them, and they keep their quotes.
    // N separators outside quotes give N + 1 parts, some perhaps empty; after an unclosed quote
    // the rest is one part.
    QList<QByteArrayView> parts;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == separator && !quoted) {
            parts.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    parts.append(text.sliced(start));
    return parts;
}

VCardParameter parseParameter(QByteArrayView text, bool caretEscapes)
{
    VCardParameter parameter;
    text = text.trimmed();
    qsizetype equals = -1;
    // Looking for '=' stops at the first quote, so an '=' inside a quoted text does not split it
    // into name and value.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            break;
        if (text[i] == '=') {
            equals = i;
            break;
        }
    }
    if (equals < 0) {
        // A bare 2.1 parameter: an encoding or a type.
        const QByteArray upper = text.toByteArray().toUpper();
        parameter.bare = true;
        if (upper == "QUOTED-PRINTABLE" || upper == "BASE64" || upper == "8BIT" ||
            upper == "7BIT" || upper == "B")
            parameter.name = "ENCODING";
        else
            parameter.name = "TYPE";
        // The value keeps its spelling; VCardLine::parameter() upper-cases it when it is asked
        // for.
        parameter.values.append(QString::fromUtf8(text));
        return parameter;
    }
    parameter.name = text.first(equals).trimmed().toByteArray().toUpper();
    const bool isType = parameter.name == "TYPE";
    for (QByteArrayView part : splitOutsideQuotes(text.sliced(equals + 1), ',')) {
        part = part.trimmed();
        // The size test keeps a lone '"' from counting as both the opening and the closing quote.
        if (part.size() >= 2 && part.front() == '"' && part.back() == '"')
            part = part.sliced(1, part.size() - 2);
        // Escapes are undone only after splitting and unquoting, so a quote that comes from ^' is
        // never taken for a delimiter.
        const QByteArray value = caretEscapes ? undoCaretEscapes(part) : part.toByteArray();
        // In other parameters a quoted comma is part of the value: X="a,b" stays the single value
        // a,b, while the same text under TYPE gives a and b.
        if (isType) {
            // TYPE="home,work" is a list as well.
            for (const QByteArray& item : value.split(','))
                parameter.values.append(QString::fromUtf8(item.trimmed()));
        } else {
            parameter.values.append(QString::fromUtf8(value));
        }
    }
    return parameter;
}

// Returns the index of the ':' before the value, or -1. It fills only group, name and parameters;
// `value` and `logical` are left alone, so the caller sets the value from the returned index. On
// -1 the name may already be filled, as with "TEL;HOME".
qsizetype parseHeader(QByteArrayView logical, VCardLine& into, int maxParameters, bool caretEscapes)
{
    into.group.clear();
    into.name.clear();
    into.parameters.clear();
    qsizetype j = 0;
    const qsizetype n = logical.size();
    while (j < n && logical[j] != ';' && logical[j] != ':')
        ++j;
    if (j == n)
        return -1;
    const QByteArrayView field = logical.first(j).trimmed();
    // The first '.' separates the group: "item1.TEL" gives group item1 and name TEL.
    const qsizetype dot = field.indexOf('.');
    if (dot >= 0) {
        into.group = field.first(dot).toByteArray();
        into.name = field.sliced(dot + 1).toByteArray().toUpper();
    } else {
        into.name = field.toByteArray().toUpper();
    }
    if (logical[j] == ':')
        return j;

    // Parameters, with quoted values that may hold ';' and ':'.
    const qsizetype paramsStart = j + 1;
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype k = paramsStart; k < n; ++k) {
        if (logical[k] == '"')
            quoted = !quoted;
        else if (logical[k] == ':' && !quoted) {
            colon = k;
            break;
        }
    }
    // For TEL;TYPE="HOME:123 the quote never closes, so the scan above finds nothing and this one
    // makes 123 the value.
    if (colon < 0) {
        // An unbalanced quote: take the first ':' after the name.
        colon = logical.sliced(paramsStart).indexOf(':');
        if (colon < 0)
            return -1;
        // The index was relative to the parameters; callers need it relative to the whole logical
        // line.
        colon += paramsStart;
    }
    const QList<QByteArrayView> pieces =
        splitOutsideQuotes(logical.sliced(paramsStart, colon - paramsStart), ';');
    for (const QByteArrayView piece : pieces) {
        if (piece.trimmed().isEmpty())
            continue;
        // Parameters past the limit are dropped, but the colon is still returned, so the value is
        // read in full. Empty pieces, as in "TEL;;HOME:", do not count towards the limit.
        if (into.parameters.size() >= maxParameters)
            break;
        into.parameters.append(parseParameter(piece, caretEscapes));
    }
    return colon;
}

// `begin` and `end` span the bytes as read, folds and line ends included, so their distance can be
// larger than the size of `text`. `lineCount` is the number of physical lines used, which keeps
// line numbers in messages right.
struct LogicalLine {
    qsizetype begin = 0;
    qsizetype end = 0;
    int lineCount = 0;
    QByteArray text;
    QByteArray lineEnd;
};

// One logical line: the physical line, its folded continuations, and for quoted-printable and
// 2.1 base64 values the further lines they run on. `line` receives the parsed header.
LogicalLine nextLogicalLine(const QByteArray& bytes, qsizetype pos, VCardLine& line,
                            qsizetype& colon, int maxParameters)
{
    LogicalLine logical;
    const PhysicalLine first = physicalAt(bytes, pos);
    logical.begin = pos;
    logical.end = first.end;
    logical.lineCount = 1;
    // The line end of the first physical line only; empty when the data stops without one.
    logical.lineEnd = bytes.sliced(first.contentEnd, first.end - first.contentEnd);
    logical.text = bytes.sliced(first.begin, first.contentEnd - first.begin);
    // Unfolding works on bytes, before any decoding: writers split characters.
    while (isFoldContinuation(bytes, logical.end)) {
        const PhysicalLine next = physicalAt(bytes, logical.end);
        // Just the one space or tab that marks the fold is dropped: "FN:Jo" followed by " hn"
        // becomes "FN:John", and further spaces stay in the value.
        logical.text.append(bytes.constData() + next.begin + 1, next.contentEnd - next.begin - 1);
        logical.end = next.end;
        ++logical.lineCount;
    }
    // ^-escapes are left in place here, because the version is not known until the card is
    // complete; `finish` in parse() reads such headers again. The colon index stays valid below,
    // since continuations are only appended.
    colon = parseHeader(logical.text, line, maxParameters, false);
    if (colon < 0)
        return logical;

    const QByteArray encoding = line.parameter("ENCODING");
    if (encoding == "QUOTED-PRINTABLE") {
        // A soft line break ("=" at the end) continues the value on the next line.
        while (logical.text.endsWith('=') && logical.end < bytes.size()) {
            const PhysicalLine next = physicalAt(bytes, logical.end);
            const QByteArrayView content(bytes.constData() + next.begin,
                                         next.contentEnd - next.begin);
            if (isCardBoundary(content))
                break;
            // The '=' stays and a '\n' follows it, so the soft break is still visible to whoever
            // decodes the value. "A=" and "B" become "A=\nB". The loop then tests the end of the
            // appended line for another '='.
            logical.text += '\n';
            logical.text += content;
            logical.end = next.end;
            ++logical.lineCount;
        }
    } else if (encoding == "BASE64") {
        // 2.1 base64 runs on over unindented lines and ends at a blank line.
        while (logical.end < bytes.size()) {
            const PhysicalLine next = physicalAt(bytes, logical.end);
            const QByteArrayView content(bytes.constData() + next.begin,
                                         next.contentEnd - next.begin);
            // The blank line is counted into the property's byte range, so replacing the property
            // replaces its terminator too.
            if (content.trimmed().isEmpty()) {
                logical.end = next.end;
                ++logical.lineCount;
                break;
            }
            // A line that is not base64 is left unread and becomes the next logical line.
            if (!isBase64Text(content))
                break;
            logical.text += content;
            logical.end = next.end;
            ++logical.lineCount;
        }
    }
    return logical;
}

bool isBeginVCard(const VCardLine& line)
{
    // `value` must be set already: parsing the header does not fill it.
    return line.name == "BEGIN" && equalsIgnoringCase(line.value.trimmed(), "VCARD");
}

bool isEndVCardLine(const VCardLine& line)
{
    return line.name == "END" && equalsIgnoringCase(line.value.trimmed(), "VCARD");
}

// A 2.1 AGENT property carries a whole card as its value: on the lines after "AGENT:", or
// starting on the AGENT line itself ("AGENT:BEGIN:VCARD").
enum class AgentCard { none, follows, begun };

// Needs `value` set. An AGENT with other text, such as a URI, gives `none` and is treated as an
// ordinary property.
AgentCard agentCardOf(const VCardLine& line)
{
    if (line.name != "AGENT")
        return AgentCard::none;
    const QByteArrayView value = QByteArrayView(line.value).trimmed();
    if (value.isEmpty())
        return AgentCard::follows;
    return equalsIgnoringCase(value, "BEGIN:VCARD") ? AgentCard::begun : AgentCard::none;
}

// The logical lines of the card embedded in an AGENT property, from `pos` (the line after the
// AGENT line) to the END:VCARD that closes it, cards nested deeper included. Absent when no
// card follows, or when it never closes: then the lines are not the property's after all.
struct EmbeddedCard {
    qsizetype end = 0;
    int lineCount = 0;
    QByteArray text; // the logical lines, each after a '\n'
};

// `depth` is the number of cards already open at `pos`: 0 when the BEGIN must come next, 1 when
// the AGENT line held it. From 0, a BEGIN line raises it to 1 and the matching END brings it back
// to 0, which returns the card.
std::optional<EmbeddedCard> embeddedCardAt(const QByteArray& bytes, qsizetype pos, int depth,
                                           const VCardLimits& limits)
{
    EmbeddedCard card;
    card.end = pos;
    while (card.end < bytes.size()) {
        VCardLine line;
        qsizetype colon = -1;
        const LogicalLine logical =
            nextLogicalLine(bytes, card.end, line, colon, limits.maxParameters);
        if (colon >= 0)
            line.value = logical.text.sliced(colon + 1);
        const bool begins = colon >= 0 && isBeginVCard(line);
        if (depth == 0 && !begins)
            return std::nullopt; // "AGENT:" followed by something else: an empty value
        // A nested "AGENT:BEGIN:VCARD" opens a card without a BEGIN line of its own. A nested
        // "AGENT:" adds nothing, because the BEGIN on the line after it is counted.
        if (begins || agentCardOf(line) == AgentCard::begun)
            ++depth;
        else if (colon >= 0 && isEndVCardLine(line))
            --depth;
        card.text += '\n';
        card.text += logical.text;
        card.end = logical.end;
        card.lineCount += logical.lineCount;
        if (depth == 0)
            return card;
        // Tested after the return above, so a card that closes on this line is still accepted; the
        // caller measures the enclosing card on its next line.
        if (card.end - pos > limits.maxCardBytes)
            return std::nullopt;
    }
    return std::nullopt;
}

QString cardError(const QString& fileName, int card, int line, const QString& why)
{
    return QStringLiteral("%1, card %2, line %3: %4").arg(fileName).arg(card).arg(line).arg(why);
}

} // namespace

// Names are compared exactly, so `wanted` has to be upper-case like the stored names. A parameter
// without values is passed over in favour of a later one with the same name.
QByteArray VCardLine::parameter(QByteArrayView wanted) const
{
    for (const VCardParameter& p : parameters)
        if (p.name == wanted && !p.values.isEmpty())
            return p.values.front().toUtf8().toUpper();
    return {};
}

bool VCardLine::hasParameter(QByteArrayView wanted) const
{
    for (const VCardParameter& p : parameters)
        if (p.name == wanted)
            return true;
    return false;
}

QStringList VCardLine::types() const
{
    QStringList all;
    for (const VCardParameter& p : parameters)
        if (p.name == "TYPE")
            all += p.values;
    return all;
}

// ^-escapes are not undone here, so a 4.0 parameter value comes back with them still in.
qsizetype parsePropertyHeader(QByteArrayView logical, VCardLine& into, int maxParameters)
{
    return parseHeader(logical, into, maxParameters, false);
}

std::uint64_t vcardBytesHash(QByteArrayView bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        // Without the cast, a byte from 0x80 up could be sign-extended where char is signed and
        // flip the upper 56 bits too, giving platforms different hashes. The multiplication wraps
        // modulo 2^64.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

VCardDocument VCardDocument::parse(QByteArray bytes, const QString& fileName,
                                   const VCardLimits& limits)
{
    VCardDocument doc;
    doc.bytes = std::move(bytes);
    // Line and card offsets refer to this buffer, which the document owns from here on.
    const QByteArray& data = doc.bytes;

    std::optional<VCardCard> card;
    // Closes the open card and stores it. Malformed cards are stored too, so that `ordinal - 1` is
    // the index in `cards` and serialize() can copy their bytes.
    auto finish = [&](qsizetype end) {
        card->end = end;
        if (card->isValid()) {
            // The first VERSION line decides. One inside an AGENT card is not seen, because that
            // card is part of its property's line.
            for (const VCardLine& line : card->lines) {
                if (line.name == "VERSION") {
                    card->version = line.value.trimmed();
                    break;
                }
            }
            if (card->version.isEmpty())
                card->version = "3.0";
            // 4.0 parameter values may carry ^-escapes.
            if (card->version.startsWith("4")) {
                for (VCardLine& line : card->lines) {
                    // `logical` is header, ':' and value, so the colon follows from the sizes:
                    // "TEL;TYPE=HOME:123" has 17 bytes and a value of 3, which gives 13. A blank
                    // line would give -1, hence the isBlank() test before the slice.
                    const qsizetype colon = line.logical.size() - line.value.size() - 1;
                    if (!line.isBlank() && line.logical.first(colon).contains('^'))
                        parseHeader(line.logical, line, limits.maxParameters, true);
                }
            }
        } else {
            card->lines.clear();
            doc.errors.append(card->error);
        }
        doc.cards.append(std::move(*card));
        card.reset();
    };
    // Keeps the first error only and leaves the card open, so that its remaining lines are still
    // consumed up to its END.
    auto fail = [&](int lineNumber, const QString& why) {
        if (card->isValid())
            card->error = cardError(fileName, card->ordinal, lineNumber, why);
        card->lines.clear();
    };

    qsizetype pos = 0;
    int lineNumber = 1;
    // Each pass uses at least one physical line, so the loop ends.
    while (pos < data.size()) {
        VCardLine line;
        qsizetype colon = -1;
        const LogicalLine logical = nextLogicalLine(data, pos, line, colon, limits.maxParameters);
        line.begin = logical.begin;
        line.end = logical.end;
        line.lineNumber = lineNumber;
        lineNumber += logical.lineCount;
        pos = logical.end;
        if (colon >= 0)
            line.value = logical.text.sliced(colon + 1);
        else
            line.name.clear();

        const bool begins = colon >= 0 && isBeginVCard(line);
        if (card && begins) {
            // A BEGIN inside a card: the open card is malformed and ends here; this line
            // starts the next one.
            fail(line.lineNumber, QStringLiteral("a card begins inside another"));
            // The broken card stops where the new BEGIN starts, so the two byte ranges touch but
            // do not overlap. `card` is empty afterwards, and the block below opens the new card
            // from the same line.
            finish(logical.begin);
        }
        if (!card) {
            // Text outside cards is not stored; serialize() copies it from the gaps between cards.
            if (!begins)
                continue;
            // Malformed cards count as well. What follows the limit is not parsed but is still
            // written back, as the bytes after the last card.
            if (doc.cards.size() >= limits.maxCards) {
                doc.errors.append(QStringLiteral("%1, line %2: more than %3 cards; the rest was "
                                                 "not read")
                                      .arg(fileName)
                                      .arg(line.lineNumber)
                                      .arg(limits.maxCards));
                break;
            }
            card.emplace();
            card->ordinal = static_cast<int>(doc.cards.size()) + 1;
            card->begin = logical.begin;
            card->lineNumber = line.lineNumber;
            card->lineEnd = logical.lineEnd.isEmpty() ? QByteArray("\r\n") : logical.lineEnd;
            line.logical = logical.text;
            card->lines.append(std::move(line));
            continue;
        }
        // Taken before `line` is moved into the card below.
        const bool ends = colon >= 0 && isEndVCardLine(line);
        // The checks also apply to the END line, so a card that passes the size limit on its last
        // line is malformed. The line limit counts logical lines, BEGIN included. The default size
        // limit of 16 << 20 is shown as 16 MB; one below 1 << 20 is shown in bytes, since the
        // shift would give 0. Once a card has failed, only its end is looked for.
        if (card->isValid()) {
            const bool blank = QByteArrayView(logical.text).trimmed().isEmpty();
            if (colon < 0 && !blank)
                fail(line.lineNumber, QStringLiteral("a line without “:”"));
            else if (logical.end - card->begin > limits.maxCardBytes)
                fail(line.lineNumber, limits.maxCardBytes >= (1 << 20)
                                          ? QStringLiteral("the card is larger than %1 MB")
                                                .arg(limits.maxCardBytes >> 20)
                                          : QStringLiteral("the card is larger than %1 bytes")
                                                .arg(limits.maxCardBytes));
            else if (card->lines.size() >= limits.maxLinesPerCard)
                fail(line.lineNumber,
                     QStringLiteral("the card has more than %1 lines").arg(limits.maxLinesPerCard));
            else {
                line.logical = logical.text;
                if (const AgentCard agent = agentCardOf(line); agent != AgentCard::none) {
                    // The embedded card belongs to the property: it is no contact of its own,
                    // and its END does not end the card around it.
                    if (auto embedded =
                            embeddedCardAt(data, pos, agent == AgentCard::begun ? 1 : 0, limits)) {
                        // `logical` and `value` grow by the same text, which keeps the colon
                        // computed in `finish` right.
                        line.logical += embedded->text;
                        line.value += embedded->text;
                        line.end = embedded->end;
                        // The main loop resumes after the embedded END, and `line.end` moves with
                        // it so the card's lines still cover its bytes without a gap.
                        pos = embedded->end;
                        lineNumber += embedded->lineCount;
                    }
                }
                card->lines.append(std::move(line));
            }
        }
        if (ends)
            finish(logical.end);
    }
    if (card) {
        // Reported at the BEGIN line, unless an earlier error is already set. The card then takes
        // everything up to the end of the data.
        fail(card->lineNumber, QStringLiteral("the card has no END:VCARD"));
        finish(data.size());
    }
    return doc;
}

QByteArray VCardDocument::originalCardBytes(const VCardCard& card) const
{
    return bytes.sliced(card.begin, card.end - card.begin);
}

QByteArray VCardDocument::cardBytes(const VCardCard& card) const
{
    // A malformed card has no lines left to write from, so its bytes are copied whole.
    if (!card.isValid())
        return originalCardBytes(card);
    QByteArray out;
    out.reserve(card.end - card.begin);
    // The lines of a parsed card adjoin from BEGIN to END, so without edits the result equals the
    // bytes read. A line made in memory has -1 offsets and must carry `rendered`; an empty
    // `rendered` removes the line from the output.
    for (const VCardLine& line : card.lines) {
        if (line.rendered)
            out += *line.rendered;
        else
            out.append(bytes.constData() + line.begin, line.end - line.begin);
    }
    return out;
}

QByteArray VCardDocument::serialize() const
{
    QByteArray out;
    out.reserve(bytes.size());
    // `previous` is the end of the last card handled, removed or not. With cards at 0–40 and 42–80
    // in 82 bytes and the first one removed, the output is bytes 40–42, the second card, then
    // 80–82.
    qsizetype previous = 0;
    for (const VCardCard& card : cards) {
        out.append(bytes.constData() + previous, card.begin - previous);
        if (!card.removed)
            out += cardBytes(card);
        previous = card.end;
    }
    out.append(bytes.constData() + previous, bytes.size() - previous);
    return out;
}

} // namespace orvanta
