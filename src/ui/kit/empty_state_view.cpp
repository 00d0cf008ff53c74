/*
 * Builds a centred card with an icon, a title and, when given, a subtitle and up to two buttons.
 * Everything is put together once in the constructor, and parts that are not wanted are left out
 * rather than hidden. Clicks go straight to the callbacks that were passed in. Wrapped texts are
 * measured up front and given fixed sizes, so text and font must be in place before they are
 * fitted.
 */
#include "ui/kit/empty_state_view.h"

#include "ui/kit/action_button.h"
#include "ui/kit/glass_card.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvanta {

namespace {
// Wrapped text as wide as it needs up to `maxWidth`, and as tall as all its lines.
void fitWrapped(QLabel* label, int maxWidth)
{
    label->setWordWrap(true);
    // The two spare pixels keep a text that just fits on one line from wrapping. A title measuring
    // 250 becomes 252 wide, while one measuring 600 is held to the limit and wraps.
    const int natural = label->fontMetrics().horizontalAdvance(label->text()) + 2;
    const int width = std::min(maxWidth, natural);
    label->setFixedWidth(width);
    // The height depends on the width and on wrapping being on, so it has to come last.
    label->setFixedHeight(label->heightForWidth(width));
}
} // namespace

EmptyStateView::EmptyStateView(const QString& icon, const QString& title, const QString& subtitle,
                               std::optional<QString> actionTitle, Action action,
                               std::optional<QString> secondaryActionTitle, Action secondaryAction,
                               QWidget* parent)
    : QWidget(parent)
    , m_actionButton(nullptr)
    , m_secondaryButton(nullptr)
{
    auto* card = new GlassCard(GlassCardModifier{20, 0}, this);
    card->setObjectName(QStringLiteral("emptyStateCard"));
    card->setMaximumWidth(460);
    // The card may be lower than its hint allows but not taller, so spare height stays outside it.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto* stack = new QVBoxLayout;
    stack->setContentsMargins(36, 36, 36, 36);
    stack->setSpacing(16);
    card->contentLayout()->addLayout(stack);

    auto* symbol = new SymbolView(icon, 48, Theme::textSecondary(), card);
    symbol->setObjectName(QStringLiteral("emptyStateIcon"));
    stack->addWidget(symbol, 0, Qt::AlignHCenter);

    auto* titleLabel = new TextLabel(title, TextStyles::font(TextStyle::title2, QFont::DemiBold),
                                     Theme::textPrimary(), card);
    titleLabel->setObjectName(QStringLiteral("emptyStateTitle"));
    titleLabel->setAlignment(Qt::AlignHCenter);
    // The card's maximum width less both side margins: 460 - 72 = 388.
    fitWrapped(titleLabel, 460 - 2 * 36);
    stack->addWidget(titleLabel, 0, Qt::AlignHCenter);

    if (!subtitle.isEmpty()) {
        auto* subtitleLabel = new TextLabel(subtitle, TextStyles::font(TextStyle::body),
                                            Theme::textSecondary(), card);
        subtitleLabel->setObjectName(QStringLiteral("emptyStateSubtitle"));
        subtitleLabel->setAlignment(Qt::AlignHCenter);
        fitWrapped(subtitleLabel, 340);
        stack->addWidget(subtitleLabel, 0, Qt::AlignHCenter);
    }

    // A button needs both a title and a callable action; with either missing, its pointer stays
    // null.
    if (actionTitle && action) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addStretch();
        m_actionButton = new ActionButton(*actionTitle, ActionButton::Style::borderedProminent,
                                          ActionButton::ControlSize::large, card);
        // The lambda holds its own copy of the action, and with this view as context the
        // connection ends when the view is destroyed.
        connect(m_actionButton, &QAbstractButton::clicked, this, [action] { action(); });
        row->addWidget(m_actionButton);
        // Nested on purpose of the layout: the second button shares the first one's row and
        // appears only together with it.
        if (secondaryActionTitle && secondaryAction) {
            m_secondaryButton =
                new ActionButton(*secondaryActionTitle, ActionButton::Style::bordered,
                                 ActionButton::ControlSize::large, card);
            connect(m_secondaryButton, &QAbstractButton::clicked, this,
                    [secondaryAction] { secondaryAction(); });
            row->addWidget(m_secondaryButton);
        }
        row->addStretch();
        // Adds to the regular spacing of 16, setting the buttons a little apart from the text.
        stack->addSpacing(4);
        stack->addLayout(row);
    }

    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Centring keeps the card at its own size in the middle instead of stretching it over the
    // cell.
    outer->addWidget(card, 0, 0, Qt::AlignCenter);
}

} // namespace orvanta
