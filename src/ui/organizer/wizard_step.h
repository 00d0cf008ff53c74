#pragma once

#include "ui/kit/theme.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QScrollArea>

#include <functional>

class QAbstractButton;

namespace orvanta {

// The accent colour of every screen of the organise wizard.
inline QColor organizeThemeColor()
{
    return rgb(0.3, 0.7, 0.85);
}

// The system's monospaced font at a size in pixels, for paths, tokens and example trees.
inline QFont monospacedFont(qreal pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(int(pixelSize));
    font.setWeight(weight);
    return font;
}

// Lets the window's background show through a scroll area and its content, which QScrollArea
// fills by default; call after setWidget.
inline void showBackgroundThrough(QScrollArea* scroll)
{
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    if (QWidget* content = scroll->widget())
        content->setAutoFillBackground(false);
}

// A step screen of the wizard: its primary button (the one Ctrl+Return presses), or none.
class WizardStepScreen {
public:
    virtual ~WizardStepScreen() = default;
    virtual QAbstractButton* primaryButton() const = 0;
};

// The wizard's callbacks a step screen is given; each may be empty.
struct WizardStepCallbacks {
    std::function<void()> onNext;
    std::function<void()> onBack;
    std::function<void()> onCancel;
    std::function<void()> onExecute;
    std::function<void()> onVerify;
    std::function<void()> onDeleteEmpty;
};

} // namespace orvanta
