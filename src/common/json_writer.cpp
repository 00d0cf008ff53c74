/*
 * Produces indented JSON text as a stream of calls, each appending to the caller's byte array at
 * once. Every key and value first passes through beforeValue(), which decides on comma and line
 * break from a stack with one flag per open container. beginObject() and beginArray() push onto
 * that stack and close() pops it, so begin and end calls must pair up, and inside an object each
 * value needs a key() before it. value() walks a QJsonValue recursively through these same calls.
 */
#include "common/json_writer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orvanta {

namespace {
constexpr int kIndent = 2;
} // namespace

// Only a reference is kept, so the byte array must outlive the writer; text already in it stays,
// since output is appended.
JsonWriter::JsonWriter(QByteArray& out)
    : m_out(out)
{
}

void JsonWriter::newLine()
{
    m_out.append('\n');
    // The stack depth is the nesting depth, so a member two containers deep starts after four
    // spaces.
    m_out.append(qsizetype(m_nonEmpty.size()) * kIndent, ' ');
}

void JsonWriter::beforeValue()
{
    // A value right after its key stays on the key's line: key() has already placed the comma and
    // the line break.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // The root value has no container around it, hence neither comma nor indentation.
    if (m_nonEmpty.empty())
        return;
    if (m_nonEmpty.back())
        m_out.append(',');
    m_nonEmpty.back() = true;
    newLine();
}

void JsonWriter::beginObject()
{
    beforeValue();
    m_out.append('{');
    m_nonEmpty.push_back(false);
}

void JsonWriter::endObject()
{
    close('}');
}

void JsonWriter::close(char bracket)
{
    const bool nonEmpty = m_nonEmpty.back();
    // Popping before newLine() puts the bracket at the indentation of the line that opened the
    // container; an empty one stays together as {} or [].
    m_nonEmpty.pop_back();
    if (nonEmpty)
        newLine();
    m_out.append(bracket);
}

void JsonWriter::key(QStringView name)
{
    beforeValue();
    text(name);
    m_out.append(": ");
    m_afterKey = true;
}

void JsonWriter::beginArray()
{
    beforeValue();
    m_out.append('[');
    m_nonEmpty.push_back(false);
}

void JsonWriter::endArray()
{
    close(']');
}

void JsonWriter::string(QStringView value)
{
    beforeValue();
    text(value);
}

void JsonWriter::text(QStringView value)
{
    static constexpr char hex[] = "0123456789abcdef";
    // Room for the worst case (six bytes per character), trimmed afterwards.
    const qsizetype start = m_out.size();
    m_out.resize(start + value.size() * 6 + 2);
    char* out = m_out.data() + start;
    *out++ = '"';
    const char16_t* p = value.utf16();
    const char16_t* end = p + value.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c >= 0x80) {
            char32_t code = c;
            // A high surrogate followed by a low one forms a single character: D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
            if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
                code = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            else if (c >= 0xD800 && c <= 0xDFFF)
                code = 0xFFFD; // a lone surrogate names no character
            // The branches write all but the last byte, which they share: U+00E9 becomes C3, then
            // A9.
            if (code < 0x800) {
                *out++ = char(0xC0 | (code >> 6));
            } else if (code < 0x10000) {
                *out++ = char(0xE0 | (code >> 12));
                *out++ = char(0x80 | ((code >> 6) & 0x3F));
            } else {
                *out++ = char(0xF0 | (code >> 18));
                *out++ = char(0x80 | ((code >> 12) & 0x3F));
                *out++ = char(0x80 | ((code >> 6) & 0x3F));
            }
            *out++ = char(0x80 | (code & 0x3F));
            continue;
        }
        char escape = 0;
        switch (c) {
        case u'"':
            escape = '"';
            break;
        case u'\\':
            escape = '\\';
            break;
        case u'/':
            escape = '/';
            break;
        case u'\b':
            escape = 'b';
            break;
        case u'\f':
            escape = 'f';
            break;
        case u'\n':
            escape = 'n';
            break;
        case u'\r':
            escape = 'r';
            break;
        case u'\t':
            escape = 't';
            break;
        default:
            if (c >= 0x20) {
                *out++ = char(c);
                continue;
            }
            *out++ = '\\';
            *out++ = 'u';
            *out++ = '0';
            *out++ = '0';
            *out++ = hex[c >> 4];
            *out++ = hex[c & 0xF];
            continue;
        }
        *out++ = '\\';
        *out++ = escape;
    }
    *out++ = '"';
    m_out.truncate(out - m_out.constData());
}

void JsonWriter::number(double value)
{
    beforeValue();
    if (!std::isfinite(value)) {
        // The first bad number keeps its message; the 0 written in its place keeps the text well
        // formed while failed() reports the error.
        if (m_error.isEmpty())
            m_error = QStringLiteral("The number %1 cannot be written as JSON.").arg(value);
        m_out.append('0');
        return;
    }
    // The shortest text that reads back to the same number; whole numbers without a fraction.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, result.ptr - buffer);
}

void JsonWriter::integer(std::int64_t value)
{
    beforeValue();
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, result.ptr - buffer);
}

void JsonWriter::boolean(bool value)
{
    beforeValue();
    m_out.append(value ? "true" : "false");
}

void JsonWriter::null()
{
    beforeValue();
    m_out.append("null");
}

void JsonWriter::strings(const QList<QString>& texts)
{
    beginArray();
    for (const QString& text : texts)
        string(text);
    endArray();
}

void JsonWriter::value(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        null();
        return;
    case QJsonValue::Bool:
        boolean(value.toBool());
        return;
    case QJsonValue::Double: {
        // Qt keeps whole numbers exactly; write them without going through a double.
        const qint64 a = value.toInteger(0);
        // toInteger() returns its argument when the value is no whole number in range: 2.5 gives 0
        // and 1, which differ, so it goes out as a double, while 7 gives 7 twice.
        if (a == value.toInteger(1))
            integer(a);
        else
            number(value.toDouble());
        return;
    }
    case QJsonValue::String:
        string(value.toString());
        return;
    case QJsonValue::Array: {
        beginArray();
        for (const QJsonValue element : value.toArray())
            this->value(element);
        endArray();
        return;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        std::sort(keys.begin(), keys.end());
        beginObject();
        for (const QString& name : std::as_const(keys)) {
            key(name);
            this->value(object.value(name));
        }
        endObject();
        return;
    }
    }
}

} // namespace orvanta
