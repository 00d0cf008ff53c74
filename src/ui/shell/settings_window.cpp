#include "ui/shell/settings_window.h"

#include "ui/kit/theme.h"
#include "ui/shell/screen_factory.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta {

namespace {

// Room the window manager's frame takes around the content before the window is first shown:
// its borders and, above, its title bar.
constexpr int kFrameAllowance = 4;
constexpr int kTitleBarAllowance = 32;

} // namespace

SettingsWindow::SettingsWindow(const ScreenContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("Settings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ScreenFactory::makeSettingsView(context, this));
    // The view keeps its size; a larger window would leave the tab bar over an empty area.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // Esc closes it wherever the focus is in it, as a dialog would.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

QRect SettingsWindow::placement(const QRect& available, const QRect& beside, const QSize& size)
{
    QRect place(QPoint(0, 0), size);
    place.moveCenter(beside.isValid() ? beside.center() : available.center());
    // Right and bottom first, so a window larger than the area keeps its top-left corner in view.
    if (place.right() > available.right())
        place.moveRight(available.right());
    if (place.bottom() > available.bottom())
        place.moveBottom(available.bottom());
    place.moveLeft(std::max(place.left(), available.left()));
    place.moveTop(std::max(place.top(), available.top()));
    return place;
}

void SettingsWindow::presentBeside(const QWidget* mainWindow)
{
    if (!m_placed) {
        m_placed = true;
        adjustSize();
        const QScreen* screen =
            mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QSize outer =
                size() + QSize(2 * kFrameAllowance, kTitleBarAllowance + kFrameAllowance);
            const QRect beside =
                mainWindow && mainWindow->isVisible() ? mainWindow->frameGeometry() : QRect();
            const QRect place = placement(screen->availableGeometry(), beside, outer);
            move(place.left(), place.top());
        }
    }
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void SettingsWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::backgroundGradient(Screen::settings).over(rect()));
}

} // namespace orvanta
