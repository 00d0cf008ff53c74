#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <optional>

class QEvent;
class QKeyEvent;
class QTimer;

namespace orvanta {

class ActivitySpinner;

// A text with an optional symbol on a filled capsule, as the review modes label states.
struct CapsuleSpec {
    QString text;
    QString symbol;
    QFont font;
    QColor fill;
    qreal paddingX = 14;
    qreal paddingY = 8;
    QColor textColor = Qt::white;
};
QSizeF capsuleSize(const CapsuleSpec& spec);
void paintCapsule(QPainter& painter, const QRectF& rect, const CapsuleSpec& spec);

// A capsule as a widget, for rows of labels.
class CapsuleLabel : public QWidget {
    Q_OBJECT

public:
    explicit CapsuleLabel(CapsuleSpec spec, QWidget* parent = nullptr);
    const CapsuleSpec& spec() const { return m_spec; }
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CapsuleSpec m_spec;
};

// A value from a file or its metadata: plain text that can be selected, shortened to its width
// (in the middle, or over two lines cut at the end), with the whole value as its tooltip.
class ValueLabel : public QLabel {
    Q_OBJECT

public:
    enum class Fit { middle, twoLines };
    ValueLabel(const QFont& font, const QColor& color, Fit fit = Fit::middle,
               QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const { return m_value; }
    void setColor(const QColor& color);
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refit();

    QString m_value;
    Fit m_fit;
};

// `image` with its corners cut round (continuous corners of `radius` logical pixels), as an
// image with alpha at the same device pixel ratio: drawn once, painted many times.
QImage roundedImage(const QImage& image, qreal radius);
// A soft shadow for a rounded rectangle of `size` (logical pixels): a few widening translucent
// layers, `spread` wide, drawn once into an image `spread` larger on every side.
QImage shadowImage(QSizeF size, qreal radius, qreal opacity, qreal spread, qreal dpr);

// A thin line between parts of a review.
QWidget* reviewDivider(QWidget* parent, Qt::Orientation orientation = Qt::Horizontal);

// True for a key without modifiers (the keypad's arrows count as plain).
bool isPlainKey(const QKeyEvent* event);

// Claims a plain key of `keys` for the review that gets `event`, when it is the shortcut
// override that comes before the key: the key then reaches the review instead of a menu
// command of the same key. True when the event was claimed.
bool claimReviewKey(QEvent* event, std::initializer_list<int> keys);

// A short message over a review, gone after a moment: why an action did nothing (a locked photo
// cannot be marked). It sits at the bottom centre of its parent, above the rest, and lets the
// mouse through.
class ReviewNotice : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShownMs = 2500;

    explicit ReviewNotice(QWidget* parent);
    void showMessage(const QString& text, const QString& symbol = QString());
    QString text() const { return m_spec.text; }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    CapsuleSpec m_spec;
    QTimer* m_timer;
};

// The picture area of a review: the preview fitted inside the area less the insets (never below
// one pixel), on rounded corners with a shadow, or a progress indicator while there is none; and
// what the mode lays over it (a red tint, corner labels, the best-shot badge).
class ReviewImagePane : public QWidget {
    Q_OBJECT

public:
    struct Style {
        int insetWidth = 40;
        int insetHeight = 120;
        qreal shadowOpacity = 0.2;
        qreal shadowRadius = 8;
        QString loadingText;
    };
    explicit ReviewImagePane(Style style, QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void clearImage();
    bool hasImage() const { return !m_image.isNull(); }
    const QImage& image() const { return m_image; }

    void setMarkedTint(bool on);
    void setTopLeftLabel(std::optional<CapsuleSpec> spec);
    void setTopRightLabel(std::optional<CapsuleSpec> spec);
    void setBottomRightLabel(std::optional<CapsuleSpec> spec);
    void setBottomCenterLabel(std::optional<CapsuleSpec> spec);
    const std::optional<CapsuleSpec>& topRightLabel() const { return m_topRight; }
    const std::optional<CapsuleSpec>& bottomCenterLabel() const { return m_bottomCenter; }
    void setBestShotBadge(bool on);
    bool showsBestShotBadge() const { return m_bestShotBadge; }
    // The ring that shows which picture the keys act on.
    void setKeyRing(bool on);
    bool showsKeyRing() const { return m_keyRing; }

    // The largest size the picture may take in an area.
    static QSize maxImageSize(QSize area, int insetWidth, int insetHeight);
    // The picture's rectangle: aspect-fitted into the largest size, centred in the area.
    static QRectF fittedRect(QSize image, QSize area, int insetWidth, int insetHeight);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Style m_style;
    QImage m_image;
    QImage m_scaled; // the picture at the size last painted, corners cut round
    QSize m_scaledFor;
    QImage m_shadow;
    ActivitySpinner* m_spinner;
    bool m_markedTint = false;
    bool m_bestShotBadge = false;
    bool m_keyRing = false;
    std::optional<CapsuleSpec> m_topLeft;
    std::optional<CapsuleSpec> m_topRight;
    std::optional<CapsuleSpec> m_bottomRight;
    std::optional<CapsuleSpec> m_bottomCenter;
};

} // namespace orvanta
