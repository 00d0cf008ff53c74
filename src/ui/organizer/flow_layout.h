#pragma once

#include <QLayout>
#include <QList>
#include <QPoint>
#include <QSize>

namespace orvanta {

// Lays its children out in rows, left to right, wrapping to a new row when the next child would
// pass the available width. The first child of a row never wraps, so a child wider than the
// width sits alone on its row and overflows it. Children keep their ideal size.
class FlowLayout : public QLayout {
public:
    struct Arrangement {
        QList<QPoint> positions;
        QSize size;
        friend bool operator==(const Arrangement&, const Arrangement&) = default;
    };

    explicit FlowLayout(qreal spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    // Where children of these ideal sizes go in `width`; the size is `width` by the bottom of
    // the last row (0 high with no children).
    static Arrangement arrange(int width, const QList<QSize>& sizes, qreal spacing);

    qreal flowSpacing() const { return m_spacing; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QSize> itemSizes() const;

    qreal m_spacing;
    QList<QLayoutItem*> m_items;
};

} // namespace orvanta
