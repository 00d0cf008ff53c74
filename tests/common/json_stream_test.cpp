/*
 * Tests JsonWriter and JsonReader, separately and against each other. The writer appends to a byte
 * array that the caller owns; its output is checked as text, then parsed by both Qt and
 * JsonReader. The reader is run over whole values through readValue and then member by member, and
 * finish() has the last word on whether the input was valid.
 */
#include "common/json_reader.h"
#include "common/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvanta {
namespace {

QByteArray written(const QJsonValue& value)
{
    QByteArray out;
    JsonWriter writer(out);
    writer.value(value);
    EXPECT_FALSE(writer.failed()) << writer.error().toStdString();
    return out;
}

std::optional<QJsonValue> read(const QByteArray& bytes)
{
    JsonReader reader(bytes);
    auto value = reader.readValue();
    // One good value is not enough: finish() must succeed too, so text left over after it, as in
    // "[] []", counts as a failure.
    if (!value || !reader.finish())
        return std::nullopt;
    return value;
}

TEST(JsonWriter, EscapesTextSortsKeysAndReadsBackAsWritten)
{
    const QJsonObject inner{{"b", 1}, {"a", QJsonArray{}}};
    const QJsonObject document{
        {"zeta", QString::fromUtf8("a/b \"q\" \\ tab\t nl\n \x01 é 😀")},
        {"alpha", inner},
        {"whole", 32},
        {"fraction", 0.1},
        {"big", qint64(9007199254740993)},
        {"list", QJsonArray{true, false, QJsonValue::Null, QJsonObject{}}},
    };
    const QByteArray bytes = written(document);

    // Every "/" escaped, nothing else of the text left raw that JSON forbids.
    EXPECT_FALSE(bytes.contains("a/b"));
    EXPECT_TRUE(bytes.contains(R"(a\/b \"q\" \\ tab\t nl\n \u0001 )"));
    EXPECT_TRUE(bytes.contains(QString::fromUtf8("é 😀").toUtf8())) << "UTF-8, not \\u escapes";
    // Keys sorted at every level; whole numbers without a fraction.
    EXPECT_LT(bytes.indexOf("\"alpha\""), bytes.indexOf("\"big\""));
    EXPECT_LT(bytes.indexOf("\"a\""), bytes.indexOf("\"b\""));
    // The comma is certain because "zeta" sorts after "whole".
    EXPECT_TRUE(bytes.contains("\"whole\": 32,\n"));
    EXPECT_TRUE(bytes.contains("9007199254740993")) << "integers are not rounded through a double";
    // Fixes the layout: two spaces for each level, and an empty array kept on one line.
    EXPECT_TRUE(bytes.contains("\n  \"alpha\": {\n    \"a\": []")) << bytes.toStdString();

    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << bytes.toStdString();
    // Qt's parser is an independent judge, so a mistake shared by our writer and reader would
    // still show.
    EXPECT_EQ(parsed.object(), document);
    EXPECT_EQ(read(bytes), QJsonValue(document)) << "our reader agrees";
}

TEST(JsonWriter, RefusesNumbersJsonCannotHold)
{
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        QByteArray out;
        JsonWriter writer(out);
        writer.beginArray();
        writer.number(1.5);
        writer.number(bad);
        writer.endArray();
        // Asked only after endArray, so the failure caused by the bad number has to outlast later
        // calls.
        EXPECT_TRUE(writer.failed());
    }
}

TEST(JsonReader, DecodesEscapesAndUnicode)
{
    const auto value = read(R"(["a\/b", "\u00e9\ud83d\ude00", "\"\\\b\f\n\r\t", "é", -0.5e2, 0])");
    ASSERT_TRUE(value);
    const QJsonArray array = value->toArray();
    EXPECT_EQ(array[0].toString(), "a/b");
    EXPECT_EQ(array[1].toString(), QString::fromUtf8("é😀"));
    EXPECT_EQ(array[2].toString(), "\"\\\b\f\n\r\t");
    EXPECT_EQ(array[3].toString(), QString::fromUtf8("é"));
    EXPECT_EQ(array[4].toDouble(), -50);
    EXPECT_TRUE(array[5].isDouble());
}

TEST(JsonReader, AcceptsOnlyStrictJson)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {R"({"a": [1, 2.5, -3e-2, true, false, null, "x", {}]})", true},
        {" \n\t[] \r\n", true},
        {"[1,]", false},
        {R"({"a": 1,})", false},
        {"[01]", false},
        {"[1.]", false},
        {"[.5]", false},
        {"[+1]", false},
        {"[1e]", false},
        {"[1e999]", false},
        {"[NaN]", false},
        {"// note\n[]", false},
        {"\xEF\xBB\xBF[]", false},
        {"[] []", false},
        {"[\"unterminated]", false},
        {"[\"tab\tinside\"]", false},
        {"[\"\\x\"]", false},
        {"[\"\\u12\"]", false},
        {"[\"\\ud83d\"]", false},
        {"[\"\\ude00\"]", false},
        {"[\"\xC3\x28\"]", false},
        {"[\"\xED\xA0\x80\"]", false},
        {"{\"a\" 1}", false},
        {"{1: 2}", false},
        {"[tru]", false},
        {"", false},
        {"[", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(QByteArray(c.text)).has_value(), c.accepted) << c.text;

    // The brackets balance, so depth is the only ground for refusal; one level less is accepted
    // below.
    const QByteArray deep = QByteArray(JsonReader::maximumDepth + 1, '[') +
                            QByteArray(JsonReader::maximumDepth + 1, ']');
    EXPECT_FALSE(read(deep)) << "nesting is bounded";
    const QByteArray allowed =
        QByteArray(JsonReader::maximumDepth, '[') + QByteArray(JsonReader::maximumDepth, ']');
    EXPECT_TRUE(read(allowed));
}

TEST(JsonReader, PullsMembersSkipsUnknownOnesAndNamesTheFirstError)
{
    JsonReader in(R"({"skip": {"x": [1, {"y": null}]}, "names": ["a", "b"], "n": 4})");
    QStringList names;
    double n = 0;
    ASSERT_TRUE(in.beginObject());
    // Each branch consumes the value of its key before the next key is asked for. skipValue passes
    // over the nested object and array in one call.
    while (auto key = in.nextKey()) {
        if (*key == u"names") {
            ASSERT_TRUE(in.beginArray());
            while (in.nextElement())
                names.append(*in.readString());
        } else if (*key == u"n") {
            n = *in.readNumber();
        } else {
            ASSERT_TRUE(in.skipValue());
        }
    }
    EXPECT_TRUE(in.finish());
    EXPECT_EQ(names, QStringList({"a", "b"}));
    EXPECT_EQ(n, 4);

    JsonReader wrong(R"({"a": 1})");
    wrong.beginObject();
    wrong.nextKey();
    EXPECT_FALSE(wrong.readString());
    EXPECT_TRUE(wrong.failed());
    // Offsets count from zero: in {"a": 1} the brace is byte 0 and the digit 1, where a string was
    // expected, is byte 6.
    EXPECT_TRUE(wrong.error().contains("byte 6")) << wrong.error().toStdString();
    EXPECT_FALSE(wrong.finish()) << "an error stays";
}

} // namespace
} // namespace orvanta
