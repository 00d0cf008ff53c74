#pragma once

#include <QByteArrayView>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace orvanta {

// A strict pull reader of one JSON document held in memory, for files too large to go through
// QJsonDocument quickly. It accepts exactly RFC 8259 JSON: no comments, no trailing commas, no
// byte-order mark, valid UTF-8 only, and nothing but white space after the top-level value.
//
// The first error stops the reader: every later call fails and error() tells where and why.
//
//   JsonReader in(bytes);
//   if (in.beginObject())
//       while (auto key = in.nextKey())
//           if (*key == u"names") { if (in.beginArray()) while (in.nextElement()) in.readString();
//           } else in.skipValue();
//   bool ok = in.finish();
class JsonReader {
public:
    enum class Kind { object, array, string, number, boolean, null, invalid };

    // The bytes must outlive the reader.
    explicit JsonReader(QByteArrayView text);

    // Kind of the value that comes next; invalid at the end of input or after an error.
    Kind peek();

    // Opens an object; then nextKey() gives each key (and consumes its colon) until it returns
    // nothing at the closing brace. The caller reads or skips the member's value after each key.
    bool beginObject();
    std::optional<QString> nextKey();

    // Opens an array; then nextElement() is true while another element follows, false at the
    // closing bracket. The caller reads or skips the element after each true.
    bool beginArray();
    bool nextElement();

    std::optional<QString> readString();
    std::optional<double> readNumber();
    std::optional<bool> readBool();
    bool readNull();
    // Skips one value of any kind.
    bool skipValue();
    // One value of any kind as Qt holds it (whole numbers within the 64-bit range as integers).
    std::optional<QJsonValue> readValue();

    // True when no error occurred and only white space is left.
    bool finish();

    bool failed() const { return !m_error.isEmpty(); }
    // "malformed JSON at byte 12: expected a value"; empty while no error occurred.
    const QString& error() const { return m_error; }
    // Records an error found by the caller in a value that is well-formed JSON.
    void fail(const QString& why);

    static constexpr int maximumDepth = 128;

private:
    void skipWhiteSpace();
    bool expect(char c, const char* what);
    bool consumeWord(const char* word);
    std::optional<QString> parseString();

    const char* m_begin;
    const char* m_pos;
    const char* m_end;
    // Per open container: whether its first member or element has been read.
    bool m_started[maximumDepth + 1] = {};
    int m_depth = 0;
    QString m_error;
};

} // namespace orvanta
