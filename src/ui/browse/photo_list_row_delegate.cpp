/*
 * Paints the name cell of a photo table and sizes the cells around it. A paint takes a copy of the
 * row's photo, corrects its mark and lock from the app state, and then draws the selection
 * background, the thumbnail with badges, the file name and a line of status marks. The images come
 * from a shared requester, and without one a placeholder is drawn. thumbnailRect is static because
 * the table also uses it to decide whether the pointer is on the thumbnail. The caption delegate
 * at the end changes nothing but the font.
 */
#include "ui/browse/photo_list_row_delegate.h"

#include "model/photo_item.h"
#include "state/app_state.h"
#include "ui/browse/photo_badges_modifier.h"
#include "ui/browse/photo_row_source.h"
#include "ui/browse/photo_tile_painter.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/kit/shapes.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

namespace orvanta {

namespace {

constexpr qreal kStatusSpacing = 8;
constexpr qreal kLineSpacing = 1;

// Asks the model directly when it offers PhotoRowSource, which avoids wrapping the photo in a
// QVariant. If that gives no photo, PhotoItemRole is tried, and a row without either yields
// nullopt. The result is a copy, so paint may change it without touching the model.
std::optional<PhotoItem> photoOf(const QModelIndex& index)
{
    if (const auto* rows = dynamic_cast<const PhotoRowSource*>(index.model()))
        if (const PhotoItem* item = rows->photoAtRow(index.row()))
            return *item;
    const QVariant value = index.data(PhotoItemRole);
    if (value.canConvert<PhotoItem>())
        return value.value<PhotoItem>();
    return std::nullopt;
}

} // namespace

PhotoListRowDelegate::PhotoListRowDelegate(AppState& appState, ThumbnailRequester* requester,
                                           QObject* parent)
    : QStyledItemDelegate(parent)
    , m_appState(appState)
    , m_requester(requester)
{
}

// Centres the square vertically in the cell: a cell 44 high leaves (44 - 36) / 2 = 4 above it.
// PhotoTableView tests clicks and tooltips against the same rectangle, so a change here moves the
// picture and its press area together.
QRectF PhotoListRowDelegate::thumbnailRect(const QRect& cell)
{
    return QRectF(cell.left() + leadingPadding, cell.top() + (cell.height() - thumbnailSide) / 2,
                  thumbnailSide, thumbnailSide);
}

// The first two entries are symbol names and the last is text to be written out. paint tells them
// apart by comparing these exact strings, so a change here must be made there too.
QStringList PhotoListRowDelegate::statusMarks(bool isMarked, bool isLocked, bool isFromLibrary)
{
    QStringList marks;
    if (isMarked)
        marks.append(QStringLiteral("trash.fill"));
    if (isLocked)
        marks.append(QStringLiteral("lock.fill"));
    if (isFromLibrary)
        marks.append(QStringLiteral("Library"));
    return marks;
}

void PhotoListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // The row's own background (selection) as the style draws it.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    auto item = photoOf(index);
    // Without a photo the cell keeps its background. This return comes before painter->save(), so
    // saves and restores stay paired.
    if (!item)
        return;
    // The app state's marks win over those in the model's copy, which may be older. A photo the
    // app state does not list keeps the values it came with.
    if (const PhotoItem* listed = m_appState.photoWithID(item->id)) {
        item->isMarked = listed->isMarked;
        item->isLocked = listed->isLocked;
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF thumb = thumbnailRect(option.rect);
    const QImage image = m_requester ? m_requester->image(item->id) : QImage();
    if (image.isNull())
        painter->fillPath(Shapes::continuousRoundedRect(thumb, PhotoTilePainter::cornerRadius),
                          white(0.07));
    else
        PhotoTilePainter::paintImage(*painter, thumb, image, PhotoTilePainter::cornerRadius);
    // The badges keep their size in this small thumbnail and cover its corners.
    PhotoBadgesModifier::paint(*painter, thumb, *item, false);

    const qreal textLeft = thumb.right() + spacing;
    // Keeps 4 free at the right edge and never goes below zero in a narrow column. A cell from 0
    // with width 200 has its text at 6 + 36 + 10 = 52, and 199 - 52 - 4 = 143 is left for it, as
    // QRect::right() is 199 there.
    const qreal textWidth = std::max<qreal>(0, option.rect.right() - textLeft - 4);
    // Built at the first paint and reused afterwards, so scrolling does not create fonts for each
    // cell.
    static const QFont nameFont = TextStyles::font(TextStyle::subheadline);
    static const QFont statusFont = TextStyles::font(TextStyle::caption2);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF statusMetrics(statusFont);
    const QStringList marks = statusMarks(item->isMarked, item->isLocked, item->isFromLibrary);
    const qreal statusHeight = marks.isEmpty() ? 0 : statusMetrics.height();
    // An empty status line takes no room: the name alone is centred then.
    const qreal blockHeight =
        nameMetrics.height() + (marks.isEmpty() ? 0 : kLineSpacing + statusHeight);
    // Centres name and status as one block. With a name line of 16 and a status line of 13, the
    // block is 16 + 1 + 13 = 30 and starts 7 below the top of a cell 44 high.
    qreal y = option.rect.top() + (option.rect.height() - blockHeight) / 2;

    // File names are drawn as plain text, cut to one line.
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->setFont(nameFont);
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                             : Theme::textPrimary());
    const QString name = nameMetrics.elidedText(item->fileName, Qt::ElideRight, textWidth);
    painter->drawText(QRectF(textLeft, y, textWidth, nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    y += nameMetrics.height() + kLineSpacing;

    qreal x = textLeft;
    const qreal symbolSize = TextStyles::metrics(TextStyle::caption2).size * 1.25;
    for (const QString& mark : marks) {
        if (mark == QLatin1String("Library")) {
            painter->setFont(statusFont);
            painter->setPen(Theme::systemGreen());
            const qreal width = statusMetrics.horizontalAdvance(mark);
            painter->drawText(QRectF(x, y, width + 1, statusHeight),
                              Qt::AlignLeft | Qt::AlignVCenter, mark);
            x += width + kStatusSpacing;
            continue;
        }
        // Library was dealt with above, so what is not the trash symbol here is the lock.
        const QColor color =
            mark == QLatin1String("trash.fill") ? Theme::systemRed() : Theme::systemYellow();
        Symbols::paint(*painter, QRectF(x, y, symbolSize, statusHeight), mark, color, symbolSize);
        x += symbolSize + kStatusSpacing;
    }
    painter->restore();
}

QSize PhotoListRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // 36 + 8 gives 44, the same as PhotoTableView::rowHeight. The two are separate constants and
    // have to be changed together.
    size.setHeight(static_cast<int>(thumbnailSide) + 8);
    size.setWidth(std::max(size.width(), 200));
    return size;
}

void CaptionCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const
{
    // The base class fills in the font from the model and the widget, so it has to run before the
    // caption font is set or it would overwrite it.
    QStyledItemDelegate::initStyleOption(option, index);
    static const QFont caption = TextStyles::font(TextStyle::caption);
    option->font = caption;
    // The metrics are a separate field of the option and do not follow the font by themselves;
    // text would otherwise be measured with the old font.
    option->fontMetrics = QFontMetrics(caption);
}

} // namespace orvanta
