/*
 * Draws named symbols with the Material Icons font. A name is looked up in a fixed table to get a
 * ligature, a word that the font's shaping replaces with a single icon, and paint() fills the
 * outline of that text. pixmap() keeps rendered results in Qt's pixmap cache, and drawCached() and
 * icon() build on it. The font is located on first use and its family name is kept; without a
 * font, or for an unknown name, painting leaves the target untouched.
 */
#include "ui/kit/symbols.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <cmath>
#include <mutex>

namespace orvanta {

namespace {

// Plain character pointers let the table be a compile-time constant; table() converts it to
// QString for lookup.
struct SymbolEntry {
    const char* name;
    const char* ligature;
};

// Symbol name → Material Icons ligature. Outline and filled pairs map to the outline and filled
// icons where the font has both.
constexpr SymbolEntry kSymbols[] = {
    {"aqi.medium", "lens_blur"},
    {"arrow.clockwise", "refresh"},
    {"arrow.down", "arrow_downward"},
    {"arrow.down.circle", "arrow_circle_down"},
    {"arrow.down.circle.fill", "download_for_offline"},
    {"arrow.down.right.and.arrow.up.left", "close_fullscreen"},
    {"arrow.left", "arrow_back"},
    {"arrow.right", "arrow_forward"},
    {"arrow.up.arrow.down.square", "swap_vert"},
    {"arrow.up.left.and.arrow.down.right", "open_in_full"},
    {"arrow.uturn.backward", "undo"},
    {"calendar", "calendar_today"},
    {"camera", "photo_camera"},
    {"camera.metering.center.weighted", "center_focus_strong"},
    {"camera.metering.spot", "blur_on"},
    {"camera.metering.unknown", "blur_off"},
    {"camera.viewfinder", "screenshot_monitor"},
    {"chart.bar", "bar_chart"},
    {"checkmark", "check"},
    {"checkmark.circle", "check_circle_outline"},
    {"checkmark.circle.fill", "check_circle"},
    {"checkmark.rectangle.stack", "fact_check"},
    {"checkmark.shield", "verified_user"},
    {"chevron.down", "expand_more"},
    {"chevron.left", "chevron_left"},
    {"chevron.right", "chevron_right"},
    {"chevron.up", "expand_less"},
    {"circle", "radio_button_unchecked"},
    {"clock", "schedule"},
    {"clock.arrow.circlepath", "history"},
    {"doc", "insert_drive_file"},
    {"doc.on.doc", "content_copy"},
    {"doc.on.doc.fill", "file_copy"},
    {"ellipsis.circle", "pending"},
    {"equal.square", "drag_handle"},
    {"exclamationmark.circle", "error_outline"},
    {"exclamationmark.circle.fill", "error"},
    {"exclamationmark.triangle", "warning_amber"},
    {"exclamationmark.triangle.fill", "warning"},
    {"externaldrive.badge.exclamationmark", "sd_card_alert"},
    {"eye", "visibility"},
    {"face.smiling", "emoji_emotions"},
    {"film", "movie"},
    {"folder", "folder_open"},
    {"folder.badge.gearshape", "rule_folder"},
    {"folder.badge.plus", "create_new_folder"},
    {"folder.fill", "folder"},
    {"gear", "settings"},
    {"gearshape.2", "miscellaneous_services"},
    {"hand.draw", "gesture"},
    {"house.fill", "home"},
    {"info.circle", "info_outline"},
    {"info.circle.fill", "info"},
    {"internaldrive", "storage"},
    {"line.3.horizontal", "menu"},
    {"list.bullet", "format_list_bulleted"},
    {"list.bullet.rectangle", "list_alt"},
    {"livephoto", "motion_photos_on"},
    {"livephoto.play", "slow_motion_video"},
    {"lock", "lock_outline"},
    {"lock.fill", "lock"},
    {"lock.open", "lock_open"},
    {"lock.shield.fill", "security"},
    {"magnifyingglass", "search"},
    {"map", "map"},
    {"mappin.circle.fill", "location_on"},
    {"minus.circle", "remove_circle_outline"},
    {"minus.circle.fill", "remove_circle"},
    {"minus.magnifyingglass", "zoom_out"},
    {"party.popper", "celebration"},
    {"person.2.circle", "supervised_user_circle"},
    {"person.circle", "account_circle"},
    {"person.crop.circle.badge.questionmark", "no_accounts"},
    {"photo", "image"},
    {"photo.badge.arrow.down", "system_update_alt"},
    {"photo.badge.checkmark", "library_add_check"},
    {"photo.badge.exclamationmark", "broken_image"},
    {"photo.badge.plus", "add_photo_alternate"},
    {"photo.on.rectangle", "photo_library"},
    {"photo.on.rectangle.angled", "collections"},
    {"photo.stack", "burst_mode"},
    {"play.circle", "play_circle_outline"},
    {"play.circle.fill", "play_circle_filled"},
    {"play.fill", "play_arrow"},
    {"plus.circle", "add_circle_outline"},
    {"plus.magnifyingglass", "zoom_in"},
    {"questionmark.circle", "help_outline"},
    {"questionmark.circle.fill", "help"},
    {"rectangle", "crop_landscape"},
    {"rectangle.arrowtriangle.2.outward", "aspect_ratio"},
    {"rectangle.grid.2x2", "grid_view"},
    {"rectangle.on.rectangle", "filter_none"},
    {"rectangle.split.2x1", "compare"},
    {"rectangle.stack", "auto_awesome_motion"},
    {"sidebar.right", "menu_open"},
    {"slider.horizontal.3", "tune"},
    {"slider.horizontal.below.rectangle", "linear_scale"},
    {"sparkles", "auto_awesome"},
    {"square.and.arrow.down", "save_alt"},
    {"square.and.arrow.up", "ios_share"},
    {"square.grid.3x3", "grid_on"},
    {"star", "star_border"},
    {"star.fill", "star"},
    {"sun.max", "wb_sunny"},
    {"trash", "delete_outline"},
    {"trash.fill", "delete"},
    {"trash.slash", "restore_from_trash"},
    {"video", "videocam"},
    {"wand.and.stars", "auto_fix_high"},
    {"xmark", "close"},
    {"xmark.circle", "highlight_off"},
    {"xmark.circle.fill", "cancel"},
};

const QHash<QString, QString>& table()
{
    // Built on the first call, and the language guarantees that this happens once even with
    // several threads. A name listed twice in the array would keep its later ligature here, yet
    // appear twice in names().
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const SymbolEntry& e : kSymbols)
            m.insert(QString::fromLatin1(e.name), QString::fromLatin1(e.ligature));
        return m;
    }();
    return map;
}

constexpr const char* kFontPath =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

QString loadFontFamily()
{
    if (QFile::exists(QString::fromLatin1(kFontPath))) {
        // If the file cannot be loaded, the id is -1 and the family list is empty, so the search
        // goes on with the installed fonts below.
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontPath));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            return families.first();
    }
    // Installed elsewhere: fontconfig may still know it.
    if (QFontDatabase::families().contains(QStringLiteral("Material Icons")))
        return QStringLiteral("Material Icons");
    qWarning("Material Icons font not found; symbols will not be drawn");
    // An empty family is the sign for "no font" that paint() checks before drawing.
    return {};
}

// Extra outline width, in em, for weights the font does not have.
qreal strokeForWeight(QFont::Weight weight, qreal pixelSize)
{
    if (weight <= QFont::Normal)
        return 0;
    // The outline grows in proportion to the distance from Normal. DemiBold is 600 between Normal
    // at 400 and Bold at 700, so at 24 pixels it gets 24 * 0.045 * 200 / 300 = 0.72 pixels.
    // Weights beyond Bold continue on the same line.
    const qreal above =
        static_cast<qreal>(static_cast<int>(weight) - static_cast<int>(QFont::Normal));
    const qreal range = static_cast<int>(QFont::Bold) - static_cast<int>(QFont::Normal);
    return pixelSize * 0.045 * above / range;
}

} // namespace

QString Symbols::ligature(QStringView name)
{
    // The match is exact, including case; an unknown name gives an empty string.
    return table().value(name.toString());
}

QStringList Symbols::names()
{
    QStringList list;
    for (const SymbolEntry& e : kSymbols)
        list.append(QString::fromLatin1(e.name));
    return list;
}

QString Symbols::fontFamily()
{
    static std::once_flag once;
    static QString family;
    // The search runs once per process, and a failed one is remembered as well, so a font
    // installed later is picked up after a restart. The first call needs a running GUI
    // application, because the font database depends on it.
    std::call_once(once, [] { family = loadFontFamily(); });
    return family;
}

QFont Symbols::font(qreal pixelSize)
{
    QFont font(fontFamily());
    // Font sizes are whole pixels of at least 1: 12.6 becomes 13 and 0.2 becomes 1, while an
    // infinite or NaN size falls back to 16.
    font.setPixelSize(
        std::max(1, static_cast<int>(std::lround(std::isfinite(pixelSize) ? pixelSize : 16))));
    font.setHintingPreference(QFont::PreferNoHinting);
    // Without merging, Qt does not fetch missing glyphs from another font, which could show the
    // ligature's word in ordinary letters.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void Symbols::paint(QPainter& painter, const QRectF& box, QStringView name, const QColor& color,
                    qreal pixelSize, QFont::Weight weight)
{
    const QString text = ligature(name);
    // These checks come before font(), whose fallbacks would otherwise turn a zero or non-finite
    // size into a visible symbol.
    if (text.isEmpty() || fontFamily().isEmpty() || !std::isfinite(pixelSize) || pixelSize <= 0)
        return;
    const QFont f = font(pixelSize);
    QPainterPath path;
    // Text shaping turns the whole word into one glyph here. Using an outline instead of drawing
    // text allows the heavier weights to be stroked.
    path.addText(0, 0, f, text);
    // Centre the icon's em box (its advance by its ascent and descent), not its ink, so that
    // symbols of different shapes line up the way the font designed them.
    const QFontMetricsF metrics(f);
    const qreal width = metrics.horizontalAdvance(text);
    // The y value is the baseline. With an ascent of 20 and a descent of 4 it lies 8 below the
    // centre, so the em box reaches 12 above and 12 below it.
    const QPointF origin(box.center().x() - width / 2,
                         box.center().y() + (metrics.ascent() - metrics.descent()) / 2);
    path.translate(origin);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(color);
    // Uses the rounded size of the font, so the stroke fits the glyph that was really laid out.
    // The pen is centred on the outline, so half its width thickens the shape outwards.
    const qreal stroke = strokeForWeight(weight, f.pixelSize());
    if (stroke > 0)
        painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        painter.setPen(Qt::NoPen);
    painter.drawPath(path);
    painter.restore();
}

QPixmap Symbols::pixmap(QStringView name, qreal pixelSize, const QColor& color,
                        qreal devicePixelRatio, QFont::Weight weight)
{
    // A zero, negative or non-finite ratio would give an unusable pixmap size, so it is treated as
    // 1.
    const qreal dpr =
        devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    const int side = std::max(1, static_cast<int>(std::ceil(pixelSize)));
    // The colour is written with its alpha, so translucent variants get entries of their own, as
    // do different pixel ratios and weights.
    const QString key = QStringLiteral("orvanta-symbol:%1:%2:%3:%4:%5")
                            .arg(name.toString())
                            .arg(side)
                            .arg(color.rgba(), 8, 16)
                            .arg(dpr)
                            .arg(static_cast<int>(weight));
    QPixmap cached;
    // Qt may drop entries when the cache is full, so a miss is normal and simply renders the
    // symbol again.
    if (QPixmapCache::find(key, &cached))
        return cached;

    // The pixmap has side * dpr device pixels, for example 32 for a side of 16 at ratio 2. Setting
    // the ratio lets the painter below keep working in logical units from 0 to 16.
    QPixmap pix(QSize(side, side) * dpr);
    pix.setDevicePixelRatio(dpr);
    // A new pixmap has undefined contents. The clear fill also means that an unknown symbol yields
    // a blank image of the expected size.
    pix.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is shared with the cache; copying it
        // while it is still being painted on must be avoided.
        QPainter p(&pix);
        paint(p, QRectF(0, 0, side, side), name, color, pixelSize, weight);
    }
    QPixmapCache::insert(key, pix);
    return pix;
}

void Symbols::drawCached(QPainter& painter, const QRectF& box, QStringView name,
                         const QColor& color, qreal pixelSize)
{
    // Rendering at the target's own ratio maps pixmap pixels one to one on an unscaled painter. A
    // painter without a device counts as ratio 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap cached = pixmap(name, pixelSize, color, ratio);
    // The size in logical units is needed for centring: 32 device pixels at ratio 2 take up 16
    // units in the box.
    const QSizeF logical = cached.deviceIndependentSize();
    painter.drawPixmap(
        QPointF(box.center().x() - logical.width() / 2, box.center().y() - logical.height() / 2),
        cached);
}

QIcon Symbols::icon(QStringView name, const QColor& color, qreal pixelSize)
{
    QIcon result;
    // Two renderings of the same logical size let QIcon choose a sharp one for normal and for
    // double-density screens.
    result.addPixmap(pixmap(name, pixelSize, color, 1.0));
    result.addPixmap(pixmap(name, pixelSize, color, 2.0));
    return result;
}

} // namespace orvanta
