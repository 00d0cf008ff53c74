#include "app/orvanta_app.h"
#include "ui/kit/theme.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    QApplication::setOrganizationName(QStringLiteral("Orvanta"));
    QApplication::setApplicationVersion(QStringLiteral(ORVANTA_VERSION));
    orvanta::Theme::apply(app);

    orvanta::OrvantaApp orvanta;
    orvanta.show();
    return QApplication::exec();
}
