#pragma once

#include "organizer/organization_plan.h"
#include "organizer/plan_preview_index.h"

#include <QAbstractListModel>
#include <QColor>
#include <QFontMetricsF>
#include <QStyledItemDelegate>

#include <memory>

namespace orvanta {

// The preview's list over the wizard's shared plan: one row per move the filter lists, or per
// duplicate group under the duplicates filter. Rows read the plan in place; nothing is copied.
class PlanPreviewModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setPlan(std::shared_ptr<const OrganizationPlan> plan,
                 std::shared_ptr<const PlanPreviewIndex> index);
    void setFilterMode(PreviewFilterMode mode);
    // The folder the plan's files were scanned in; duplicate copies are named below it.
    void setSourceFolder(const QUrl& folder);
    // A file of a duplicate group as the list names it: its path below the source folder
    // ("Trip/Day 1/IMG_0001.jpg"), so that copies of one name in different folders differ;
    // the whole path for a file elsewhere.
    QString duplicatePath(const QUrl& file) const;
    PreviewFilterMode filterMode() const { return m_mode; }
    bool listsGroups() const { return m_mode == PreviewFilterMode::duplicates; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // The source file name of a move row, "Keep: " and the kept copy's path of a group row.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const PlannedMove* moveAt(int row) const;
    const PlannedDuplicateRemoval* groupAt(int row) const;

private:
    std::shared_ptr<const OrganizationPlan> m_plan;
    std::shared_ptr<const PlanPreviewIndex> m_index;
    PreviewFilterMode m_mode = PreviewFilterMode::all;
    QString m_sourceRoot; // with a trailing "/"
};

// What a move row shows beside its names.
struct MoveRowStatus {
    QString symbol;
    QColor color;
};
struct DateSourceBadge {
    QString text;
    QColor color;
};
// One piece of a destination path: a folder, or the file name after the last "/".
struct PathComponent {
    QString text;
    bool isFileName = false;
    friend bool operator==(const PathComponent&, const PathComponent&) = default;
};

MoveRowStatus moveRowStatus(const PlannedMove& move, const QColor& themeColor);
// The words a date-source badge shows ("EXIF Original", "File Modified", …).
QString dateSourceText(FileAnalysis::DateSource source);
DateSourceBadge dateSourceBadge(FileAnalysis::DateSource source, const QColor& themeColor);
QList<PathComponent> pathComponents(const QString& relativePath);

// Paints the preview's move and duplicate-group rows; their heights are plain arithmetic, so a
// list of 100,000 rows lays out without measuring text.
class PlanPreviewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kMoveRowHeight = 44;
    static constexpr int kGroupLineHeight = 18;
    static constexpr int kGroupLineSpacing = 4;
    static constexpr int kRowPadding = 4;

    static int groupRowHeight(qsizetype removals);

    PlanPreviewDelegate(const QColor& themeColor, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    void paintMove(QPainter& painter, const QRect& rect, const PlannedMove& move) const;
    void paintGroup(QPainter& painter, const QRect& rect, const PlannedDuplicateRemoval& group,
                    const PlanPreviewModel& model) const;

    QColor m_themeColor;
    QFont m_name;
    QFont m_mono;
    QFont m_monoMedium;
    QFont m_slash;
    QFont m_badge;
    QFont m_keep;
    QFont m_size;
    // Made once: a paint measures every row's texts.
    QFontMetricsF m_nameMetrics;
    QFontMetricsF m_monoMetrics;
    QFontMetricsF m_monoMediumMetrics;
    QFontMetricsF m_slashMetrics;
    QFontMetricsF m_badgeMetrics;
    QFontMetricsF m_keepMetrics;
    QFontMetricsF m_sizeMetrics;
};

} // namespace orvanta
