#pragma once

#include "ui/home/dashboard_content.h"
#include "ui/kit/glass_card.h"

#include <QAbstractButton>
#include <QList>

#include <functional>

class QVBoxLayout;

namespace orvanta {

class TextLabel;

// A capsule button of the source card: the violet one, or the translucent one beside it.
class SourceCardButtonView : public QAbstractButton {
    Q_OBJECT
public:
    SourceCardButtonView(SourceCardButton button, QWidget* parent = nullptr);

    const SourceCardButton& button() const { return m_button; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    SourceCardButton m_button;
};

// The dashboard's source card: the restore in progress, the loaded list with its one button,
// or the choice of a source. Shows what DashboardContent::sourceCard says.
class DashboardSourceCard : public GlassCard {
    Q_OBJECT
public:
    explicit DashboardSourceCard(QWidget* parent = nullptr);

    void setContent(const SourceCardContent& content);
    const SourceCardContent& content() const { return m_content; }

    QString titleText() const;
    QString messageText() const;
    // The buttons shown, in order.
    QList<SourceCardButtonView*> buttons() const { return m_buttons; }

Q_SIGNALS:
    void actionRequested(orvanta::SourceCardAction action);

private:
    void clear();

    SourceCardContent m_content;
    QWidget* m_body = nullptr;
    TextLabel* m_title = nullptr;
    TextLabel* m_message = nullptr;
    QList<SourceCardButtonView*> m_buttons;
};

} // namespace orvanta
