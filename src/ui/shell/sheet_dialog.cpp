#include "ui/shell/sheet_dialog.h"

#include "ui/kit/theme.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace orvanta {

SheetDialog::SheetDialog(QWidget* content, QWidget* parent)
    : QDialog(parent)
    , m_content(content)
{
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    content->setParent(this);
    column->addWidget(content);
    if (parent) {
        QWidget* window = parent->window();
        window->installEventFilter(this);
        // On closing, the keys go back to the window, whatever the window manager does.
        connect(this, &QDialog::finished, window, [window] {
            if (window->isVisible())
                window->activateWindow();
        });
    }
}

bool SheetDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (parentWidget() && watched == parentWidget()->window() && isVisible() &&
        (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show))
        bringToFront();
    return QDialog::eventFilter(watched, event);
}

// After the window's own activation has run its course: a window manager that maps the window
// after the sheet stacks it on top.
void SheetDialog::bringToFront()
{
    if (m_bringingToFront)
        return;
    m_bringingToFront = true;
    QTimer::singleShot(0, this, [this] {
        m_bringingToFront = false;
        if (!isVisible())
            return;
        raise();
        activateWindow();
    });
}

void SheetDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::backgroundGradient(Screen::welcome).over(rect()));
    p.fillRect(rect(), white(0.04));
}

} // namespace orvanta
