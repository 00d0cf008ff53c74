/*
 * Builds minimal ICC profiles by hand and checks that the description is found in its ASCII and
 * its UTF-16 form, and that nothing is returned for unusable ones.
 */
#include "platform/icc_profile.h"

#include "support/tiff_builder.h"

#include <gtest/gtest.h>

using namespace orvanta;
using test::putU16;
using test::putU32;

namespace {

QByteArray iccProfile(const QByteArray& descTag)
{
    QByteArray p(128, '\0');
    putU32(p, 1);
    p.append("desc");
    // The tag follows the 128-byte header, the 4-byte tag count and one 12-byte table entry, so at
    // 144.
    putU32(p, 128 + 4 + 12);
    putU32(p, quint32(descTag.size()));
    p.append(descTag);
    return p;
}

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
    // The text starts 28 bytes into the tag: 8 + 4 + 4 + 12.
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

} // namespace
