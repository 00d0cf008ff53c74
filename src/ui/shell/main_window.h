#pragma once

#include "ui/shell/screen_context.h"

#include <QMainWindow>
#include <QRect>

#include <optional>

namespace orvanta {

class ContentView;
class MainToolbar;

// The main window: native decorations, the toolbar, the content view, and the drop target for
// files and folders. Opens where it was when the application last quit, else at 1280 × 900 in
// the middle of the screen; always within the screen's available area (a laptop's included), and
// never smaller than 900 × 600.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const ScreenContext& context, QWidget* parent = nullptr);

    static constexpr QSize defaultSize{1280, 900};
    static constexpr QSize minimumWindowSize{900, 600};
    // Room kept above the window for the window manager's title bar, which Qt counts outside
    // the window's size.
    static constexpr int titleBarAllowance = 32;
    // The settings key of the place and size the window had when the application last quit.
    static constexpr auto placementKey = "mainWindowPlacement";

    // Where the window opens on a screen whose available area is `available`: `saved` (its
    // position, frame included, and its size) moved and shrunk until it fits, else the default
    // size, shrunk to fit, in the middle. Never smaller than the minimum.
    static QRect placement(const QRect& available, const std::optional<QRect>& saved);
    // Moves and sizes the window as placement() says, for the screen it was last on.
    void restorePlacement();
    // Remembers where the window is (not while maximised or full screen: the size it returns
    // to is kept).
    void savePlacement() const;

    ContentView* contentView() const { return m_content; }
    MainToolbar* toolbar() const { return m_toolbar; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    ContentView* m_content;
    MainToolbar* m_toolbar;
};

} // namespace orvanta
