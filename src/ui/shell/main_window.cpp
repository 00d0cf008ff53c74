#include "ui/shell/main_window.h"

#include "ui/shell/content_view.h"
#include "ui/shell/main_toolbar.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace orvanta {

MainWindow::MainWindow(const ScreenContext& context, QWidget* parent)
    : QMainWindow(parent)
    , m_content(new ContentView(context, this))
    , m_toolbar(new MainToolbar(context.appState, this))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Orvanta"));
    setMinimumSize(900, 600);
    resize(1280, 900);
    setUnifiedTitleAndToolBarOnMac(true);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    setCentralWidget(m_content);
    m_content->setToolbar(m_toolbar);
    setAcceptDrops(true);
}

// Only drops that carry local files are taken; text or images without a file are refused.
void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() && ContentView::acceptsDrop(event->mimeData()->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls() && ContentView::acceptsDrop(event->mimeData()->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls() || !ContentView::acceptsDrop(event->mimeData()->urls())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_content->handleDrop(event->mimeData()->urls());
}

} // namespace orvanta
