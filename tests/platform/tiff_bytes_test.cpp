#include "platform/apple_maker_note.h"
#include "platform/icc_profile.h"
#include "platform/tiff_bytes.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace orvanta;

namespace {

void putU16(QByteArray& b, quint16 v, bool big = true)
{
    char raw[2];
    big ? qToBigEndian(v, raw) : qToLittleEndian(v, raw);
    b.append(raw, 2);
}

void putU32(QByteArray& b, quint32 v, bool big = true)
{
    char raw[4];
    big ? qToBigEndian(v, raw) : qToLittleEndian(v, raw);
    b.append(raw, 4);
}

// An Apple maker note with one ASCII entry (tag 17) and one SLONG entry (tag 1).
QByteArray makerNote(const QByteArray& identifier, bool big = true)
{
    QByteArray note("Apple iOS\0", 10);
    putU16(note, 1);
    note.append(big ? "MM" : "II");
    putU16(note, 2, big);
    const quint32 dataOffset = 14 + 2 + 2 * 12 + 4;
    putU16(note, 1, big);
    putU16(note, 9, big);
    putU32(note, 1, big);
    putU32(note, quint32(-5), big);
    putU16(note, 17, big);
    putU16(note, 2, big);
    putU32(note, quint32(identifier.size() + 1), big);
    putU32(note, dataOffset, big);
    putU32(note, 0, big);
    note.append(identifier).append('\0');
    return note;
}

} // namespace

TEST(AppleMakerNote, ReadsTheEntriesInEitherByteOrder)
{
    for (bool big : {true, false}) {
        const QVariantMap map = parseAppleMakerNote(makerNote("ABCD-1234", big));
        EXPECT_EQ(map.value("17"), QVariant(QStringLiteral("ABCD-1234")));
        EXPECT_EQ(map.value("1"), QVariant(qint64(-5)));
    }
}

TEST(AppleMakerNote, IgnoresWhatIsNotANoteOrPointsOutsideIt)
{
    const QByteArray good = makerNote("ABCD-1234");
    EXPECT_TRUE(parseAppleMakerNote({}).isEmpty());
    EXPECT_TRUE(parseAppleMakerNote("Nikon\0\2\0\0\0MM").isEmpty());
    EXPECT_TRUE(parseAppleMakerNote(QByteArray(good).replace(0, 5, "Apfel")).isEmpty());
    // Cut inside the text the entry points to: that entry is left out, the other stays.
    const QVariantMap cut = parseAppleMakerNote(good.left(good.size() - 4));
    EXPECT_FALSE(cut.contains("17"));
    EXPECT_EQ(cut.value("1"), QVariant(qint64(-5)));
    // An entry count far beyond the data.
    QByteArray many = good;
    many[14] = '\xFF';
    many[15] = '\xFF';
    EXPECT_TRUE(parseAppleMakerNote(many).isEmpty());
}

TEST(TiffBytes, ReadsValueKindsAndStaysInsideTheBuffer)
{
    // Entries: RATIONAL 1/250, SRATIONAL -1/3, SHORT[2] {100, 200}, RATIONAL with 0 denominator.
    QByteArray b(8, '\0');
    auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        putU16(b, tag);
        putU16(b, type);
        putU32(b, count);
        putU32(b, value);
    };
    const quint32 data = 8 + 4 * 12;
    entry(1, 5, 1, data);
    entry(2, 10, 1, data + 8);
    entry(3, 3, 2, (100u << 16) | 200u);
    entry(4, 5, 1, data + 16);
    putU32(b, 1);
    putU32(b, 250);
    putU32(b, quint32(-1));
    putU32(b, 3);
    putU32(b, 7);
    putU32(b, 0);
    const TiffBytes t(b, TiffBytes::Order::big);
    EXPECT_DOUBLE_EQ(t.entryValue(8).toDouble(), 0.004);
    EXPECT_DOUBLE_EQ(t.entryValue(20).toDouble(), -1.0 / 3);
    EXPECT_EQ(t.entryValue(32), QVariant(QVariantList{qint64(100), qint64(200)}));
    EXPECT_FALSE(t.entryValue(44).isValid());
    EXPECT_FALSE(t.entryValue(b.size() - 6).isValid());
    EXPECT_FALSE(t.u32(b.size() - 3));
    EXPECT_FALSE(t.u16(-1));
}

namespace {

QByteArray iccProfile(const QByteArray& descTag)
{
    QByteArray p(128, '\0');
    putU32(p, 1);
    p.append("desc");
    putU32(p, 128 + 4 + 12);
    putU32(p, quint32(descTag.size()));
    p.append(descTag);
    return p;
}

} // namespace

TEST(IccProfile, ReadsTheDescriptionInBothForms)
{
    QByteArray v2("desc\0\0\0\0", 8);
    putU32(v2, 17);
    v2.append("sRGB IEC61966-2.1").append('\0');
    EXPECT_EQ(iccProfileDescription(iccProfile(v2)), QStringLiteral("sRGB IEC61966-2.1"));

    const QString name = QStringLiteral("Display P3");
    QByteArray v4("mluc\0\0\0\0", 8);
    putU32(v4, 1);
    putU32(v4, 12);
    v4.append("enUS");
    putU32(v4, quint32(name.size() * 2));
    putU32(v4, 28);
    for (QChar c : name)
        putU16(v4, c.unicode());
    EXPECT_EQ(iccProfileDescription(iccProfile(v4)), name);

    EXPECT_FALSE(iccProfileDescription({}));
    EXPECT_FALSE(iccProfileDescription(iccProfile("XYZ \0\0\0\0")));
    QByteArray lying("desc\0\0\0\0", 8);
    putU32(lying, 100000);
    EXPECT_FALSE(iccProfileDescription(iccProfile(lying)));
}
