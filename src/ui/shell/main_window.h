#pragma once

#include "ui/shell/screen_context.h"

#include <QMainWindow>

namespace orvanta {

class ContentView;
class MainToolbar;

// The main window: native decorations, the toolbar, the content view, and the drop target for
// files and folders. Opens at 1280 × 900 and never gets smaller than 900 × 600.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const ScreenContext& context, QWidget* parent = nullptr);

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
