/*
 * Tests the JSON codec in both directions: values are coded, sent through real JSON text and read
 * back, and bad input has to give a DecodeError with the right reason and path. Single values come
 * first (integers, dates, URLs). Records follow, where ObjectReader, listOf and readRecord are
 * combined and each adds its part to the error path.
 */
#include "common/json_codec.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <cstdint>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvanta {
namespace {

// Through the JSON text and back, as a written file would go.
QJsonValue throughText(const QJsonValue& value)
{
    // QJsonDocument holds only an object or an array at the top, so a single value needs a
    // wrapper.
    QJsonObject wrapper{{u"v"_s, value}};
    const QByteArray text = QJsonDocument(wrapper).toJson(QJsonDocument::Indented);
    return QJsonDocument::fromJson(text).object().value(u"v"_s);
}

QJsonValue parsed(const char* jsonValue)
{
    // Splices the literal in as raw text, so a test controls the exact spelling of a number, such
    // as 4.0 or 1e300. The parse itself must succeed, which leaves any rejection to the codec.
    const QByteArray text = QByteArray("{\"v\":") + jsonValue + "}";
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << jsonValue;
    return doc.object().value(u"v"_s);
}

TEST(JsonCodec, UnsignedIntegersRoundTripExactlyThroughText)
{
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // The largest signed value is the last one coded as a number; 1ull << 63 is the first that has
    // to travel as text.
    const std::uint64_t cases[] = {0,
                                   1,
                                   (1ull << 53) + 1, // first integer a double cannot hold
                                   std::uint64_t(std::numeric_limits<std::int64_t>::max()),
                                   1ull << 63,
                                   0xF0E1D2C3B4A59687ull,
                                   max};
    for (std::uint64_t value : cases) {
        const auto back = json::readUInt64(throughText(json::uint64Value(value)), u"v"_s);
        ASSERT_TRUE(back.has_value()) << value;
        EXPECT_EQ(*back, value);
    }
    // Within the signed range the coded form is a plain JSON number.
    EXPECT_TRUE(json::uint64Value(42).isDouble());
    // A trip through a double would turn the last digit into 2, since 9007199254740993 is 2^53 +
    // 1.
    EXPECT_EQ(QJsonDocument(QJsonObject{{u"v"_s, json::uint64Value((1ull << 53) + 1)}})
                  .toJson(QJsonDocument::Compact),
              "{\"v\":9007199254740993}");
}

TEST(JsonCodec, UnsignedIntegerRejectsWhatItCannotReadExactly)
{
    // The quoted entries show that text is accepted in one form only: no leading zero, sign or
    // exponent, and nothing above 18446744073709551615.
    const char* rejected[] = {
        "-1",
        "1.5",
        "18446744073709551615", // parsed as an approximate double
        "\"42\"",               // text only above the signed range
        "\"018446744073709551615\"",
        "\"18446744073709551616\"",
        "\"-9223372036854775809\"",
        "\"1e19\"",
        "true",
        "null",
        "[1]",
    };
    for (const char* text : rejected) {
        const auto result = json::readUInt64(parsed(text), u"v"_s);
        ASSERT_FALSE(result.has_value()) << text;
        EXPECT_EQ(result.error().reason, DecodeError::Reason::wrongKind) << text;
    }
    // This is one above the signed maximum, so it is the smallest value accepted as text. In the
    // line after it, 4.0 passes because the value is whole, however it is spelled.
    EXPECT_EQ(json::readUInt64(parsed("\"9223372036854775808\""), u"v"_s), 1ull << 63);
    EXPECT_EQ(json::readUInt64(parsed("4.0"), u"v"_s), 4u);
}

TEST(JsonCodec, SignedIntegersAreWholeNumbersInRange)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    // An empty expected value means the read must fail. 9223372036854775808 is one past the
    // maximum and must be refused, not clamped or wrapped.
    const Case cases[] = {
        {"0", 0},
        {"-12", -12},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"7.0", 7},
        {"7.5", std::nullopt},
        {"1e300", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"\"7\"", std::nullopt},
        {"false", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto result = json::readInt64(parsed(c.text), u"v"_s);
        if (c.expected)
            EXPECT_EQ(result, *c.expected) << c.text;
        else
            EXPECT_FALSE(result.has_value()) << c.text;
    }
}

TEST(JsonCodec, DatesAreIsoTextWithZoneAndComeBackInUtc)
{
    // One date has whole seconds and the other 250 ms, so the round trip below also covers the
    // fraction.
    const QDateTime whole(QDate(2024, 5, 1), QTime(10, 20, 30), Qt::UTC);
    const QDateTime withMs(QDate(1999, 12, 31), QTime(23, 59, 59, 250), Qt::UTC);
    EXPECT_EQ(json::dateValue(whole).toString(), u"2024-05-01T10:20:30Z"_s);
    // The same instant at +02:00 reads 12:20:30 on the clock, yet it must be written as 10:20:30Z.
    EXPECT_EQ(json::dateValue(whole.toOffsetFromUtc(7200)).toString(), u"2024-05-01T10:20:30Z"_s);
    for (const QDateTime& date : {whole, withMs}) {
        const auto back = json::readDate(throughText(json::dateValue(date)), u"d"_s);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, date);
        // QDateTime compares instants, so the equality above would also hold for a date in another
        // zone.
        EXPECT_EQ(back->timeSpec(), Qt::UTC);
    }
    EXPECT_EQ(json::readDate(u"2024-05-01T12:20:30+02:00"_s, u"d"_s), whole);

    // Each of these is a string, so the kind is right and only the content is bad: no zone, no
    // time, month 13, a word, and empty text. A number, further down, gives wrongKind instead.
    for (const QString& text : {u"2024-05-01T10:20:30"_s, u"2024-05-01"_s,
                                u"2024-13-01T00:00:00Z"_s, u"yesterday"_s, QString()}) {
        const auto result = json::readDate(text, u"d"_s);
        ASSERT_FALSE(result.has_value()) << text.toStdString();
        EXPECT_EQ(result.error().reason, DecodeError::Reason::invalidValue);
    }
    EXPECT_EQ(json::readDate(QJsonValue(12.0), u"d"_s).error().reason,
              DecodeError::Reason::wrongKind);
}

TEST(JsonCodec, UrlsKeepTheirPathThroughText)
{
    // Left unescaped, "#" would start a fragment and cut the path short, and "%" would start an
    // escape.
    const QUrl url = QUrl::fromLocalFile(u"/home/u/Pictures/Ferien 2024/Straße #1 100%.jpg"_s);
    const auto back = json::readUrl(throughText(json::urlValue(url)), u"u"_s);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->toLocalFile(), url.toLocalFile());
    EXPECT_FALSE(json::readUrl(u""_s, u"u"_s).has_value());
    EXPECT_FALSE(json::readUrl(u"http://exa mple.com/%zz"_s, u"u"_s).has_value());
    EXPECT_FALSE(json::readUrl(QJsonValue(true), u"u"_s).has_value());
}

// One plain field and one list, enough to cause an error at a key and at an index inside an array.
struct Pair {
    QString name;
    QList<std::int64_t> numbers;
};

} // namespace

// A specialization has to be declared in the template's own namespace, not in an unnamed one, so
// the unnamed namespace is closed around it. It must also come before the first use of
// fromJson<Pair>.
template <>
Decoded<Pair> fromJson<Pair>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    Pair pair;
    pair.name = in.required(u"name"_s, json::readString);
    pair.numbers = in.required(u"numbers"_s, json::listOf(json::readInt64));
    // Both fields are read before this single check, and the reader keeps the first error. A bad
    // name is therefore reported even when numbers is bad too.
    if (!in.ok())
        return std::unexpected(in.error());
    return pair;
}

namespace {

TEST(JsonCodec, ErrorsNameThePathOfTheFirstBadValue)
{
    const QJsonObject good{{u"name"_s, u"a"_s}, {u"numbers"_s, QJsonArray{1, 2}}};
    const QJsonObject badElement{{u"name"_s, 5}, {u"numbers"_s, QJsonArray{1, u"x"_s}}};
    const QJsonObject missing{{u"numbers"_s, QJsonArray{}}};

    const auto list =
        json::listOf(json::readRecord<Pair>)(QJsonArray{good, badElement}, u"pairs"_s);
    // The good record at index 0 decodes, so the error comes from index 1. There both name and
    // numbers are wrong, and name is read first.
    ASSERT_FALSE(list.has_value());
    EXPECT_EQ(list.error().path, u"pairs[1].name"_s) << "the first failing key wins";
    EXPECT_EQ(list.error().reason, DecodeError::Reason::wrongKind);

    const auto nested = json::readRecord<Pair>(
        QJsonObject{{u"name"_s, u"b"_s}, {u"numbers"_s, QJsonArray{1, u"x"_s}}}, u"outer"_s);
    // The path grows from the outside in: the caller's key, then the field, then the index of "x".
    EXPECT_EQ(nested.error().path, u"outer.numbers[1]"_s);

    const auto absent = fromJson<Pair>(missing);
    EXPECT_EQ(absent.error().reason, DecodeError::Reason::missingKey);
    EXPECT_TRUE(absent.error().userMessage().contains(u"\"name\""_s));

    const auto fine = fromJson<Pair>(good);
    ASSERT_TRUE(fine.has_value());
    EXPECT_EQ(fine->numbers, (QList<std::int64_t>{1, 2}));
}

TEST(JsonCodec, OptionalKeysMayBeMissingOrNullButNotWrong)
{
    const QJsonObject object{{u"null"_s, QJsonValue::Null}, {u"wrong"_s, 3}, {u"text"_s, u"t"_s}};
    json::ObjectReader in(object);
    EXPECT_EQ(in.optional(u"absent"_s, json::readString), std::nullopt);
    EXPECT_EQ(in.optional(u"null"_s, json::readString), std::nullopt);
    EXPECT_EQ(in.optional(u"text"_s, json::readString), u"t"_s);
    // Checked before the wrong key is read, to show that a missing key and a null leave no error
    // behind.
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.optional(u"wrong"_s, json::readString), std::nullopt);
    ASSERT_FALSE(in.ok());
    EXPECT_EQ(in.error().path, u"wrong"_s);
}

} // namespace
} // namespace orvanta
