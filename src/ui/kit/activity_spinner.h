#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QTimer;

namespace orvanta {

// The platform's indeterminate progress indicator: twelve spokes turning while it is shown,
// with an optional label under it, centred in the space it gets.
class ActivitySpinner : public QWidget {
    Q_OBJECT
public:
    explicit ActivitySpinner(const QString& label = {}, qreal size = 24, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    bool isSpinning() const;
    // The spokes' colour; white unless tinted.
    void setTint(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString m_label;
    qreal m_size;
    int m_step = 0;
    QColor m_tint = Qt::white;
    QTimer* m_timer;
};

} // namespace orvanta
