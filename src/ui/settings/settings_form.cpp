/*
 * Builds a scrolling column of titled cards, along with small helpers that make the texts and rows
 * inside them. A caller adds its sections from top to bottom, fills the layout returned for each
 * one, and calls finish() last, because anything added after it would land below the stretch. The
 * padding constants set the real margins and are also what rowWidth() subtracts, so a margin
 * changed without them makes that result wrong.
 */
#include "ui/settings/settings_form.h"

#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace orvanta {

namespace {

constexpr int kPadding = 20;
constexpr int kCardMargin = 12;

// The rounded card behind a section's rows.
class SectionCard : public QFrame {
public:
    explicit SectionCard(QWidget* parent)
        : QFrame(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(white(0.08), 1));
        painter.setBrush(white(0.05));
        // Half a pixel in on every side, so the 1-pixel outline is centred inside the widget and
        // its outer half is not clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

} // namespace

SettingsForm::SettingsForm(QWidget* parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
{
    setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width. With the horizontal bar switched off, a row whose
    // minimum is wider than that is cut off rather than scrolled to.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_column->setSpacing(6);
    m_content->setAutoFillBackground(false);
    // The scroll area takes ownership of m_content here, which was created without a parent.
    setWidget(m_content);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

QVBoxLayout* SettingsForm::addSection(const QString& title)
{
    // The column is empty only before the first section, so the extra gap separates sections and
    // never adds to the top padding.
    if (m_column->count() > 0)
        m_column->addSpacing(10);
    m_column->addWidget(new TextLabel(title, TextStyles::font(TextStyle::headline),
                                      Theme::textSecondary(), m_content));
    auto* card = new SectionCard(m_content);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(kCardMargin, 10, kCardMargin, 10);
    rows->setSpacing(8);
    m_column->addWidget(card);
    return rows;
}

int SettingsForm::rowWidth(int viewportWidth)
{
    // For a viewport of 500 this is 500 - 40 - 24 = 436.
    return viewportWidth - 2 * kPadding - 2 * kCardMargin;
}

void SettingsForm::finish()
{
    m_column->addStretch(1);
}

namespace form {

TextLabel* bodyText(const QString& text, QWidget* parent)
{
    return new TextLabel(text, TextStyles::font(TextStyle::body), Theme::textPrimary(), parent);
}

TextLabel* captionText(const QString& text, QWidget* parent)
{
    auto* label =
        new TextLabel(text, TextStyles::font(TextStyle::caption), Theme::textSecondary(), parent);
    label->setWordWrap(true);
    return label;
}

TextLabel* addValueRow(QBoxLayout* layout, const QString& label, const QString& value,
                       QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->addWidget(bodyText(label, parent));
    row->addStretch(1);
    auto* valueLabel =
        new TextLabel(value, TextStyles::font(TextStyle::body), Theme::textSecondary(), parent);
    valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(valueLabel);
    layout->addLayout(row);
    return valueLabel;
}

} // namespace form
} // namespace orvanta
