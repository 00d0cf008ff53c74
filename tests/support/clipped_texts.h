#pragma once

// Texts a window shows only in part: a label whose words run past its edge or below its
// bottom, a button narrower than its title, a line shortened with an ellipsis. File names
// shortened in the middle are left alone: they are shortened on purpose and shown whole in
// their tooltip or their own view.

#include "ui/kit/elided_label.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cmath>

namespace orvanta::test {

inline QString clippedTextOf(QWidget* widget)
{
    // Tiles and rows of a grid are painted by their views; only widgets are looked at.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return {};
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                          -label->margin(), -label->margin());
        if (label->wordWrap()) {
            // A wrapped label needs the height its text takes at its width.
            const QRectF needed =
                QFontMetricsF(label->font())
                    .boundingRect(QRectF(0, 0, room.width(), 100'000),
                                  int(label->alignment()) | Qt::TextWordWrap, label->text());
            if (needed.height() > room.height() + 1)
                return label->text();
            return {};
        }
        const QFontMetricsF metrics(label->font());
        for (const QString& line : label->text().split(u'\n'))
            if (metrics.horizontalAdvance(line) > room.width() + 1)
                return label->text();
        return {};
    }
    if (auto* elided = qobject_cast<ElidedLabel*>(widget)) {
        if (elided->elideMode() != Qt::ElideMiddle && elided->shownText() != elided->text())
            return elided->text();
        return {};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Narrower than the least it needs: a card that wraps its words may be narrower than
        // its preferred width, a plain button may not.
        if (!button->text().isEmpty() && button->width() + 1 < button->minimumSizeHint().width())
            return button->text();
        return {};
    }
    return {};
}

// Every clipped text of the visible widgets under `root` (itself included), each with the
// kind of widget that shows it.
inline QStringList clippedTexts(QWidget* root)
{
    QStringList clipped;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : std::as_const(widgets)) {
        if (!widget->isVisible() || widget->width() <= 0)
            continue;
        const QString text = clippedTextOf(widget);
        if (!text.isEmpty())
            clipped.append(QString::fromLatin1(widget->metaObject()->className()) +
                           QStringLiteral(": ") + text);
    }
    return clipped;
}

} // namespace orvanta::test
