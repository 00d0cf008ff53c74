#pragma once

#include <QPointer>
#include <QWidget>

namespace orvanta {

class PopoverBubble;

// A small "info.circle" symbol whose help text shows in a popover while the pointer rests on it.
class InfoTip : public QWidget {
    Q_OBJECT
public:
    explicit InfoTip(const QString& text, QWidget* parent = nullptr);
    ~InfoTip() override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool isPresented() const { return m_isPresented; }
    // The popover while presented, else null.
    QWidget* popover() const;

    QSize sizeHint() const override { return QSize(11, 11); }

Q_SIGNALS:
    void presentedChanged(bool presented);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setPresented(bool presented);

    QString m_text;
    bool m_isPresented = false;
    QPointer<PopoverBubble> m_popover;
};

} // namespace orvanta
