/*
 * Builds the dashboard's source card from a SourceCardContent and reports a clicked button as
 * actionRequested with that button's action. Each setContent throws away the previous body and
 * builds a new one, so pointers to the old labels and buttons must not be kept. The symbol and the
 * buttons paint themselves; the labels and the layout are ordinary child widgets of the body. The
 * choice of texts and actions is made by whoever supplies the content.
 */
#include "ui/home/dashboard_source_card.h"

#include "ui/kit/shapes.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta {

namespace {

constexpr int kButtonWidth = 220;
constexpr int kMessageWidth = 360;

// The platform's purple and pink, as the dark appearance shows them.
DiagonalGradient heroGradient()
{
    return {rgb(0.749, 0.353, 0.949), rgb(1.0, 0.216, 0.373)};
}

// A symbol filled with a gradient rather than one colour.
class GradientSymbol : public QWidget {
public:
    GradientSymbol(const QString& name, qreal size, QWidget* parent)
        : QWidget(parent)
        , m_name(name)
        , m_size(size)
    {
        setObjectName(QStringLiteral("sourceSymbol"));
        // A symbol of 40 gets a widget of 48 by 48, leaving room around the glyph.
        const int side = static_cast<int>(std::ceil(size + 8));
        setFixedSize(side, side);
    }
    const QString& name() const { return m_name; }

protected:
    // Draws the symbol into a transparent image first, then uses its alpha to cut the gradient to
    // shape.
    void paintEvent(QPaintEvent*) override
    {
        const qreal ratio = devicePixelRatioF();
        // Sized in device pixels to stay sharp: 48 by 48 at a ratio of 2 is an image of 96 by 96.
        // Setting the ratio on the image lets the painter below keep using widget coordinates.
        QImage mask(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        mask.setDevicePixelRatio(ratio);
        mask.fill(Qt::transparent);
        {
            QPainter m(&mask);
            m.setRenderHint(QPainter::Antialiasing, true);
            Symbols::paint(m, QRectF(rect()), m_name, Qt::white, m_size);
            // SourceIn keeps the gradient only where the symbol left alpha, so the white it was
            // painted with does not show. The painter ends with this block, before the image is
            // drawn.
            m.setCompositionMode(QPainter::CompositionMode_SourceIn);
            m.fillRect(QRectF(rect()), heroGradient().over(QRectF(rect())));
        }
        QPainter p(this);
        p.drawImage(QPointF(0, 0), mask);
    }

private:
    QString m_name;
    qreal m_size;
};

} // namespace

// The action also picks the object name by which the button can be found.
SourceCardButtonView::SourceCardButtonView(SourceCardButton button, QWidget* parent)
    : QAbstractButton(parent)
    , m_button(std::move(button))
{
    setText(m_button.title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    switch (m_button.action) {
    case SourceCardAction::restoreFolderAccess:
        setObjectName(QStringLiteral("restoreFolderAccessButton"));
        break;
    case SourceCardAction::importFolders:
        setObjectName(QStringLiteral("importFoldersButton"));
        break;
    case SourceCardAction::importPhotosLibrary:
        setObjectName(QStringLiteral("importPhotosLibraryButton"));
        break;
    }
}

QFont SourceCardButtonView::labelFont() const
{
    return TextStyles::systemFont(13, m_button.prominent ? QFont::DemiBold : QFont::Medium);
}

QSize SourceCardButtonView::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    return {kButtonWidth, metrics.height() + 20};
}

void SourceCardButtonView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = QRectF(rect());
    const QPainterPath capsule = Shapes::capsule(box);
    // Applies to everything drawn after it, so a pressed button dims as a whole, label included.
    p.setOpacity(isDown() ? 0.75 : 1.0);
    if (m_button.prominent) {
        p.fillPath(capsule, Theme::violetGradient().over(box));
    } else {
        p.fillPath(capsule, white(0.1));
        p.setPen(QPen(white(0.2), 1));
        // Inset by half the pen's width, so the 1-wide outline stays inside the widget instead of
        // being clipped; the 2-wide focus ring is inset by 1 for the same reason.
        p.drawPath(Shapes::capsule(box.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
    if (hasFocus()) {
        p.setPen(QPen(white(0.7), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(Shapes::capsule(box.adjusted(1, 1, -1, -1)));
    }

    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const QColor color = m_button.prominent ? QColor(Qt::white) : Theme::textPrimary();
    const qreal symbolSize = 15;
    const qreal gap = 6;
    // Symbol, gap and text are centred as one block. At a width of 220 the text may take 220 - 40
    // - 15 - 6 = 159; a text 100 wide makes a block of 121, starting at 110 - 60.5 = 49.5.
    const qreal textWidth =
        std::min(metrics.horizontalAdvance(text()), box.width() - 40 - symbolSize - gap);
    const qreal x = box.center().x() - (symbolSize + gap + textWidth) / 2;
    Symbols::paint(p, QRectF(x, box.top(), symbolSize, box.height()), m_button.symbol, color,
                   symbolSize, font.weight());
    p.setFont(font);
    p.setPen(color);
    // The extra 1 in the width leaves room for rounding, so a label that fits is not elided.
    p.drawText(QRectF(x + symbolSize + gap, box.top(), textWidth + 1, box.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(text(), Qt::ElideRight, textWidth + 1));
}

DashboardSourceCard::DashboardSourceCard(QWidget* parent)
    : GlassCard({.cornerRadius = 16, .padding = 28}, parent)
{
    setObjectName(QStringLiteral("sourceCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString DashboardSourceCard::titleText() const
{
    // Empty until the first setContent, when there is no label yet.
    return m_title ? m_title->text() : QString();
}

QString DashboardSourceCard::messageText() const
{
    return m_message ? m_message->text() : QString();
}

void DashboardSourceCard::clear()
{
    // The labels and buttons are children of the body and go with it, so the members that point at
    // them are reset here too.
    delete m_body;
    m_body = nullptr;
    m_title = nullptr;
    m_message = nullptr;
    m_buttons.clear();
}

void DashboardSourceCard::setContent(const SourceCardContent& content)
{
    clear();
    m_content = content;
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->setAlignment(Qt::AlignHCenter);

    column->addWidget(new GradientSymbol(content.symbol, 40, m_body), 0, Qt::AlignHCenter);

    QFont titleFont = TextStyles::systemFont(20, QFont::Bold);
    m_title = new TextLabel(content.title, titleFont, Theme::textPrimary(), m_body);
    m_title->setObjectName(QStringLiteral("sourceTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);

    m_message = new TextLabel(content.message, TextStyles::font(TextStyle::subheadline),
                              Theme::textSecondary(), m_body);
    m_message->setObjectName(QStringLiteral("sourceMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // As wide as the text needs, at most 360, and as high as its lines at that width: a
    // wrapped label centred in a column would otherwise get its narrowest width.
    const int messageWidth = std::min(
        kMessageWidth, QFontMetrics(m_message->font()).horizontalAdvance(content.message) + 2);
    m_message->setFixedWidth(messageWidth);
    m_message->setFixedHeight(m_message->heightForWidth(messageWidth));
    column->addWidget(m_message, 0, Qt::AlignHCenter);

    if (content.kind == SourceCardKind::restoring) {
        // Where the button stands in the other cards, so the card keeps its height.
        auto* placeholder = new QWidget(m_body);
        placeholder->setObjectName(QStringLiteral("buttonPlaceholder"));
        // As high as a real button whose label font is 16 high, since
        // SourceCardButtonView::sizeHint adds 20.
        placeholder->setFixedSize(kButtonWidth, 36);
        column->addWidget(placeholder, 0, Qt::AlignHCenter);
    } else {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, content.kind == SourceCardKind::chooser ? 4 : 0, 0, 0);
        row->setSpacing(12);
        // This stretch and the one after the loop keep one button or two centred.
        row->addStretch(1);
        for (const SourceCardButton& button : content.buttons) {
            auto* view = new SourceCardButtonView(button, m_body);
            // The action is captured by value because `button` refers into the caller's content,
            // which may be gone by the time of the click.
            connect(view, &QAbstractButton::clicked, this,
                    [this, action = button.action] { Q_EMIT actionRequested(action); });
            row->addWidget(view);
            m_buttons.append(view);
        }
        row->addStretch(1);
        column->addLayout(row);
    }

    if (!content.footnote.isEmpty()) {
        auto* footnote = new TextLabel(content.footnote, TextStyles::font(TextStyle::caption2),
                                       withOpacity(Theme::textSecondary(), 0.6), m_body);
        footnote->setObjectName(QStringLiteral("sourceFootnote"));
        footnote->setAlignment(Qt::AlignCenter);
        column->addWidget(footnote, 0, Qt::AlignHCenter);
    }
    contentLayout()->addWidget(m_body);
}

} // namespace orvanta
