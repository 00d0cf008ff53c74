/*
 * Sets up the QApplication before constructing OrvantaApp, then runs the event loop.
 */
#include "app/orvanta_app.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    orvanta::OrvantaApp::setUpApplication(app);

    orvanta::OrvantaApp orvanta;
    orvanta.show();
    return QApplication::exec();
}
