/*
 * Draws the rows of the video list and tells which part of a row a point lies in. For each row,
 * paint asks the source for the video, its values and its image, has VideoRowGeometry::of lay out
 * the boxes, and fills them from left to right. partAt tests those same boxes, so clicks match the
 * drawing only when both use the same row rectangle and values. Row state is read afresh at each
 * paint; the delegate itself keeps fonts, metrics and the accent, and finished thumbnails go into
 * the application-wide QPixmapCache.
 */
#include "ui/compression/video_row_delegate.h"

#include "model/photo_item.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <cmath>

namespace orvanta {

namespace {

// The four fixed columns and the four gaps between them take 22 + 80 + 120 + 150 + 4 × 12 = 420
// pixels; the text column gets what remains.
constexpr int kCheckbox = 22;
// Half of the 160×100 stills in each direction, so at a pixel ratio of 2 they are drawn without
// scaling.
constexpr int kThumbWidth = 80;
constexpr int kThumbHeight = 50;
constexpr int kActionWidth = 150;
constexpr int kSizeWidth = 120;
constexpr int kGap = 12;

// The width paintLabel takes for a symbol and a text.
int labelWidth(const QString& symbol, const QString& text, const QFontMetricsF& metrics)
{
    const int symbolSize = int(std::ceil(metrics.height())) - 2;
    // Must repeat paintLabel's arithmetic, or labels aligned to the right would be cut or leave a
    // gap. With a height of 15.2 the symbol is 14 wide, so a text of 40.3 gives 14 + 3 + 41 + 1 =
    // 59.
    return (symbol.isEmpty() ? 0 : symbolSize + 3) +
           int(std::ceil(metrics.horizontalAdvance(text))) + 1;
}

// Draws a symbol and a text side by side from `x`; returns the x after them.
int paintLabel(QPainter& painter, int x, int centerY, const QString& symbol, const QString& text,
               const QFont& font, const QFontMetricsF& metrics, const QColor& color, int maxRight)
{
    const int lineHeight = int(std::ceil(metrics.height()));
    const int symbolSize = lineHeight - 2;
    if (!symbol.isEmpty()) {
        Symbols::drawCached(painter, QRectF(x, centerY - symbolSize / 2.0, symbolSize, symbolSize),
                            symbol, color, symbolSize);
        x += symbolSize + 3;
    }
    // A pixel to spare, so a text that fits is never elided by rounding.
    const int natural = int(std::ceil(metrics.horizontalAdvance(text))) + 1;
    // The text takes its natural width or what is left before maxRight, and zero once x has passed
    // it. With 42 needed and 25 left, it is elided to 25, and the returned x is maxRight.
    const int width = std::min(natural, std::max(0, maxRight - x));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(x, centerY - lineHeight / 2, width, lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     width >= natural ? text : metrics.elidedText(text, Qt::ElideRight, width));
    return x + width;
}

// The thumbnail as it is drawn: filled into the box, rounded, with the play symbol over it;
// made once per image, size and pixel ratio, so scrolling only copies pixels.
void paintThumbnailInto(QPainter& p, const QRect& box, const QImage& image)
{
    QPainterPath clip;
    clip.addRoundedRect(QRectF(box), 6, 6);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The clip stays on for all that follows, so image and placeholder alike get the rounded
    // corners.
    p.setClipPath(clip);
    if (!image.isNull()) {
        // The cached image is already filled to 160×100; scale-to-fill keeps any other size.
        const QSizeF fitted =
            QSizeF(image.size()).scaled(QSizeF(box.size()), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() + 0.5 - fitted.width() / 2,
                            box.center().y() + 0.5 - fitted.height() / 2, fitted.width(),
                            fitted.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image);
    } else {
        p.fillRect(box, white(0.07));
        const int symbol = 20;
        Symbols::paint(p,
                       QRectF(box.center().x() + 0.5 - symbol / 2.0,
                              box.center().y() + 0.5 - symbol / 2.0, symbol, symbol),
                       u"video", Theme::textTertiary(), symbol);
    }
    // The play symbol over either, with a soft shadow.
    const int play = 24;
    const QRectF playBox(box.center().x() + 0.5 - play / 2.0, box.center().y() + 0.5 - play / 2.0,
                         play, play);
    p.setPen(Qt::NoPen);
    // Two translucent discs, 22 pixels wide at alpha 84 and 18 wide at alpha 128, overlap into a
    // shadow that is darker towards the middle and keeps the white symbol readable on bright
    // frames.
    p.setBrush(QColor(0, 0, 0, 84));
    p.drawEllipse(playBox.adjusted(1, 1, -1, -1).translated(0, 0.5));
    p.setBrush(QColor(0, 0, 0, 128));
    p.drawEllipse(playBox.adjusted(3, 3, -3, -3));
    Symbols::paint(p, playBox, u"play.circle.fill", Qt::white, play);
    p.restore();
}

} // namespace

// Works inwards from both ends: checkbox and thumbnail from the left, action and sizes from the
// right, the text between. For an inner width of 800 starting at 0, the thumbnail begins at 34,
// the text at 126 with a width of 380, the sizes at 518 and the action at 650.
VideoRowGeometry VideoRowGeometry::of(const QRect& row, const VideoRowValues& values)
{
    VideoRowGeometry g;
    g.row = row;
    const QRect inner = row.adjusted(padding, 0, -padding, 0);
    const int cy = inner.center().y();
    g.checkbox = QRect(inner.left(), cy - kCheckbox / 2, kCheckbox, kCheckbox);
    // QRect::right() is the last pixel inside the box, hence the + 1 wherever a neighbour or a
    // right-aligned box is placed.
    g.thumbnail =
        QRect(g.checkbox.right() + 1 + kGap, cy - kThumbHeight / 2, kThumbWidth, kThumbHeight);
    g.action = QRect(inner.right() + 1 - kActionWidth, inner.top(), kActionWidth, inner.height());
    g.size = QRect(g.action.left() - kGap - kSizeWidth, inner.top(), kSizeWidth, inner.height());
    // Below 420 pixels of inner width the difference turns negative; the clamp leaves the text an
    // empty box instead.
    g.text =
        QRect(g.thumbnail.right() + 1 + kGap, inner.top(),
              std::max(0, g.size.left() - kGap - g.thumbnail.right() - 1 - kGap), inner.height());
    switch (values.action) {
    case VideoRowAction::compress:
        g.actionControl = QRect(g.action.right() + 1 - 84, cy - 12, 84, 24);
        break;
    case VideoRowAction::running:
        // The cancel control after the fraction.
        g.actionControl = QRect(g.action.right() + 1 - 20, cy - 10, 20, 20);
        break;
    case VideoRowAction::resultActions:
        // The menu after the check.
        g.actionControl = QRect(g.action.right() + 1 - 24, cy - 12, 24, 24);
        break;
    // The remaining actions have no control of their own, and the null rectangle tells partAt so.
    default:
        break;
    }
    return g;
}

// The values must be those the geometry was built from. Whether the checkbox or the button is
// enabled is not looked at: the result says where the point lies, and the caller decides if it may
// act.
VideoRowGeometry::Part VideoRowGeometry::partAt(const QPoint& point,
                                                const VideoRowValues& values) const
{
    // Four extra pixels on each side make a 30 pixel target of the 22 pixel box; the gap of 12
    // keeps it clear of the thumbnail.
    if (checkbox.adjusted(-4, -4, 4, 4).contains(point))
        return Part::checkbox;
    if (thumbnail.contains(point))
        return Part::thumbnail;
    if (!actionControl.isNull() && actionControl.contains(point))
        return Part::action;
    // A failed row shows a label without a control, so its whole action column answers, beyond the
    // label's own width too.
    if (values.action == VideoRowAction::failed && action.contains(point))
        return Part::action;
    return Part::none;
}

// Built once so that painting a row creates no fonts. The metrics are made from the font members,
// and members initialise in the order of their declaration, so the fonts must stay declared before
// them.
VideoRowDelegate::Fonts::Fonts()
    : name(TextStyles::font(TextStyle::body, QFont::Medium))
    , caption(TextStyles::font(TextStyle::caption))
    , caption2(TextStyles::font(TextStyle::caption2))
    , subheadline(TextStyles::font(TextStyle::subheadline))
    , nameMetrics(name)
    , captionMetrics(caption)
    , caption2Metrics(caption2)
    , subheadlineMetrics(subheadline)
    , captionMetricsF(caption)
{
}

VideoRowDelegate::VideoRowDelegate(const VideoRowSource& source, QColor accent, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_source(source)
    , m_accent(std::move(accent))
{
}

QSize VideoRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height is fixed, so no row's content has to be measured for the layout.
    return QSize(option.rect.width(), VideoRowGeometry::rowHeight);
}

QColor VideoRowDelegate::toneColor(RowTone tone, const QColor& accent)
{
    switch (tone) {
    case RowTone::secondary:
        return Theme::textSecondary();
    case RowTone::tertiary:
        return Theme::textTertiary();
    case RowTone::green:
        return Theme::systemGreen();
    case RowTone::orange:
        return Theme::systemOrange();
    case RowTone::red:
        return Theme::systemRed();
    case RowTone::accent:
        return accent;
    }
    // Reached only by a value outside the enumerators; leaving out a default lets the compiler
    // point at a tone without a case.
    return Theme::textSecondary();
}

void VideoRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const int row = index.row();
    // Checked before the source is asked for the row, since an index may no longer fit a list that
    // has become shorter.
    if (row < 0 || row >= m_source.videoCount())
        return;
    const PhotoItem& item = m_source.videoAt(row);
    const VideoRowValues values = m_source.rowValues(row);
    const VideoRowGeometry g = VideoRowGeometry::of(option.rect, values);
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // Odd rows lie on a faint band the full width; a checked row on the accent.
    if (row % 2 == 1)
        p.fillRect(option.rect, white(0.04));
    if (values.isChecked) {
        // A copy, so the transparency set next does not stick to the accent used elsewhere.
        QColor fill = m_accent;
        fill.setAlphaF(0.10f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(option.rect.adjusted(VideoRowGeometry::padding - 8, 3,
                                                         -(VideoRowGeometry::padding - 8), -3)),
                             6, 6);
        p.fillPath(shape, fill);
    }

    // Checkbox.
    {
        QColor color = values.isChecked ? m_accent : Theme::textSecondary();
        // Multiplying keeps a transparency the colour already has: an alpha of 0.6 becomes 0.24.
        if (!values.checkboxEnabled)
            color.setAlphaF(color.alphaF() * 0.4f);
        Symbols::drawCached(p, QRectF(g.checkbox),
                            values.isChecked ? u"checkmark.circle.fill" : u"circle", color,
                            g.checkbox.height());
    }
    paintThumbnail(p, g.thumbnail, m_source.thumbnailAt(row));
    paintText(p, g, item, values);
    paintSizes(p, g.size, values);
    paintAction(p, g, values);
    p.restore();
}

void VideoRowDelegate::paintThumbnail(QPainter& p, const QRect& box, const QImage& image) const
{
    // The ratio is part of the cache key, so a window moved to a screen of another density gets
    // its own sharp pixmap. At a ratio of 2 the 80×50 box is rendered as 160×100 pixels.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // A null image's key is 0: every row without a frame yet shares the placeholder.
    const QString key = QStringLiteral("video-row-thumbnail:%1:%2x%3:%4")
                            .arg(image.cacheKey())
                            .arg(box.width())
                            .arg(box.height())
                            .arg(ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(box.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap's pixels are uninitialised, and those outside the rounded corners are never
        // painted.
        pixmap.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the pixmap is shared with the cache.
            QPainter into(&pixmap);
            paintThumbnailInto(into, QRect(QPoint(0, 0), box.size()), image);
        }
        // The cache may refuse or later drop an entry; the local pixmap is drawn regardless, and a
        // later paint renders it again.
        QPixmapCache::insert(key, pixmap);
    }
    p.drawPixmap(box.topLeft(), pixmap);
}

void VideoRowDelegate::paintText(QPainter& p, const VideoRowGeometry& g, const PhotoItem& item,
                                 const VideoRowValues& values) const
{
    const QFont& nameFont = m_fonts.name;
    const QFont& caption = m_fonts.caption;
    const QFontMetrics& nm = m_fonts.nameMetrics;
    const QFontMetrics& cm = m_fonts.captionMetrics;
    const QFontMetricsF& cmf = m_fonts.captionMetricsF;
    // Centres the name, a gap of 4 and the caption line as one block: with heights 18 and 15 that
    // is 37, so the name starts 18 above the centre.
    const int top = g.text.center().y() - (nm.height() + 4 + cm.height()) / 2;
    p.setFont(nameFont);
    p.setPen(Theme::textPrimary());
    // Eliding in the middle keeps the start of the name and its extension visible.
    p.drawText(QRect(g.text.left(), top, g.text.width(), nm.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               nm.elidedText(item.fileName, Qt::ElideMiddle, g.text.width()));

    const int badgeY = top + nm.height() + 4 + cm.height() / 2;
    const int right = g.text.right();
    // Each label starts where the one before it ended, plus 10. Without a duration nothing is
    // added, and the pixel size moves to the left edge.
    int x = g.text.left();
    const QString duration = item.durationText();
    if (!duration.isEmpty())
        x = paintLabel(p, x, badgeY, QStringLiteral("clock"), duration, caption, cmf,
                       Theme::textSecondary(), right) +
            10;
    x = paintLabel(p, x, badgeY, QStringLiteral("rectangle.arrowtriangle.2.outward"),
                   pixelSizeText(item), caption, cmf, Theme::textSecondary(), right) +
        10;
    if (values.badge != VideoRowBadge::none) {
        const VideoRowBadgeStyle style = badgeStyle(values.badge);
        paintLabel(p, x, badgeY, style.symbol, style.text, caption, cmf,
                   toneColor(style.tone, m_accent), right);
    }
}

void VideoRowDelegate::paintSizes(QPainter& p, const QRect& box, const VideoRowValues& values) const
{
    const QFont& sizeFont = m_fonts.name;
    const QFont& sub = m_fonts.subheadline;
    const QFont& caption = m_fonts.caption;
    const QFontMetrics& sm = m_fonts.nameMetrics;
    const QFontMetrics& subm = m_fonts.subheadlineMetrics;
    const QFontMetrics& cm = m_fonts.captionMetrics;
    const bool hasTarget = !values.targetText.isEmpty();
    const bool hasCaption = !values.caption.isEmpty();
    // The height decides the first line's position, so a lone size sits in the middle, while one
    // with target and saving, say 18 + 16 + 15 = 49, starts 24 above it.
    const int height = sm.height() + (hasTarget ? subm.height() + cm.height() : 0) +
                       (hasCaption ? cm.height() : 0);
    int y = box.center().y() - height / 2;
    p.setFont(sizeFont);
    p.setPen(Theme::textPrimary());
    p.drawText(QRect(box.left(), y, box.width(), sm.height()), Qt::AlignRight | Qt::AlignVCenter,
               values.sizeText);
    y += sm.height();
    // A caption takes the place of the target and saving lines.
    if (hasCaption) {
        p.setFont(caption);
        p.setPen(Theme::textSecondary());
        p.drawText(QRect(box.left(), y, box.width(), cm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, values.caption);
        return;
    }
    if (!hasTarget)
        return;
    // The target is measured first because the arrow stands directly before it. With the column
    // ending at 638, a text of 60 starts at 578 and an 11 pixel arrow at 563.
    const int targetWidth = subm.horizontalAdvance(values.targetText);
    const int arrow = m_fonts.caption2Metrics.height() - 2;
    p.setFont(sub);
    p.setPen(toneColor(values.targetTone, m_accent));
    p.drawText(QRect(box.right() + 1 - targetWidth, y, targetWidth, subm.height()),
               Qt::AlignRight | Qt::AlignVCenter, values.targetText);
    Symbols::drawCached(p,
                        QRectF(box.right() + 1 - targetWidth - 4 - arrow,
                               y + (subm.height() - arrow) / 2.0, arrow, arrow),
                        u"arrow.right", Theme::textTertiary(), arrow);
    y += subm.height();
    p.setFont(caption);
    p.setPen(toneColor(values.savingTone, m_accent));
    p.drawText(QRect(box.left(), y, box.width(), cm.height()), Qt::AlignRight | Qt::AlignVCenter,
               values.savingText);
}

void VideoRowDelegate::paintAction(QPainter& p, const VideoRowGeometry& g,
                                   const VideoRowValues& values) const
{
    const QFont& caption = m_fonts.caption;
    const QFontMetricsF& cmf = m_fonts.captionMetricsF;
    const int cy = g.action.center().y();
    switch (values.action) {
    case VideoRowAction::marked:
    case VideoRowAction::keep:
    case VideoRowAction::failed:
    case VideoRowAction::exportFromPhotos: {
        const QString text = actionText(values.action);
        const QColor color = toneColor(actionTone(values.action), m_accent);
        // Placed by its measured width to end at the column's right edge; a label wider than the
        // column is capped here and its text elided by paintLabel.
        const int width =
            std::min(g.action.width(), labelWidth(actionSymbol(values.action), text, cmf));
        paintLabel(p, g.action.right() + 1 - width, cy, actionSymbol(values.action), text, caption,
                   cmf, color, g.action.right() + 1);
        break;
    }
    case VideoRowAction::running: {
        // The export's fraction as a thin bar, then the cancel control.
        const QRect control = g.actionControl;
        // The bar runs from 4 pixels inside the column to 8 before the cancel control: 118 wide in
        // a column of 150.
        const QRectF track(g.action.left() + 4, cy - 2, control.left() - 8 - g.action.left() - 4,
                           4);
        p.setPen(Qt::NoPen);
        p.setBrush(white(0.15));
        p.drawRoundedRect(track, 2, 2);
        p.setBrush(m_accent);
        // The fraction is expected between 0 and 1. The minimum of 4 keeps the rounded ends
        // visible at the start; at 0.5 a track of 118 is filled to 59.
        p.drawRoundedRect(QRectF(track.left(), track.top(),
                                 std::max(4.0, track.width() * values.runningFraction),
                                 track.height()),
                          2, 2);
        p.setFont(m_fonts.caption2);
        // The bar was drawn without a pen, and text drawn without one would not appear.
        p.setPen(Theme::textSecondary());
        // The fraction is cut, not rounded, so 0.999 still reads 99% and 100% appears only at the
        // full value.
        p.drawText(QRectF(track.left(), cy - 18, track.width(), 14), Qt::AlignCenter,
                   QStringLiteral("%1%").arg(int(values.runningFraction * 100)));
        Symbols::drawCached(p, QRectF(control), u"xmark.circle.fill", Theme::textSecondary(),
                            control.height());
        break;
    }
    case VideoRowAction::resultActions: {
        const QRect menu = g.actionControl;
        const int check = 20;
        // The check lies outside actionControl, so only the menu beside it answers clicks.
        Symbols::drawCached(p, QRectF(menu.left() - 6 - check, cy - check / 2.0, check, check),
                            u"checkmark.circle.fill", Theme::systemGreen(), check);
        Symbols::drawCached(p, QRectF(menu.adjusted(2, 2, -2, -2)), u"ellipsis.circle",
                            Theme::textSecondary(), menu.height() - 4);
        break;
    }
    case VideoRowAction::compress: {
        // The half pixel inset puts the outline's one pixel stroke on whole pixels instead of
        // blurring it across two.
        const QRectF button = QRectF(g.actionControl).adjusted(0.5, 0.5, -0.5, -0.5);
        // A disabled button keeps its place and fades as a whole: the outline drops from 0.18 to
        // 0.072 and the fill from 0.10 to 0.04.
        const double opacity = values.compressEnabled ? 1.0 : 0.4;
        p.setPen(QPen(white(0.18 * opacity), 1));
        p.setBrush(white(0.10 * opacity));
        p.drawRoundedRect(button, 6, 6);
        QColor text = Theme::textPrimary();
        text.setAlphaF(float(text.alphaF() * opacity));
        p.setPen(text);
        p.setFont(m_fonts.subheadline);
        p.drawText(button, Qt::AlignCenter, actionText(values.action));
        break;
    }
    case VideoRowAction::nothing:
        break;
    }
}

} // namespace orvanta
