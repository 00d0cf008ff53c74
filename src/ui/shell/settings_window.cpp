#include "ui/shell/settings_window.h"

#include "ui/kit/theme.h"
#include "ui/shell/screen_factory.h"

#include <QPainter>
#include <QVBoxLayout>

namespace orvanta {

SettingsWindow::SettingsWindow(const ScreenContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("Settings"));
    resize(720, 560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ScreenFactory::makeSettingsView(context, this));
}

void SettingsWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::backgroundGradient(Screen::settings).over(rect()));
}

} // namespace orvanta
