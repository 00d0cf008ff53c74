/*
 * Builds a small TIFF directory by hand and reads its entries back through TiffBytes, ending with
 * offsets at which a read would leave the buffer.
 */
#include "platform/tiff_bytes.h"

#include "support/tiff_builder.h"

#include <gtest/gtest.h>

using namespace orvanta;
using test::putU16;
using test::putU32;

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
    // The four 12-byte entries start at 8, 20, 32 and 44, so the values they point to begin at 56.
    const quint32 data = 8 + 4 * 12;
    entry(1, 5, 1, data);
    entry(2, 10, 1, data + 8);
    // Two SHORTs fit in the four-byte value field itself, so no offset is stored: 100 is the high
    // half and comes first in big-endian order.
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
    // The buffer ends at 80: an entry at 74 has only 6 of its 12 bytes, and a u32 at 77 has 3 of
    // its 4.
    EXPECT_FALSE(t.entryValue(b.size() - 6).isValid());
    EXPECT_FALSE(t.u32(b.size() - 3));
    EXPECT_FALSE(t.u16(-1));
}
