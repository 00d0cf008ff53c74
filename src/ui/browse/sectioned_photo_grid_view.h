#pragma once

#include "ui/browse/photo_tile_grid_view.h"
#include "ui/browse/sectioned_grid_layout.h"

#include <QColor>
#include <QList>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;

namespace orvanta {

class SectionedPhotoModel;

// What a screen says about the headers of a SectionedPhotoGridView: how one is painted, and the
// button that stands in it. Buttons are made once per header in view and handed from section to
// section as the view scrolls (a pool), so 100,000 photos in a few sections cost a few buttons.
class SectionHeaderDelegate {
public:
    virtual ~SectionHeaderDelegate() = default;
    virtual void paintHeader(QPainter& painter, const QRectF& rect, int section, bool expanded,
                             bool hovered) const = 0;
    // A new button for the pool; null: headers have none.
    virtual QAbstractButton* makeButton() const { return nullptr; }
    // Where the button stands in the header `rect` (viewport coordinates).
    virtual QRect buttonRect(const QRect& header, const QAbstractButton& button) const;
    // Called whenever a pooled button takes a section.
    virtual void bindButton(QAbstractButton& /*button*/, int /*section*/) const {}
};

// A virtualised column of sections: each a painted header (with a pooled button), and while it
// is open a grid of photo tiles in rows over the model's records, on a rounded background. Only
// the headers and tiles in view are painted and only their thumbnails are asked for; the tiles
// are painted by the item delegate (PhotoTileDelegate), which shows each photo's current mark
// and lock. Opening or closing sections moves them without laying out any grid again.
class SectionedPhotoGridView : public PhotoTileGridView {
    Q_OBJECT
public:
    struct Spec {
        SectionedGridLayout::Spec layout;
        QColor gridBackground; // transparent: none
        double gridCornerRadius = 10;
        double tileInset = 0;     // space kept around a tile inside its cell
        double captionHeight = 0; // below each tile, painted by the caption painter
        bool squareCrop = false;
    };
    using CaptionPainter =
        std::function<void(QPainter& painter, const QRectF& rect, const PhotoItem& item)>;
    using SelectionTest = std::function<bool(const QString& id)>;

    explicit SectionedPhotoGridView(const Spec& spec, QWidget* parent = nullptr);
    ~SectionedPhotoGridView() override;

    void setSectionedModel(SectionedPhotoModel* model);
    // Not owned; must outlive the view.
    void setHeaderDelegate(const SectionHeaderDelegate* delegate);
    void setCaptionPainter(CaptionPainter painter) { m_captionPainter = std::move(painter); }
    void setSelectionTest(SelectionTest test) { m_isSelected = std::move(test); }

    // Opens the sections whose entry is true.
    void setExpanded(const std::vector<bool>& expanded);
    const SectionedGridLayout& layout() const { return m_layout; }
    // The header's rectangle in the viewport.
    QRect headerRectInViewport(int section) const;
    // The pooled buttons standing in headers now, by section.
    QList<QAbstractButton*> visibleButtons() const;
    QAbstractButton* buttonOfSection(int section) const;
    int requestPixels() const;

    void reset() override;
    void doItemsLayout() override;

Q_SIGNALS:
    void photoClicked(const QString& id);
    void headerClicked(int section);
    void headerButtonClicked(int section);

protected:
    int tileCount() const override { return m_layout.rowCount(); }
    QRectF tileRect(int row) const override;
    std::optional<int> tileAt(QPointF point) const override;
    void tilesIn(double top, double bottom, std::vector<int>& rows) const override
    {
        m_layout.itemsIn(top, bottom, rows);
    }
    double contentHeight() const override { return m_layout.contentHeight(); }
    double scrollPadding() const override { return m_spec.layout.padding; }
    int wantedPixels() const override;
    void tileClicked(const QString& id, Qt::KeyboardModifiers) override { Q_EMIT photoClicked(id); }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void relayout();
    void placeButtons();
    double cellWidth() const;

    Spec m_spec;
    SectionedPhotoModel* m_model = nullptr;
    const SectionHeaderDelegate* m_headers = nullptr;
    CaptionPainter m_captionPainter;
    SelectionTest m_isSelected;
    SectionedGridLayout m_layout;
    std::vector<bool> m_expanded;
    double m_laidOutWidth = -1;
    std::optional<int> m_hoveredHeader;
    std::optional<int> m_pressedHeader;
    struct PooledButton {
        QAbstractButton* button = nullptr;
        int section = -1;
    };
    std::vector<PooledButton> m_buttons;
};

} // namespace orvanta
