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
// every Screen to the function that builds it.
class ScreenFactory {
public:
    static QWidget* make(Screen screen, const ScreenContext& context, QWidget* parent = nullptr);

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
};

} // namespace orvanta
