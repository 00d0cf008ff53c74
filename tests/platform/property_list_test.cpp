#include "platform/property_list.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <limits>

namespace orvanta {
namespace {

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
    root.insert("name", PropertyListValue(QString::fromUtf8("Fotos · Ünïcode ✓ 𝄞")));
    root.insert("empty", PropertyListValue(QString()));
    root.insert("ratio", PropertyListValue(0.1));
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
    for (std::int64_t n :
         {std::int64_t(0), std::int64_t(255), std::int64_t(256), std::int64_t(65535),
          std::int64_t(65536), std::int64_t(4294967295), std::int64_t(4294967296), std::int64_t(-1),
          std::numeric_limits<std::int64_t>::min()})
        numbers.emplace_back(n);
    PropertyListValue::Dictionary many;
    for (int i = 0; i < 40'000; ++i)
        many.emplace_back(QString("key-%1").arg(i), PropertyListValue(QByteArray(i % 20, char(i))));
    PropertyListValue root = PropertyListValue::dictionary();
    root.insert("numbers", PropertyListValue(std::move(numbers)));
    root.insert("many", PropertyListValue(std::move(many)));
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
    EXPECT_EQ(number.find(u"x"), nullptr);

    PropertyListValue dict = PropertyListValue::dictionary();
    dict.insert("a", PropertyListValue(1));
    dict.insert("a", PropertyListValue(2));
    ASSERT_EQ(dict.asDictionary()->size(), 1u);
    EXPECT_EQ(dict.find(u"a")->toInteger(), 2);
}

TEST(PropertyList, DamagedOrForeignBytesAreRefusedWithoutCrashing)
{
    const QByteArray good = *writeBinaryPropertyList(sample());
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
        QByteArray damaged = good;
        damaged[i] = char(damaged[i] ^ 0x5a);
        (void)readPropertyList(damaged);
    }
}

TEST(PropertyList, RefusesToWriteWhatTheFormatCannotHold)
{
    PropertyListValue withNul = PropertyListValue::dictionary();
    withNul.insert("text", PropertyListValue(QString::fromUtf8("a\0b", 3)));
    EXPECT_FALSE(writeBinaryPropertyList(withNul));

    PropertyListValue keyWithNul = PropertyListValue::dictionary();
    keyWithNul.insert(QString::fromUtf8("k\0", 2), PropertyListValue(1));
    EXPECT_FALSE(writeBinaryPropertyList(keyWithNul));

    const PropertyListValue farFuture(QDateTime(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(writeBinaryPropertyList(farFuture));
    EXPECT_FALSE(writeBinaryPropertyList(PropertyListValue(QDateTime())));
}

TEST(PropertyList, RefusesNestingBeyondItsDepthLimit)
{
    PropertyListValue deep = PropertyListValue::array();
    for (int i = 0; i < 300; ++i) {
        PropertyListValue outer = PropertyListValue::array();
        outer.append(std::move(deep));
        deep = std::move(outer);
    }
    EXPECT_FALSE(writeBinaryPropertyList(deep));
}

} // namespace
} // namespace orvanta
