/*
 * Parses JSON in a single forward pass, moving m_pos through the caller's bytes without building a
 * tree unless readValue is asked for one. The peek method picks the kind from the next byte, and
 * the read methods check that kind before they consume anything. Open containers are tracked by
 * m_depth and m_started, which nextKey and nextElement use to decide whether a comma is due.
 * Errors go through fail, which keeps the first message and moves m_pos to the end, so loops and
 * later calls stop by their ordinary bounds checks. Callers pull values in document order and call
 * finish last.
 */
#include "common/json_reader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>

#include <charconv>
#include <cstdint>
#include <limits>

namespace orvanta {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Text of well-formed UTF-8, or nothing for bytes that are not (overlong forms, surrogates and
// stray continuation bytes included).
std::optional<QString> decodeUtf8(const char* data, qsizetype size)
{
    // ASCII bytes mean the same in Latin-1, so such text skips the UTF-8 decoder.
    bool ascii = true;
    for (qsizetype i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(data[i]) < 0x80;
    if (ascii)
        return QString::fromLatin1(data, size);
    // Stateless makes a sequence cut off at the end an error; otherwise the decoder would hold it
    // back for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArrayView(data, size));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

JsonReader::JsonReader(QByteArrayView text)
    : m_begin(text.data())
    , m_pos(text.data())
    , m_end(text.data() + text.size())
{
}

void JsonReader::fail(const QString& why)
{
    // The offset is taken from m_pos, so the message must be built before m_pos is moved below. A
    // later failure keeps the first message, which is the one nearest the cause.
    if (m_error.isEmpty())
        m_error = QStringLiteral("malformed JSON at byte %1: %2").arg(m_pos - m_begin).arg(why);
    m_pos = m_end;
}

void JsonReader::skipWhiteSpace()
{
    while (m_pos < m_end && (*m_pos == ' ' || *m_pos == '\n' || *m_pos == '\r' || *m_pos == '\t'))
        ++m_pos;
}

bool JsonReader::expect(char c, const char* what)
{
    skipWhiteSpace();
    if (failed() || m_pos >= m_end || *m_pos != c) {
        fail(QStringLiteral("expected %1").arg(QLatin1StringView(what)));
        return false;
    }
    ++m_pos;
    return true;
}

bool JsonReader::consumeWord(const char* word)
{
    // The scan uses its own pointer, so on a mismatch the error names the start of the word. What
    // follows the word is not looked at: in "truex" the "x" is left for the next call to reject.
    const char* p = m_pos;
    for (; *word; ++word, ++p)
        if (p >= m_end || *p != *word) {
            fail(QStringLiteral("expected a value"));
            return false;
        }
    m_pos = p;
    return true;
}

JsonReader::Kind JsonReader::peek()
{
    skipWhiteSpace();
    if (failed() || m_pos >= m_end)
        return Kind::invalid;
    // One byte settles the kind but not that the value is well formed: "tru" counts as a boolean
    // until readBool consumes it.
    switch (*m_pos) {
    case '{':
        return Kind::object;
    case '[':
        return Kind::array;
    case '"':
        return Kind::string;
    case 't':
    case 'f':
        return Kind::boolean;
    case 'n':
        return Kind::null;
    default:
        return (*m_pos == '-' || isDigit(*m_pos)) ? Kind::number : Kind::invalid;
    }
}

bool JsonReader::beginObject()
{
    if (!expect('{', "an object"))
        return false;
    // The test comes before the increment, so m_depth stays at 128 or less and within m_started,
    // which has 129 entries. Index 0 stands for being outside any container.
    if (m_depth == maximumDepth) {
        fail(QStringLiteral("nested too deeply"));
        return false;
    }
    // An earlier container at this depth may have left the flag true, which would demand a comma
    // before the first key.
    m_started[++m_depth] = false;
    return true;
}

bool JsonReader::beginArray()
{
    if (!expect('[', "a list"))
        return false;
    if (m_depth == maximumDepth) {
        fail(QStringLiteral("nested too deeply"));
        return false;
    }
    m_started[++m_depth] = false;
    return true;
}

// Returns nothing both at the closing brace and after an error, so a caller tells them apart with
// failed() or finish().
std::optional<QString> JsonReader::nextKey()
{
    skipWhiteSpace();
    // Without an open container there is no flag to consult, and a closing brace would take
    // m_depth below zero.
    if (failed() || m_depth == 0 || m_pos >= m_end) {
        fail(QStringLiteral("expected a key"));
        return std::nullopt;
    }
    // The brace is accepted only here, before any comma is read. In {"a":1,} the comma is consumed
    // first, and the check for a quote then fails on the brace.
    if (*m_pos == '}') {
        ++m_pos;
        --m_depth;
        return std::nullopt;
    }
    if (m_started[m_depth]) {
        if (!expect(',', "',' or '}'"))
            return std::nullopt;
        skipWhiteSpace();
    }
    m_started[m_depth] = true;
    if (m_pos >= m_end || *m_pos != '"') {
        fail(QStringLiteral("expected a key"));
        return std::nullopt;
    }
    auto key = parseString();
    if (!key || !expect(':', "':'"))
        return std::nullopt;
    return key;
}

bool JsonReader::nextElement()
{
    skipWhiteSpace();
    if (failed() || m_depth == 0 || m_pos >= m_end) {
        fail(QStringLiteral("expected an element"));
        return false;
    }
    if (*m_pos == ']') {
        ++m_pos;
        --m_depth;
        return false;
    }
    // After a comma this returns true without looking further, so in [1,] it is the caller's read
    // of the element that fails, on the bracket.
    if (m_started[m_depth] && !expect(',', "',' or ']'"))
        return false;
    m_started[m_depth] = true;
    return true;
}

// Leaves m_pos just past the closing quote on success. Callers must have seen the opening quote
// already, since it is skipped unchecked.
std::optional<QString> JsonReader::parseString()
{
    // At the opening quote.
    ++m_pos;
    const char* start = m_pos;
    while (m_pos < m_end && *m_pos != '"' && *m_pos != '\\' &&
           static_cast<unsigned char>(*m_pos) >= 0x20)
        ++m_pos;
    // Text without escapes is decoded straight from the input, with no intermediate copy.
    if (m_pos < m_end && *m_pos == '"') {
        auto text = decodeUtf8(start, m_pos - start);
        if (!text) {
            fail(QStringLiteral("text is not valid UTF-8"));
            return std::nullopt;
        }
        ++m_pos;
        return text;
    }

    // Escapes: collect the bytes, decoding escaped characters to UTF-8. Every URL of a saved
    // file has its "/" escaped, so the plain runs between escapes are copied whole.
    QByteArray bytes;
    bytes.reserve(qsizetype(m_pos - start) + 64);
    bytes.append(start, m_pos - start);
    while (m_pos < m_end) {
        const char* run = m_pos;
        while (m_pos < m_end && *m_pos != '"' && *m_pos != '\\' &&
               static_cast<unsigned char>(*m_pos) >= 0x20)
            ++m_pos;
        bytes.append(run, m_pos - run);
        if (m_pos >= m_end)
            break;
        const char c = *m_pos;
        if (c == '"') {
            ++m_pos;
            // UTF-8 is checked over the joined bytes, so the raw runs and the decoded escapes pass
            // the same test.
            auto text = decodeUtf8(bytes.constData(), bytes.size());
            if (!text)
                fail(QStringLiteral("text is not valid UTF-8"));
            return text;
        }
        // JSON requires control characters to be escaped; a raw line break inside a text ends up
        // here.
        if (static_cast<unsigned char>(c) < 0x20) {
            fail(QStringLiteral("control character in text"));
            return std::nullopt;
        }
        // A backslash as the last byte has nothing to escape, and is reported below as
        // unterminated text.
        if (++m_pos >= m_end)
            break;
        const char e = *m_pos++;
        switch (e) {
        case '"':
        case '\\':
        case '/':
            bytes.append(e);
            continue;
        case 'b':
            bytes.append('\b');
            continue;
        case 'f':
            bytes.append('\f');
            continue;
        case 'n':
            bytes.append('\n');
            continue;
        case 'r':
            bytes.append('\r');
            continue;
        case 't':
            bytes.append('\t');
            continue;
        case 'u':
            // Leaves the switch only; the one-letter escapes above have already continued with the
            // next run.
            break;
        default:
            fail(QStringLiteral("unknown escape in text"));
            return std::nullopt;
        }
        // Reads four hex digits as one UTF-16 unit and moves m_pos only when all four are good.
        // The length test comes first so that it cannot read past the end.
        auto readUnit = [this]() -> int {
            if (m_end - m_pos < 4)
                return -1;
            int value = 0;
            for (int i = 0; i < 4; ++i) {
                const int digit = hexValue(m_pos[i]);
                if (digit < 0)
                    return -1;
                value = value * 16 + digit;
            }
            m_pos += 4;
            return value;
        };
        int unit = readUnit();
        if (unit < 0) {
            fail(QStringLiteral("bad \\u escape in text"));
            return std::nullopt;
        }
        char32_t code = static_cast<char32_t>(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            int low = -1;
            if (m_end - m_pos >= 2 && m_pos[0] == '\\' && m_pos[1] == 'u') {
                m_pos += 2;
                low = readUnit();
            }
            if (low < 0xDC00 || low > 0xDFFF) {
                fail(QStringLiteral("unpaired surrogate in text"));
                return std::nullopt;
            }
            code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                   (static_cast<char32_t>(low) - 0xDC00);
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            // A low half is valid only directly after a high one, where the branch above would
            // have consumed it.
            fail(QStringLiteral("unpaired surrogate in text"));
            return std::nullopt;
        }
        // Encoded as UTF-8 because the rest of the buffer is, and the whole is decoded once at the
        // closing quote.
        bytes.append(QString::fromUcs4(&code, 1).toUtf8());
    }
    // Reached when the input ends before a closing quote, in a plain run or right after a
    // backslash.
    fail(QStringLiteral("unterminated text"));
    return std::nullopt;
}

std::optional<QString> JsonReader::readString()
{
    if (peek() != Kind::string) {
        fail(QStringLiteral("expected a text"));
        return std::nullopt;
    }
    return parseString();
}

std::optional<double> JsonReader::readNumber()
{
    if (peek() != Kind::number) {
        fail(QStringLiteral("expected a number"));
        return std::nullopt;
    }
    // The JSON grammar first; from_chars alone would also take "01" or "1.".
    const char* start = m_pos;
    // Scans ahead without moving m_pos, so an error names the first byte of the number. The first
    // byte can be read unchecked because peek has found it.
    const char* p = m_pos;
    if (*p == '-')
        ++p;
    // A leading zero stands alone: "01" is read as 0, and the "1" left over makes the next call
    // fail.
    if (p < m_end && *p == '0')
        ++p;
    else if (p < m_end && isDigit(*p))
        while (p < m_end && isDigit(*p))
            ++p;
    else {
        fail(QStringLiteral("malformed number"));
        return std::nullopt;
    }
    if (p < m_end && *p == '.') {
        ++p;
        if (p >= m_end || !isDigit(*p)) {
            fail(QStringLiteral("malformed number"));
            return std::nullopt;
        }
        while (p < m_end && isDigit(*p))
            ++p;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (p >= m_end || !isDigit(*p)) {
            fail(QStringLiteral("malformed number"));
            return std::nullopt;
        }
        while (p < m_end && isDigit(*p))
            ++p;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(start, p, value);
    // A number can follow the grammar and still not fit a double, as 1e400 does.
    if (error != std::errc() || end != p) {
        fail(QStringLiteral("number out of range"));
        return std::nullopt;
    }
    m_pos = p;
    return value;
}

std::optional<bool> JsonReader::readBool()
{
    if (peek() != Kind::boolean) {
        fail(QStringLiteral("expected a Boolean"));
        return std::nullopt;
    }
    // The first letter selects the word, and consumeWord checks the rest of it.
    const bool value = *m_pos == 't';
    if (!consumeWord(value ? "true" : "false"))
        return std::nullopt;
    return value;
}

bool JsonReader::readNull()
{
    if (peek() != Kind::null) {
        fail(QStringLiteral("expected null"));
        return false;
    }
    return consumeWord("null");
}

// Nesting is bounded by beginObject and beginArray, so the recursion is too.
bool JsonReader::skipValue()
{
    // Skipped values go through the same parsing as read ones, so a bad escape or an oversized
    // number fails here too.
    switch (peek()) {
    case Kind::object:
        if (!beginObject())
            return false;
        while (nextKey())
            if (!skipValue())
                return false;
        // The loop ends both at the closing brace and on an error, and only failed() tells which.
        return !failed();
    case Kind::array:
        if (!beginArray())
            return false;
        while (nextElement())
            if (!skipValue())
                return false;
        return !failed();
    case Kind::string:
        return parseString().has_value();
    case Kind::number:
        return readNumber().has_value();
    case Kind::boolean:
        return readBool().has_value();
    case Kind::null:
        return readNull();
    case Kind::invalid:
        break;
    }
    fail(QStringLiteral("expected a value"));
    return false;
}

std::optional<QJsonValue> JsonReader::readValue()
{
    switch (peek()) {
    case Kind::object: {
        if (!beginObject())
            return std::nullopt;
        QJsonObject object;
        while (auto key = nextKey()) {
            auto member = readValue();
            if (!member)
                return std::nullopt;
            // A repeated key replaces the earlier value, so the last one in the document wins.
            object.insert(*key, *member);
        }
        // An error in nextKey also ends the loop; without this test a partly filled object would
        // be returned.
        if (failed())
            return std::nullopt;
        return object;
    }
    case Kind::array: {
        if (!beginArray())
            return std::nullopt;
        QJsonArray array;
        while (nextElement()) {
            auto element = readValue();
            if (!element)
                return std::nullopt;
            array.append(*element);
        }
        if (failed())
            return std::nullopt;
        return array;
    }
    case Kind::string:
        if (auto text = parseString())
            return QJsonValue(*text);
        return std::nullopt;
    case Kind::number: {
        // The peek above has already skipped white space, so this is the first byte of the number,
        // kept for the second parse below.
        const char* start = m_pos;
        auto number = readNumber();
        if (!number)
            return std::nullopt;
        // Whole numbers stay exact, as QJsonDocument keeps them.
        qint64 integer = 0;
        // In "2.0" or "1e3" the integer parse stops early, and 9223372036854775808 is out of
        // range; these keep the double. For 9007199254740993 the integer is exact where the double
        // would be rounded.
        const auto [end, error] = std::from_chars(start, m_pos, integer);
        if (error == std::errc() && end == m_pos)
            return QJsonValue(integer);
        return QJsonValue(*number);
    }
    case Kind::boolean:
        if (auto value = readBool())
            return QJsonValue(*value);
        return std::nullopt;
    case Kind::null:
        if (readNull())
            return QJsonValue(QJsonValue::Null);
        return std::nullopt;
    case Kind::invalid:
        break;
    }
    // If an earlier error made peek return invalid, this call leaves its message in place.
    fail(QStringLiteral("expected a value"));
    return std::nullopt;
}

bool JsonReader::finish()
{
    skipWhiteSpace();
    if (failed())
        return false;
    // An open container counts as an error even at the end of the bytes, as when a caller stops
    // before nextKey or nextElement has consumed the closing mark.
    if (m_depth != 0 || m_pos != m_end) {
        fail(QStringLiteral("unexpected content after the value"));
        return false;
    }
    return true;
}

} // namespace orvanta
