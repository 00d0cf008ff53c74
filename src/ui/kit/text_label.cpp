/*
 * A QLabel kept to plain text whose colour lives in its palette, so color() reads back what
 * setColor() wrote there.
 */
#include "ui/kit/text_label.h"

namespace orvanta {

TextLabel::TextLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setOpenExternalLinks(false);
}

TextLabel::TextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : TextLabel(parent)
{
    setFont(font);
    setColor(color);
    setText(text);
}

void TextLabel::setColor(const QColor& color)
{
    QPalette p = palette();
    // The same colour goes to the three groups, so the text neither dims when disabled nor changes
    // when its window loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::WindowText, color);
        p.setColor(group, QPalette::Text, color);
    }
    setPalette(p);
}

QColor TextLabel::color() const
{
    return palette().color(QPalette::WindowText);
}

} // namespace orvanta
