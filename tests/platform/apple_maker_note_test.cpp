#include "platform/apple_maker_note.h"

#include "support/tiff_builder.h"

#include <gtest/gtest.h>

#include <QVariantMap>

using namespace orvanta;
using test::putU16;
using test::putU32;

namespace {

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

} // namespace
