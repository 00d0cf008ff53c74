#pragma once

class QWidget;

namespace orvanta {

// A screen that shows a widget of its own in the main window's toolbar while it is shown (the
// photo browser's filter field) implements this. The window asks once, right after building the
// screen, places the widget before the toolbar's buttons and removes it (deleting it) when the
// screen goes. The screen keeps a QPointer if it needs the widget later.
class ToolbarAccessoryProvider {
public:
    virtual ~ToolbarAccessoryProvider() = default;
    // A new widget for the toolbar, or nullptr for none.
    virtual QWidget* createToolbarAccessory() = 0;
};

} // namespace orvanta
