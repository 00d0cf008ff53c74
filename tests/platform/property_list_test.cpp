/*
 * Drives the property list writers and the reader against each other: values go out in binary or
 * XML form, come back through readPropertyList, and must compare equal. The remaining tests feed
 * the reader damaged bytes and hand-built lists, where binaryList and ref assemble object tables
 * the writer would not produce. Refusal shows as an empty result, so those tests check that no
 * value comes back, and near them stand similar shapes within the limits that must still be read.
 */
#include "platform/property_list.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <limits>
#include <vector>

namespace orvanta {
namespace {

// Gathers the values most likely to be lost on the way: both ends of the 64-bit range, an empty
// text, empty bytes and an empty dictionary. 0.1 has no exact binary form, so it compares equal
// after the XML trip only if enough digits are written.
PropertyListValue sample()
{
    PropertyListValue::Array list;
    list.emplace_back(true);
    list.emplace_back(false);
    list.emplace_back(std::int64_t(-5));
    list.emplace_back(std::numeric_limits<std::int64_t>::max());
    list.emplace_back(std::numeric_limits<std::int64_t>::min());

    PropertyListValue root = PropertyListValue::dictionary();
    root.insert("version", PropertyListValue(1));
    // The last character lies beyond U+FFFF and takes two UTF-16 units, so a count of characters
    // and a count of units differ here.
    root.insert("name", PropertyListValue(QString::fromUtf8("Fotos · Ünïcode ✓ 𝄞")));
    root.insert("empty", PropertyListValue(QString()));
    root.insert("ratio", PropertyListValue(0.1));
    // The explicit length keeps the leading zero byte, at which a plain C string would end.
    root.insert("bytes", PropertyListValue(QByteArray("\x00\x01\xff", 3)));
    root.insert("noBytes", PropertyListValue(QByteArray()));
    root.insert("when",
                PropertyListValue(QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15), Qt::UTC)));
    root.insert("list", PropertyListValue(std::move(list)));
    root.insert("nested", PropertyListValue::dictionary());
    return root;
}

TEST(PropertyList, BinaryAndXmlFormsRoundTripEveryKindOfValue)
{
    const PropertyListValue value = sample();
    const auto binary = writeBinaryPropertyList(value);
    ASSERT_TRUE(binary);
    EXPECT_TRUE(binary->startsWith("bplist00"));

    const auto xml = writeXmlPropertyList(value);
    ASSERT_TRUE(xml);
    EXPECT_TRUE(xml->contains("<plist"));

    // The binary form keeps fractions of a second (the XML form stores whole seconds).
    const QDateTime precise(QDate(1999, 12, 31), QTime(23, 59, 59, 250), Qt::UTC);
    // The binary form counts seconds from the start of 2001, so this date is stored as
    // -31622400.75: the 366 days of 2000 plus three quarters of a second. A double holds that
    // exactly, which lets the test ask for equality.
    const auto preciseRead = readPropertyList(*writeBinaryPropertyList(PropertyListValue(precise)));
    ASSERT_TRUE(preciseRead);
    EXPECT_EQ(preciseRead->toDate(), precise);

    for (const QByteArray& bytes : {*binary, *xml}) {
        const auto read = readPropertyList(bytes);
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->asDictionary());
        // Dictionaries come back in the file's order, so compare entry by entry.
        ASSERT_EQ(read->asDictionary()->size(), value.asDictionary()->size());
        for (const auto& [key, expected] : *value.asDictionary()) {
            const PropertyListValue* actual = read->find(key);
            ASSERT_NE(actual, nullptr) << key.toStdString();
            EXPECT_EQ(*actual, expected) << key.toStdString();
        }
    }
}

TEST(PropertyList, LargeListsLongValuesAndEveryIntegerWidthRoundTrip)
{
    // Past 255 and 65,535 objects the references widen; past 14 bytes or items the lengths
    // move out of the marker byte.
    PropertyListValue::Array numbers;
    // The values stand on both sides of the width edges: 255 is the last to fit one byte and 256
    // needs two, 65535 and 65536 do the same for two and four, 4294967295 and 4294967296 for four
    // and eight.
    for (std::int64_t n :
         {std::int64_t(0), std::int64_t(255), std::int64_t(256), std::int64_t(65535),
          std::int64_t(65536), std::int64_t(4294967295), std::int64_t(4294967296), std::int64_t(-1),
          std::numeric_limits<std::int64_t>::min()})
        numbers.emplace_back(n);
    PropertyListValue::Dictionary many;
    // A key and a value per entry make 80,000 objects when stored separately. The byte lengths run
    // from 0 to 19, so they fall on both sides of the 14 that fit in the marker.
    for (int i = 0; i < 40'000; ++i)
        many.emplace_back(QString("key-%1").arg(i), PropertyListValue(QByteArray(i % 20, char(i))));
    PropertyListValue root = PropertyListValue::dictionary();
    root.insert("numbers", PropertyListValue(std::move(numbers)));
    root.insert("many", PropertyListValue(std::move(many)));
    // U+263A is not ASCII, so the text takes the UTF-16 form, and its length of 70,000 no longer
    // fits in two bytes.
    root.insert("long", PropertyListValue(QString(70'000, QChar(0x263a))));
    root.insert("blob", PropertyListValue(QByteArray(70'000, 'b')));

    const auto bytes = writeBinaryPropertyList(root);
    ASSERT_TRUE(bytes);
    const auto read = readPropertyList(*bytes);
    ASSERT_TRUE(read);
    for (const auto& [key, expected] : *root.asDictionary())
        EXPECT_EQ(*read->find(key), expected) << key.toStdString();
}

TEST(PropertyList, TypedReadsDoNotConvertBetweenTypes)
{
    const PropertyListValue number(std::int64_t(3));
    EXPECT_EQ(number.toInteger(), 3);
    EXPECT_FALSE(number.toReal());
    EXPECT_FALSE(number.toString());
    EXPECT_FALSE(number.toBool());
    // Looking up a key in something that is no dictionary gives null, so callers may chain a
    // lookup without checking the type first.
    EXPECT_EQ(number.find(u"x"), nullptr);

    PropertyListValue dict = PropertyListValue::dictionary();
    dict.insert("a", PropertyListValue(1));
    // A repeated key replaces the earlier value in place of adding a second entry.
    dict.insert("a", PropertyListValue(2));
    ASSERT_EQ(dict.asDictionary()->size(), 1u);
    EXPECT_EQ(dict.find(u"a")->toInteger(), 2);
}

TEST(PropertyList, DamagedOrForeignBytesAreRefusedWithoutCrashing)
{
    const QByteArray good = *writeBinaryPropertyList(sample());
    // The two cuts of the good list lose its end, from which a binary list is read. The XML case
    // has a key without a value and a dictionary that is never closed.
    const QList<QByteArray> bad = {
        QByteArray(),
        QByteArray("not a property list"),
        QByteArray("bplist00"),
        good.left(good.size() / 2),
        good.left(good.size() - 10),
        QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key></plist>"),
    };
    for (const QByteArray& bytes : bad)
        EXPECT_FALSE(readPropertyList(bytes)) << bytes.left(40).toHex().constData();

    // Every single flipped byte of the trailer and offset table is either refused or read.
    for (qsizetype i = good.size() - 40; i < good.size(); ++i) {
        // A fresh copy per round keeps the damage to one byte. The last 40 bytes are the 32 of the
        // trailer and 8 of the offset table. Some changes still leave a readable list, so the
        // result is dropped and only a normal return counts.
        QByteArray damaged = good;
        damaged[i] = char(damaged[i] ^ 0x5a);
        (void)readPropertyList(damaged);
    }
}

TEST(PropertyList, RefusesToWriteWhatTheFormatCannotHold)
{
    PropertyListValue withNul = PropertyListValue::dictionary();
    // The length of 3 carries the NUL into the text; without it the text would end after "a".
    withNul.insert("text", PropertyListValue(QString::fromUtf8("a\0b", 3)));
    EXPECT_FALSE(writeBinaryPropertyList(withNul));

    PropertyListValue keyWithNul = PropertyListValue::dictionary();
    keyWithNul.insert(QString::fromUtf8("k\0", 2), PropertyListValue(1));
    EXPECT_FALSE(writeBinaryPropertyList(keyWithNul));

    const PropertyListValue farFuture(QDateTime(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(writeBinaryPropertyList(farFuture));
    // A default-constructed QDateTime is invalid and names no moment that could be written.
    EXPECT_FALSE(writeBinaryPropertyList(PropertyListValue(QDateTime())));
}

TEST(PropertyList, RefusesNestingBeyondItsDepthLimit)
{
    PropertyListValue deep = PropertyListValue::array();
    for (int i = 0; i < 300; ++i) {
        // Each round wraps the list so far in a new array, giving 301 arrays in the end. Moving
        // avoids copying the whole chain at every level.
        PropertyListValue outer = PropertyListValue::array();
        outer.append(std::move(deep));
        deep = std::move(outer);
    }
    EXPECT_FALSE(writeBinaryPropertyList(deep));
}

// A binary list from its objects as bytes (object i is `objects[i]`, the first is the root),
// with the given reference width; offsets take 4 bytes.
QByteArray binaryList(const std::vector<QByteArray>& objects, int refSize = 1)
{
    QByteArray out("bplist00");
    std::vector<quint32> offsets;
    for (const QByteArray& object : objects) {
        // Offsets count from the start of the file, so the first object is at 8, just behind the
        // header.
        offsets.push_back(quint32(out.size()));
        out += object;
    }
    // Taken before the offsets are appended, because the trailer has to name where the table
    // begins.
    const quint64 table = quint64(out.size());
    for (quint32 offset : offsets)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((offset >> shift) & 0xff));
    // The trailer takes 32 bytes: six zeros, the offset width, the reference width, then three
    // 8-byte numbers for the object count, the root's index and the table's start. The reader
    // finds it by counting back from the end, so nothing may follow it.
    out.append(6, '\0');
    out.append(char(4));
    out.append(char(refSize));
    for (quint64 value : {quint64(objects.size()), quint64(0), table})
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xff));
    return out;
}

// Writes an object index with the high byte first, as the reader expects: index 1 is 01 at width 1
// and 00 00 00 01 at width 4. The width must match the refSize given to binaryList.
QByteArray ref(quint64 index, int refSize)
{
    QByteArray bytes;
    for (int shift = 8 * (refSize - 1); shift >= 0; shift -= 8)
        bytes.append(char((index >> shift) & 0xff));
    return bytes;
}

TEST(PropertyList, HostileBinaryListsGiveNothingAtOnce)
{
    // A dictionary whose one key is a UTF-16 text of one NUL character.
    const QByteArray nulKey = binaryList(
        {QByteArray("\xd1\x01\x02", 3), QByteArray("\x61\x00\x00", 3), QByteArray("\x09")});

    // One-element arrays nested 100,000 deep.
    std::vector<QByteArray> chain;
    // Indexes up to 100,000 do not fit in two bytes, so this chain uses references of width 4.
    constexpr int depth = 100'000;
    for (int i = 0; i < depth; ++i)
        chain.push_back(QByteArray("\xa1") + ref(quint64(i + 1), 4));
    chain.push_back(QByteArray("\x09"));

    // Arrays each holding two references to the next: 2^40 leaves when references are shared.
    std::vector<QByteArray> doubling;
    for (int i = 0; i < 40; ++i)
        doubling.push_back(QByteArray("\xa2") + ref(quint64(i + 1), 1) + ref(quint64(i + 1), 1));
    doubling.push_back(QByteArray("\x09"));

    // An array that holds itself.
    const QByteArray cycle = binaryList({QByteArray("\xa1\x00", 2)});

    // A trailer claiming far more objects than the bytes could hold.
    QByteArray manyObjects = *writeBinaryPropertyList(PropertyListValue(true));
    // The object count starts 24 bytes before the end; the root index and table start behind it
    // stay as written.
    for (int i = 0; i < 8; ++i)
        manyObjects[manyObjects.size() - 24 + i] = char(0x7f);

    // A reference to an object beyond the table, and a key that is no text.
    const QByteArray outside = binaryList({QByteArray("\xa1\x05", 2), QByteArray("\x09")});
    // The key's object is the integer 7.
    const QByteArray numberKey =
        binaryList({QByteArray("\xd1\x01\x02", 3), QByteArray("\x10\x07", 2), QByteArray("\x09")});

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"NUL key", nulKey},
        {"deep nesting", binaryList(chain, 4)},
        {"shared references", binaryList(doubling)},
        {"cycle", cycle},
        {"object count", manyObjects},
        {"reference outside", outside},
        {"number as key", numberKey},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(readPropertyList(c.bytes)) << c.name;

    // The same shapes within the limits are read.
    chain.erase(chain.begin(), chain.end() - 101);
    // The 101 objects kept are 100 arrays and the final true. Their references still hold the old
    // indexes, the first one 99,901, and would point outside the shorter table, so they are
    // numbered afresh from 1.
    for (int i = 0; i < 100; ++i)
        chain[std::size_t(i)] = QByteArray("\xa1") + ref(quint64(i + 1), 4);
    EXPECT_TRUE(readPropertyList(binaryList(chain, 4)));
    const auto key = readPropertyList(binaryList(
        {QByteArray("\xd1\x01\x02", 3), QByteArray("\x61\x00\x41", 3), QByteArray("\x09")}));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->find(u"A")->toBool(), true);
}

TEST(PropertyList, TextListsNestedBeyondTheLimitGiveNothing)
{
    // Puts `between` behind each opening tag, so the real depth stays at `depth` whatever the
    // inserted text seems to close. With the comment variant, a plain count of tags would never
    // rise above 1, though 1,000 arrays are open.
    const auto nested = [](int depth, const QByteArray& between) {
        QByteArray bytes("<?xml version=\"1.0\"?><plist version=\"1.0\">");
        for (int i = 0; i < depth; ++i)
            bytes += "<array>" + between;
        bytes += "<true/>";
        for (int i = 0; i < depth; ++i)
            bytes += "</array>";
        return bytes + "</plist>";
    };
    // A million levels (15 MB) overflowed the stack inside the text reader. Closing tags hidden
    // where a reader takes them for something else must not make the nesting look shallow.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"deep nesting", nested(1'000'000, {})},
        {"closings in comments", nested(1'000, "<!-- </array> -->")},
        {"closings in a processing instruction", nested(1'000, "<?x ></array>?>")},
        {"closings in a quoted value", nested(1'000, "<array a=\"></array>\"/>")},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(readPropertyList(c.bytes)) << c.name;

    // Within the limit the text form is read.
    const auto read = readPropertyList(nested(200, {}));
    ASSERT_TRUE(read);
    // Points into `read` and steps down one array per round; after 200 rounds it must stand on the
    // innermost boolean.
    const PropertyListValue* inner = &*read;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(inner->type(), PropertyListValue::Type::array);
        ASSERT_EQ(inner->asArray()->size(), 1u);
        inner = &inner->asArray()->front();
    }
    EXPECT_EQ(inner->toBool(), true);
}

} // namespace
} // namespace orvanta
