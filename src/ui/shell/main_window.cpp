/*
 * Builds the main window from a toolbar and a content view, and decides where it opens and which
 * drags it takes. The opening rectangle is pure arithmetic in placement(); restorePlacement()
 * feeds it the stored rectangle and a screen, and savePlacement() writes the same settings key for
 * the next start. Drag enter, move and drop share one test, ContentView::acceptsDrop(), and a drop
 * that passes is handed to the content view.
 */
#include "ui/shell/main_window.h"

#include "common/user_defaults.h"
#include "ui/shell/content_view.h"
#include "ui/shell/main_toolbar.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>

#include <algorithm>

namespace orvanta {

MainWindow::MainWindow(const ScreenContext& context, QWidget* parent)
    : QMainWindow(parent)
    , m_content(new ContentView(context, this))
    , m_toolbar(new MainToolbar(context.appState, this))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Orvanta"));
    setMinimumSize(minimumWindowSize);
    // Stays in force only when restorePlacement() finds no screen; otherwise placement() sets the
    // size.
    resize(defaultSize);
    setUnifiedTitleAndToolBarOnMac(true);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    setCentralWidget(m_content);
    m_content->setToolbar(m_toolbar);
    setAcceptDrops(true);
    restorePlacement();
}

QRect MainWindow::placement(const QRect& available, const std::optional<QRect>& saved)
{
    // The minimum is applied last, so it wins over the room. An available area of 1366 × 728 at
    // the origin leaves 1366 × 696, so the default 1280 × 900 becomes 1280 × 696, placed at x =
    // 43, y = 0.
    const QSize room(available.width(), available.height() - titleBarAllowance);
    const QSize size =
        (saved ? saved->size() : defaultSize).boundedTo(room).expandedTo(minimumWindowSize);
    // The frame's top-left corner: from the saved place, or centred.
    QPoint position = saved ? saved->topLeft()
                            : QPoint(available.x() + (room.width() - size.width()) / 2,
                                     available.y() + (room.height() - size.height()) / 2);
    // Pulled in so that the whole window, title bar included, is on the screen; a window larger
    // than the screen keeps its top-left corner (and the title bar) in view.
    const int right = available.x() + room.width() - size.width();
    const int bottom = available.y() + room.height() - size.height();
    position.setX(std::max(available.x(), std::min(position.x(), right)));
    position.setY(std::max(available.y(), std::min(position.y(), bottom)));
    return {position, size};
}

void MainWindow::restorePlacement()
{
    std::optional<QRect> saved;
    // A value that is absent, not a rectangle or without a positive size leaves `saved` empty.
    const QVariant value = UserDefaults::value(QString::fromLatin1(placementKey));
    if (value.canConvert<QRect>() && value.toRect().isValid())
        saved = value.toRect();
    // The centre picks the screen. If no screen holds that point any more, the primary one is used
    // and placement() pulls the saved rectangle into it.
    QScreen* screen = saved ? QGuiApplication::screenAt(saved->center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect place = placement(screen->availableGeometry(), saved);
    resize(place.size());
    move(place.topLeft());
}

void MainWindow::savePlacement() const
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    // pos() includes the frame and size() does not, which is what move() and resize() expect on
    // restoring.
    UserDefaults::setValue(QString::fromLatin1(placementKey), QRect(pos(), size()));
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
