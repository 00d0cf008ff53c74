#pragma once

#include "model/photo_item.h"
#include "state/screen.h"
#include "ui/shell/screen_context.h"

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace orvanta {

// Builds each screen of the main window anew from its initial state. One table in the .cpp maps
// every Screen to the function that builds it; a screen not written yet is a placeholder with
// its title.
class ScreenFactory {
public:
    static QWidget* make(Screen screen, const ScreenContext& context, QWidget* parent = nullptr);
    // True when `screen` is still shown by a placeholder.
    static bool isPlaceholder(Screen screen);

    // The settings window's content (also the `settings` screen).
    static QWidget* makeSettingsView(const ScreenContext& context, QWidget* parent = nullptr);
    // Opens the photo information panel for `item` over `over`'s window; it deletes itself
    // when closed.
    static QDialog* presentInfoPanel(const ScreenContext& context, const PhotoItem& item,
                                     QWidget* over);

    // The comparison settings sheet's content: `dismiss` closes the sheet, `onCompare` starts
    // the comparison (called after `dismiss`).
    static QWidget* makeCompareSettingsSheet(const ScreenContext& context,
                                             std::function<void()> dismiss,
                                             std::function<void()> onCompare,
                                             QWidget* parent = nullptr);

    // A clear placeholder for a screen whose own view is not built yet.
    static QWidget* placeholder(const QString& title, const QString& symbol,
                                QWidget* parent = nullptr);
};

} // namespace orvanta
