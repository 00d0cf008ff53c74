#include "app/orvanta_app.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ORVANTA_VERSION));
    orvanta::OrvantaApp::setUpApplication(app);

    orvanta::OrvantaApp orvanta;
    orvanta.show();
    return QApplication::exec();
}
