/*
 * Fuzzes the property list reader by a round trip: whatever it accepts must survive being written
 * and read again, as binary and as XML. The target joins seeds from a sample value, a dictionary
 * of format fragments, the check and a summary; the last two share one tally. The functions at the
 * end list the reader targets by name and build the one asked for.
 */
#include "platform/property_list.h"
#include "support/reader_fuzz.h"

#include <limits>
#include <memory>

namespace orvanta::test {

namespace {

// Counts the inputs that the reader accepted, which shows whether a run got past the parser's
// first checks.
struct ListTally {
    std::int64_t read = 0;
};

// Builds one nested value with data, reals, a date, booleans, integers, strings and containers,
// including an empty string, array and dictionary. The reals 123.5 and -0.25 are exact in binary.
PropertyListValue everyKind()
{
    using Value = PropertyListValue;
    Value inner = Value::dictionary();
    inner.insert(QStringLiteral("hash"), Value(QByteArray::fromHex("00ff10203040")));
    inner.insert(QStringLiteral("variance"), Value(123.5));
    inner.insert(QStringLiteral("when"),
                 Value(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)));
    Value list = Value::array();
    list.append(Value(true));
    list.append(Value(false));
    list.append(Value(std::int64_t(-1)));
    list.append(Value(std::numeric_limits<std::int64_t>::max()));
    list.append(Value(std::int64_t(300)));
    list.append(Value(-0.25));
    list.append(Value(QString()));
    // Has characters outside ASCII and the markup characters that XML must escape.
    list.append(Value(QStringLiteral("caf\u00e9 \u2713 <&>")));
    list.append(Value::array());
    Value root = Value::dictionary();
    root.insert(QStringLiteral("version"), Value(3));
    root.insert(QStringLiteral("entries"), list);
    root.insert(QStringLiteral("/photos/IMG_0001.HEIC|2024"), inner);
    root.insert(QStringLiteral("empty"), Value::dictionary());
    return root;
}

QList<QByteArray> listSeeds()
{
    QList<QByteArray> seeds;
    // Two values in two formats give up to four seeds; the second is a bare string, so a root that
    // is no container is covered too. A form that cannot be written is left out.
    for (const PropertyListValue& value : {everyKind(), PropertyListValue(QStringLiteral("one"))}) {
        if (const auto binary = writeBinaryPropertyList(value))
            seeds.append(*binary);
        if (const auto xml = writeXmlPropertyList(value))
            seeds.append(*xml);
    }
    return seeds;
}

QList<QByteArray> listDictionary()
{
    QList<QByteArray> words;
    // Besides the tags there are values at the edges: 9223372036854775808 is one more than the
    // largest signed 64-bit integer, and -1e309 is beyond the range of a double.
    for (const char* word : {"bplist00",
                             "<dict>",
                             "</dict>",
                             "<array>",
                             "</array>",
                             "<key>",
                             "</key>",
                             "<string>",
                             "</string>",
                             "<integer>",
                             "</integer>",
                             "<real>",
                             "</real>",
                             "<data>",
                             "</data>",
                             "<date>",
                             "</date>",
                             "<true/>",
                             "<false/>",
                             "<array/>",
                             "<dict/>",
                             "&amp;",
                             "&#0;",
                             "&#x10FFFF;",
                             "<![CDATA[",
                             "]]>",
                             "<!--",
                             "-->",
                             "9223372036854775808",
                             "-1e309",
                             "nan",
                             "2024-05-06T07:08:09Z",
                             "AAAA"})
        words.append(word);
    // Spelled in hex because some hold zero bytes, at which a C string would end.
    for (const char* hex : {"00", "08", "0f", "10", "13", "1f", "23", "33", "4f10", "5f10", "6f10",
                            "a1", "d1", "ffffffffffffffff", "0000000000000000"})
        words.append(QByteArray::fromHex(hex));
    return words;
}

// Returns an empty string when the input passes and a message when a rule is broken. Rejected
// input passes as well, since most mutated bytes are no list. A null tally just isn't counted.
QString checkList(const QByteArray& input, ListTally* tally)
{
    const std::optional<PropertyListValue> value = readPropertyList(input);
    if (!value)
        return {};
    if (tally)
        ++tally->read;
    // What reads is written again (binary, as the application saves) and reads back the same:
    // compared as written, so that a real that is not a number compares equal to itself.
    const std::optional<QByteArray> binary = writeBinaryPropertyList(*value);
    if (!binary)
        return QStringLiteral("a list that reads cannot be written again");
    const std::optional<PropertyListValue> back = readPropertyList(*binary);
    if (!back)
        return QStringLiteral("a list written again does not read back");
    // Both sides are optionals, so a second write that fails also counts as different.
    if (writeBinaryPropertyList(*back) != binary)
        return QStringLiteral("a list written again reads back different");
    const std::optional<QByteArray> xml = writeXmlPropertyList(*value);
    if (!xml)
        return QStringLiteral("a list that reads cannot be written as XML");
    const std::optional<PropertyListValue> fromXml = readPropertyList(*xml);
    // The value from XML is written as binary and held against the first binary form, so the two
    // formats are compared by content and not by their bytes.
    if (!fromXml || writeBinaryPropertyList(*fromXml) != binary)
        return QStringLiteral("a list written as XML reads back different");
    return {};
}

} // namespace

FuzzTarget propertyListFuzzTarget()
{
    FuzzTarget target;
    target.name = QStringLiteral("property_list");
    target.seeds = listSeeds();
    target.dictionary = listDictionary();
    // Both lambdas hold the pointer, so the tally outlives this function, and each call makes a
    // target with its own count.
    auto tally = std::make_shared<ListTally>();
    target.check = [tally](const QByteArray& input) { return checkList(input, tally.get()); };
    target.summary = [tally] { return QStringLiteral("%1 read").arg(tally->read); };
    return target;
}

// Each name here has its branch in readerFuzzTarget; a new target needs both, or it is either
// listed and not found or never listed.
QStringList readerFuzzTargetNames()
{
    return {QStringLiteral("heif"), QStringLiteral("jpeg_header"), QStringLiteral("property_list")};
}

std::optional<FuzzTarget> readerFuzzTarget(const QString& name)
{
    if (name == u"heif")
        return heifFuzzTarget();
    if (name == u"jpeg_header")
        return jpegHeaderFuzzTarget();
    if (name == u"property_list")
        return propertyListFuzzTarget();
    // The names are compared exactly, case included, and an unknown one gives no target.
    return std::nullopt;
}

} // namespace orvanta::test
