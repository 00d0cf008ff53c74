/*
 * Checks that symbol names resolve to single glyphs of the icon font and that drawing them gives
 * ink in the requested colour, size and weight. The first test follows a name to its ligature
 * text, then to the glyphs Qt lays out for it, without drawing anything. The other two render
 * through Symbols::pixmap or Symbols::paint and count or sum pixels, so they notice blank or
 * wrongly coloured icons but not a wrong shape. An unknown name must give an empty ligature and
 * leave the target untouched.
 */
#include "ui/kit/symbols.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

namespace orvanta {
namespace {

// Every symbol name the views use. A view that names a symbol missing here draws nothing, so a
// new name must be added to the table (and here).
// clang-format off
const char* const kUsedNames[] = {
    "aqi.medium", "arrow.clockwise", "arrow.down", "arrow.down.circle", "arrow.down.circle.fill",
    "arrow.down.right.and.arrow.up.left", "arrow.left", "arrow.right", "arrow.up.arrow.down.square",
    "arrow.up.left.and.arrow.down.right", "arrow.uturn.backward", "calendar", "camera",
    "camera.metering.center.weighted", "camera.metering.spot", "camera.metering.unknown", "camera.viewfinder",
    "chart.bar", "checkmark", "checkmark.circle", "checkmark.circle.fill", "checkmark.rectangle.stack",
    "checkmark.shield", "chevron.down", "chevron.left", "chevron.right", "chevron.up", "circle", "clock",
    "clock.arrow.circlepath", "doc", "doc.on.doc", "doc.on.doc.fill", "ellipsis.circle", "equal.square",
    "exclamationmark.circle", "exclamationmark.circle.fill", "exclamationmark.triangle",
    "exclamationmark.triangle.fill", "externaldrive.badge.exclamationmark", "eye", "face.smiling", "film",
    "folder", "folder.badge.gearshape", "folder.badge.plus", "folder.fill", "gear", "gearshape.2", "hand.draw", "house.fill",
    "info.circle", "info.circle.fill", "internaldrive", "line.3.horizontal", "list.bullet",
    "list.bullet.rectangle", "livephoto", "livephoto.play", "lock", "lock.fill", "lock.open", "lock.shield.fill",
    "magnifyingglass", "map", "mappin.circle.fill", "minus.circle", "minus.circle.fill", "minus.magnifyingglass",
    "party.popper", "person.2.circle", "person.circle", "person.crop.circle.badge.questionmark", "photo",
    "photo.badge.arrow.down", "photo.badge.checkmark", "photo.badge.exclamationmark", "photo.badge.plus",
    "photo.on.rectangle", "photo.on.rectangle.angled", "photo.stack", "play.circle", "play.circle.fill",
    "play.fill", "plus.circle", "plus.magnifyingglass", "questionmark.circle", "questionmark.circle.fill",
    "rectangle", "rectangle.arrowtriangle.2.outward", "rectangle.grid.2x2", "rectangle.on.rectangle",
    "rectangle.split.2x1", "rectangle.stack", "sidebar.right", "slider.horizontal.3",
    "slider.horizontal.below.rectangle", "sparkles", "square.and.arrow.down", "square.and.arrow.up",
    "square.grid.3x3", "star", "star.fill", "sun.max", "trash", "trash.fill", "trash.slash", "video",
    "wand.and.stars", "xmark", "xmark.circle", "xmark.circle.fill",
};
// clang-format on

TEST(Symbols, EveryUsedNameIsMappedToOneGlyphOfTheIconFont)
{
    // Stops here when the font is absent, because otherwise the loop below would report a failure
    // for name after name with the same cause.
    ASSERT_FALSE(Symbols::fontFamily().isEmpty()) << "the Material Icons font is not installed";
    const QFont font = Symbols::font(24);
    for (const char* name : kUsedNames) {
        const QString ligature = Symbols::ligature(QString::fromLatin1(name));
        ASSERT_FALSE(ligature.isEmpty()) << "no icon for symbol " << name;
        // The font must turn the ligature text into exactly one glyph; otherwise the icon would
        // show as letters.
        QTextLayout layout(ligature, font);
        // glyphRuns() has nothing to return until a line has been created between beginLayout()
        // and endLayout(), so skipping these calls would give a count of 0.
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            glyphs += static_cast<int>(run.glyphIndexes().size());
            // Qt silently substitutes another font for characters the requested one lacks. A
            // single glyph from such a fallback would pass the count below, so the family is
            // compared as well.
            EXPECT_EQ(run.rawFont().familyName(), Symbols::fontFamily()) << name;
        }
        EXPECT_EQ(glyphs, 1) << name << " → " << ligature.toStdString();
    }
    // The loop proved that the listed names are mapped; equal counts add the other direction, so a
    // table entry that is not listed above also fails.
    EXPECT_EQ(Symbols::names().size(), static_cast<qsizetype>(std::size(kUsedNames)));
    EXPECT_TRUE(Symbols::ligature(u"no.such.symbol").isEmpty());
}

TEST(Symbols, DrawsTintedInkAtAnySizeAndNothingForUnknownNames)
{
    for (qreal size : {8.0, 17.0, 48.0}) {
        const QPixmap pix = Symbols::pixmap(u"trash", size, QColor(255, 0, 0), 1.0);
        const QImage image = pix.toImage();
        int red = 0, other = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Antialiased edges are partly transparent, so only pixels with more than half
                // opacity are judged. The conditional picks which of the two counters is
                // incremented: strong red with little green and blue goes to red, and anything
                // else counts as a wrong tint.
                if (c.alpha() > 128)
                    (c.red() > 200 && c.green() < 60 && c.blue() < 60 ? red : other)++;
            }
        EXPECT_GT(red, 0) << size;
        EXPECT_EQ(other, 0) << size;
        // The side is the size rounded up to whole pixels; 17.0 gives a 17 by 17 image.
        EXPECT_EQ(image.size(), QSize(int(std::ceil(size)), int(std::ceil(size))));
    }

    QImage blank(20, 20, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so without this fill the alpha check below could
    // fail on leftover data.
    blank.fill(Qt::transparent);
    QPainter painter(&blank);
    Symbols::paint(painter, QRectF(0, 0, 20, 20), u"no.such.symbol", Qt::white, 20);
    painter.end();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(qAlpha(blank.pixel(x, y)), 0);
}

TEST(Symbols, HeavierWeightsDrawMoreInk)
{
    // Adds up alpha instead of counting pixels, so a stroke edge that goes from alpha 100 to 200
    // counts as more ink even when the number of touched pixels stays the same. Size and colour
    // are fixed, which leaves the weight as the only difference between two results.
    auto ink = [](QFont::Weight weight) {
        const QImage image = Symbols::pixmap(u"checkmark", 32, Qt::white, 1.0, weight).toImage();
        long sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qAlpha(image.pixel(x, y));
        return sum;
    };
    EXPECT_GT(ink(QFont::DemiBold), ink(QFont::Normal));
}

} // namespace
} // namespace orvanta
