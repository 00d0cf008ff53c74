#pragma once

// For programs that link the shell's library.

#include "state/app_state.h"
#include "ui/browse/photo_browser_view.h"
#include "ui/shell/sidebar_view.h"

#include <QApplication>

namespace orvanta::bench {

// The sidebar and the photo browser over one state, shown at a window's size and painted once,
// so that a change of the state is measured with everything that follows it on screen.
struct ShownBrowserAndSidebar {
    explicit ShownBrowserAndSidebar(AppState& state)
        : sidebar(state, true)
        , browser(state)
    {
        sidebar.resize(200, 900);
        browser.resize(1080, 900);
        sidebar.show();
        browser.show();
        QApplication::processEvents();
    }

    SidebarView sidebar;
    PhotoBrowserView browser;
};

} // namespace orvanta::bench
