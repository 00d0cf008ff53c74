/*
 * Turns an organization plan into list rows and paints them. The model holds the plan together
 * with an index that maps a filtered row to a position in the plan's moves, and moveAt or groupAt
 * hands out a pointer to the record behind a row. The delegate fetches those records directly from
 * the model instead of going through data(), then draws either a two-line move row or a duplicate
 * group with one line per file. The filter mode decides which kind is listed, so a list never
 * mixes the two.
 */
#include "ui/organizer/plan_preview_model.h"

#include "common/byte_count_formatter.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/organizer/wizard_step.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

namespace orvanta {

// ---- PlanPreviewModel ----

void PlanPreviewModel::setPlan(std::shared_ptr<const OrganizationPlan> plan,
                               std::shared_ptr<const PlanPreviewIndex> index)
{
    // Plan and index are swapped inside one reset because the index's positions refer to that
    // plan. Pointers obtained from moveAt or groupAt point into the old plan and must not be used
    // after this.
    beginResetModel();
    m_plan = std::move(plan);
    m_index = std::move(index);
    endResetModel();
}

void PlanPreviewModel::setFilterMode(PreviewFilterMode mode)
{
    // A reset makes attached views drop their selection and current row, so choosing the same
    // filter again leaves them alone.
    if (mode == m_mode)
        return;
    beginResetModel();
    m_mode = mode;
    endResetModel();
}

void PlanPreviewModel::setSourceFolder(const QUrl& folder)
{
    // The trailing slash makes the prefix test in duplicatePath stop at a folder boundary: with
    // "/photos/in/", the file "/photos/in2/a.jpg" does not match. A folder that is not local
    // leaves the root empty, and full paths are shown.
    QString root = folder.isLocalFile() ? QDir::cleanPath(folder.toLocalFile()) : QString();
    if (!root.isEmpty() && !root.endsWith(u'/'))
        root += u'/';
    // Compared after cleaning, so "/photos/in" and "/photos/in/" count as the same folder and
    // cause no reset.
    if (root == m_sourceRoot)
        return;
    beginResetModel();
    m_sourceRoot = root;
    endResetModel();
}

QString PlanPreviewModel::duplicatePath(const QUrl& file) const
{
    // Cleaned in the same way as the root, or the two might not share a prefix. Under
    // "/photos/in/", the file "/photos/in/Trip/a.jpg" becomes "Trip/a.jpg".
    const QString path = file.isLocalFile() ? QDir::cleanPath(file.toLocalFile()) : file.toString();
    if (!m_sourceRoot.isEmpty() && path.startsWith(m_sourceRoot))
        return path.mid(m_sourceRoot.size());
    return path;
}

int PlanPreviewModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows of a flat list have no children. Both the plan and the
    // index must be set before anything is listed, even for groups, which do not use the index.
    if (parent.isValid() || !m_plan || !m_index)
        return 0;
    if (listsGroups())
        return int(m_plan->duplicatesToRemove.size());
    return int(m_index->moveRowCount(*m_plan, m_mode));
}

QVariant PlanPreviewModel::data(const QModelIndex& index, int role) const
{
    // Other roles stay empty because the delegate takes colours, symbols and sizes from the
    // records themselves.
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // At most one of the two lookups succeeds, since moveAt refuses in group mode and groupAt
    // refuses in the other modes.
    if (const PlannedMove* move = moveAt(index.row()))
        return move->sourceURL.fileName();
    if (const PlannedDuplicateRemoval* group = groupAt(index.row()))
        return QStringLiteral("Keep: ") + duplicatePath(group->keeping);
    return {};
}

const PlannedMove* PlanPreviewModel::moveAt(int row) const
{
    // The test against rowCount also covers a missing plan or index: the count is then 0, no row
    // passes, and the pointers below are not touched.
    if (listsGroups() || row < 0 || row >= rowCount())
        return nullptr;
    // The row is a position in the filtered list; the index translates it to a position in the
    // full list of moves.
    return &m_plan->moves.at(m_index->moveAt(m_mode, row));
}

const PlannedDuplicateRemoval* PlanPreviewModel::groupAt(int row) const
{
    if (!listsGroups() || row < 0 || row >= rowCount())
        return nullptr;
    // Groups are not filtered further, so the row is the position in the plan itself.
    return &m_plan->duplicatesToRemove.at(row);
}

// ---- Row parts ----

MoveRowStatus moveRowStatus(const PlannedMove& move, const QColor& themeColor)
{
    // The tests run from the strongest state to the weakest. A duplicate shows the minus sign even
    // if it has no date, and an undated move shows the question mark even if it is included.
    if (move.analysis.isDuplicate)
        return {QStringLiteral("minus.circle.fill"), Theme::systemOrange()};
    if (!move.analysis.bestDate())
        return {QStringLiteral("questionmark.circle.fill"), Theme::systemYellow()};
    if (move.isIncluded)
        return {QStringLiteral("checkmark.circle.fill"), themeColor};
    return {QStringLiteral("xmark.circle"), Theme::textSecondary()};
}

QString dateSourceText(FileAnalysis::DateSource source)
{
    using S = FileAnalysis::DateSource;
    // S::none leaves the switch for the text at the end, which also serves a value outside the
    // enumerators.
    switch (source) {
    case S::exifOriginal:
        return QStringLiteral("EXIF Original");
    case S::exifCreate:
        return QStringLiteral("EXIF Created");
    case S::exifModify:
        return QStringLiteral("EXIF Modified");
    case S::fileSystemCreation:
        return QStringLiteral("File Created");
    case S::fileSystemModification:
        return QStringLiteral("File Modified");
    case S::parsedFromFilename:
        return QStringLiteral("From Filename");
    case S::parsedFromFolder:
        return QStringLiteral("From Folder Name");
    case S::none:
        break;
    }
    return QStringLiteral("No Date");
}

DateSourceBadge dateSourceBadge(FileAnalysis::DateSource source, const QColor& themeColor)
{
    using S = FileAnalysis::DateSource;
    QColor color;
    // Sources of similar kind share a colour, and the text tells them apart: both file system
    // dates are yellow, for instance, and both parsed dates orange.
    switch (source) {
    case S::exifOriginal:
    case S::exifCreate:
        color = themeColor;
        break;
    case S::exifModify:
        color = rgb(0.5, 0.5, 0.95);
        break;
    case S::fileSystemCreation:
    case S::fileSystemModification:
        color = Theme::systemYellow();
        break;
    case S::parsedFromFilename:
    case S::parsedFromFolder:
        color = Theme::systemOrange();
        break;
    case S::none:
        color = rgb(0.9, 0.4, 0.45);
        break;
    }
    return {dateSourceText(source), color};
}

QList<PathComponent> pathComponents(const QString& relativePath)
{
    // "2024/05/a.jpg" gives the folders "2024" and "05" and the file name "a.jpg". A path without
    // a slash gives just a file name, and an empty one gives a single empty file name.
    const QStringList parts = relativePath.split(u'/');
    QList<PathComponent> components;
    components.reserve(parts.size());
    for (qsizetype i = 0; i < parts.size(); ++i)
        components.append({parts.at(i), i == parts.size() - 1});
    return components;
}

// ---- PlanPreviewDelegate ----

namespace {
constexpr int kInset = 12;
constexpr int kStatusColumn = 16;

} // namespace

int PlanPreviewDelegate::groupRowHeight(qsizetype removals)
{
    // Must match the steps paintGroup takes: padding above and below, the "Keep" line, then 22
    // pixels per removed file. Two removals give 8 + 18 + 2 * 22 = 70.
    return 2 * kRowPadding + kGroupLineHeight +
           int(removals) * (kGroupLineHeight + kGroupLineSpacing);
}

// Members are initialised in the order of their declaration, so the fonts must stay declared
// before the metrics that are built from them.
PlanPreviewDelegate::PlanPreviewDelegate(const QColor& themeColor, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_themeColor(themeColor)
    , m_name(TextStyles::systemFont(12))
    , m_mono(monospacedFont(12))
    , m_monoMedium(monospacedFont(12, QFont::Medium))
    , m_slash(monospacedFont(11))
    , m_badge(TextStyles::systemFont(9))
    , m_keep(TextStyles::systemFont(12, QFont::Medium))
    , m_size(TextStyles::systemFont(11))
    , m_nameMetrics(m_name)
    , m_monoMetrics(m_mono)
    , m_monoMediumMetrics(m_monoMedium)
    , m_slashMetrics(m_slash)
    , m_badgeMetrics(m_badge)
    , m_keepMetrics(m_keep)
    , m_sizeMetrics(m_size)
{
}

QSize PlanPreviewDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // The unchecked cast holds only while the view uses a PlanPreviewModel directly; a proxy model
    // in between would break it, here and in paint.
    const auto* model = static_cast<const PlanPreviewModel*>(index.model());
    if (const PlannedDuplicateRemoval* group = model->groupAt(index.row()))
        return QSize(option.rect.width(), groupRowHeight(group->removing.size()));
    return QSize(option.rect.width(), kMoveRowHeight);
}

void PlanPreviewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    const auto* model = static_cast<const PlanPreviewModel*>(index.model());
    // The view shares one painter among the rows, so the pen, font and render hint set here must
    // not carry over to the next one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRect rect = option.rect.adjusted(kInset, 0, -kInset, 0);
    if (const PlannedMove* move = model->moveAt(index.row()))
        paintMove(*painter, rect, *move);
    else if (const PlannedDuplicateRemoval* group = model->groupAt(index.row()))
        paintGroup(*painter, rect, *group, *model);
    // A hairline between rows, as an inset list draws it.
    painter->setPen(QPen(white(0.06), 1));
    // Starts 12 + 24 = 36 pixels in, where a move row's text begins: inset 12, status column 16,
    // gap 8.
    painter->drawLine(option.rect.bottomLeft() + QPoint(kInset + 24, 0),
                      option.rect.bottomRight() - QPoint(kInset, 0));
    painter->restore();
}

void PlanPreviewDelegate::paintMove(QPainter& painter, const QRect& rect,
                                    const PlannedMove& move) const
{
    const MoveRowStatus status = moveRowStatus(move, m_themeColor);
    const QRectF statusBox(rect.left(), rect.top(), kStatusColumn, rect.height());
    Symbols::drawCached(painter, statusBox, status.symbol, status.color, 12);

    // The date-source badge at the trailing edge.
    const DateSourceBadge badge = dateSourceBadge(move.analysis.dateSource(), m_themeColor);
    const QFontMetricsF& badgeMetrics = m_badgeMetrics;
    // The badge adds 4 pixels on either side of its text and 1 above and below; a corner radius of
    // half the height rounds its ends fully.
    const qreal badgeWidth = badgeMetrics.horizontalAdvance(badge.text) + 8;
    const qreal badgeHeight = badgeMetrics.height() + 2;
    const QRectF badgeBox(rect.right() - badgeWidth, rect.center().y() - badgeHeight / 2,
                          badgeWidth, badgeHeight);
    QPainterPath capsule;
    capsule.addRoundedRect(badgeBox, badgeHeight / 2, badgeHeight / 2);
    painter.fillPath(capsule, withOpacity(badge.color, 0.15));
    painter.setFont(m_badge);
    painter.setPen(badge.color);
    painter.drawText(badgeBox, Qt::AlignCenter, badge.text);

    const qreal left = rect.left() + kStatusColumn + 8;
    const qreal right = badgeBox.left() - 8;
    // In a very narrow view the badge can reach past the text's left edge, and the width must not
    // go negative.
    const qreal width = std::max<qreal>(0, right - left);
    // The two text lines take 4 to 21 and 23 to 40 of the row, which leaves 4 pixels below in the
    // 44 of kMoveRowHeight.
    const qreal top = rect.top() + 4;

    painter.setFont(m_name);
    painter.setPen(Theme::textSecondary());
    const QFontMetricsF& nameMetrics = m_nameMetrics;
    // Eliding in the middle keeps the file extension readable.
    painter.drawText(QRectF(left, top, width, 17), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(move.sourceURL.fileName(), Qt::ElideMiddle, width));

    // The destination line: an arrow, then each folder with its symbol, "/" and the new name.
    painter.save();
    const QRectF line(left, top + 19, width, 17);
    // Folder names are drawn at full length, so the clip is what keeps a long path from running
    // into the badge.
    painter.setClipRect(line);
    qreal x = left;
    Symbols::drawCached(painter, QRectF(x, line.top(), 10, line.height()), u"arrow.right",
                        Theme::textTertiary(), 9);
    x += 14;
    const QFontMetricsF& mono = m_monoMetrics;
    const QFontMetricsF& monoMedium = m_monoMediumMetrics;
    const QFontMetricsF& slash = m_slashMetrics;
    for (const PathComponent& component : pathComponents(move.relativePath())) {
        // Once the line is full the remaining parts, the file name among them, would be clipped
        // away anyway.
        if (x > line.right())
            break;
        // Folders follow one another with only their symbols between them; the slash is drawn
        // once, before the file name, even when there is no folder.
        if (!component.isFileName) {
            Symbols::drawCached(painter, QRectF(x, line.top(), 10, line.height()), u"folder.fill",
                                Theme::textSecondary(), 9);
            x += 12;
            painter.setFont(m_mono);
            painter.setPen(Theme::textSecondary());
            const qreal w = mono.horizontalAdvance(component.text);
            painter.drawText(QRectF(x, line.top(), w + 1, line.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, component.text);
            x += w + 2;
            continue;
        }
        painter.setFont(m_slash);
        painter.setPen(Theme::textTertiary());
        const qreal slashWidth = slash.horizontalAdvance(QStringLiteral("/"));
        painter.drawText(QRectF(x, line.top(), slashWidth + 1, line.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("/"));
        x += slashWidth + 2;
        painter.setFont(m_monoMedium);
        painter.setPen(Theme::textPrimary());
        // Only the file name is shortened to the space that is left, which may be none.
        painter.drawText(QRectF(x, line.top(), std::max<qreal>(0, line.right() - x), line.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         monoMedium.elidedText(component.text, Qt::ElideMiddle,
                                               std::max<qreal>(0, line.right() - x)));
    }
    // Lifts the clip; otherwise the hairline that paint draws at the row's bottom edge would be
    // cut off.
    painter.restore();
}

void PlanPreviewDelegate::paintGroup(QPainter& painter, const QRect& rect,
                                     const PlannedDuplicateRemoval& group,
                                     const PlanPreviewModel& model) const
{
    qreal top = rect.top() + kRowPadding;
    const QString size = ByteCountFormatter::string(group.fileSize);
    const QFontMetricsF& sizeMetrics = m_sizeMetrics;
    const qreal sizeWidth = sizeMetrics.horizontalAdvance(size);
    Symbols::drawCached(painter, QRectF(rect.left(), top, kStatusColumn, kGroupLineHeight),
                        u"checkmark.circle.fill", m_themeColor, 12);
    const qreal textLeft = rect.left() + kStatusColumn + 6;
    // The kept path gives way to the size at the right edge: its width is what remains after the
    // size and a gap of 8 pixels.
    const qreal keepWidth = std::max<qreal>(0, rect.right() - sizeWidth - 8 - textLeft);
    painter.setFont(m_keep);
    painter.setPen(Theme::textPrimary());
    painter.drawText(
        QRectF(textLeft, top, keepWidth, kGroupLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
        m_keepMetrics.elidedText(QStringLiteral("Keep: ") + model.duplicatePath(group.keeping),
                                 Qt::ElideMiddle, keepWidth));
    painter.setFont(m_size);
    painter.setPen(Theme::textSecondary());
    painter.drawText(QRectF(rect.right() - sizeWidth, top, sizeWidth + 1, kGroupLineHeight),
                     Qt::AlignRight | Qt::AlignVCenter, size);

    const QFontMetricsF& nameMetrics = m_nameMetrics;
    painter.setFont(m_name);
    for (const QUrl& url : group.removing) {
        // Moves down before drawing, since top still stands at the line above: the first removed
        // file lands at 4 + 22 = 26.
        top += kGroupLineHeight + kGroupLineSpacing;
        // The extra 4 pixels set the removed copies in from the kept one.
        const qreal left = rect.left() + 4;
        Symbols::drawCached(painter, QRectF(left, top, kStatusColumn, kGroupLineHeight),
                            u"minus.circle.fill", Theme::systemOrange(), 12);
        const qreal x = left + kStatusColumn + 6;
        const qreal width = std::max<qreal>(0, rect.right() - x);
        painter.setPen(Theme::textSecondary());
        painter.drawText(
            QRectF(x, top, width, kGroupLineHeight), Qt::AlignLeft | Qt::AlignVCenter,
            nameMetrics.elidedText(QStringLiteral("Remove: ") + model.duplicatePath(url),
                                   Qt::ElideMiddle, width));
    }
}

} // namespace orvanta
