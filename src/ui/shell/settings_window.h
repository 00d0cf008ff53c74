#pragma once

#include "ui/shell/screen_context.h"

#include <QRect>
#include <QWidget>

namespace orvanta {

// The separate settings window; its content is the settings view the factory builds. The window
// has the content's fixed size, so the tabs always fill it, and Esc closes it.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(const ScreenContext& context, QWidget* parent = nullptr);

    // Where a window of `size` (frame included) opens: centred on `beside` (the main window's
    // frame) and moved until it lies within `available`, the screen's available area; in the
    // middle of that area without a main window.
    static QRect placement(const QRect& available, const QRect& beside, const QSize& size);

    // Shows the window in front; the first time, placed over `mainWindow` on its screen.
    void presentBeside(const QWidget* mainWindow);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_placed = false;
};

} // namespace orvanta
