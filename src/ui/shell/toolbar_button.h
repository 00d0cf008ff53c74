#pragma once

#include <QAbstractButton>

namespace orvanta {

// One of the toolbar's action buttons: a symbol, dimmed while disabled, that reports the
// pointer entering and leaving so the toolbar can show its tooltip bubble.
class ToolbarButton : public QAbstractButton {
    Q_OBJECT
public:
    ToolbarButton(const QString& id, const QString& symbol, const QString& tooltipText,
                  QWidget* parent = nullptr);

    QString id() const { return m_id; }
    QString symbol() const { return m_symbol; }
    QString tooltipText() const { return m_tooltipText; }

    QSize sizeHint() const override { return {34, 30}; }

Q_SIGNALS:
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_id;
    QString m_symbol;
    QString m_tooltipText;
    bool m_hovered = false;
};

} // namespace orvanta
