#pragma once

// The results screen as the main window hosts it at the two window sizes its pictures are taken
// at, and the check that no title in it is cut short there.

#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/review/segmented_picker.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace orvanta::test {

struct WindowSize {
    QSize window;
    QString suffix; // of the gallery picture's name: none for the default window
};

// The main window at its default size and at the small size a user may choose.
inline const QList<WindowSize>& windowSizes()
{
    static const QList<WindowSize> sizes = {{QSize(1280, 900), QString()},
                                            {QSize(1100, 700), QStringLiteral("-1100x700")}};
    return sizes;
}

// The room a screen gets in a main window of `window`: less the expanded sidebar and its
// divider, and the toolbar.
inline QSize screenArea(QSize window)
{
    return {window.width() - 201, window.height() - 52};
}

// The titles `root` shows that are narrower than their text: segments of pickers, buttons and
// one-line labels. Empty when every title is whole.
inline QStringList clippedTitles(QWidget& root)
{
    QStringList clipped;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        if (auto* picker = qobject_cast<SegmentedPicker*>(widget)) {
            if (picker->width() < picker->minimumSizeHint().width())
                for (const auto& segment : picker->segments())
                    clipped.append(segment.title);
        } else if (auto* button = qobject_cast<ActionButton*>(widget)) {
            if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
                clipped.append(button->text());
        } else if (auto* label = qobject_cast<TextLabel*>(widget)) {
            if (!label->wordWrap() && !label->text().isEmpty() &&
                label->width() < label->sizeHint().width())
                clipped.append(label->text());
        }
    }
    return clipped;
}

} // namespace orvanta::test
