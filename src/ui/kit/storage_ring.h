#pragma once

#include "ui/kit/storage_segment.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace orvanta {

// The ring of a storage chart: one sector per segment from twelve o'clock clockwise, with the
// total in the middle. Sectors not selected are dimmed while a selection exists.
class StorageRing : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kSide = 130;
    static constexpr qreal kInnerRatio = 0.65;
    static constexpr qreal kGap = 2;

    explicit StorageRing(QWidget* parent = nullptr);

    void setSegments(QList<StorageSegment> segments);
    void setTotalText(const QString& text);
    void setSelection(std::optional<QString> label);
    double opacityOf(const QString& label) const;

    // The label of the sector under `point` (widget coordinates), if any.
    std::optional<QString> labelAt(const QPointF& point) const;

    std::function<void(const QString&)> onSectorClicked;

    QSize sizeHint() const override { return QSize(int(kSide), int(kSide)); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Start and span of each sector as fractions of the full turn.
    QList<std::pair<double, double>> spans() const;

    QList<StorageSegment> m_segments;
    QString m_totalText;
    std::optional<QString> m_selection;
};

} // namespace orvanta
