#include "app/orvanta_app.h"
#include "platform/image_io.h"
#include "ui/kit/theme.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    QApplication::setOrganizationName(QStringLiteral("Orvanta"));
    QApplication::setApplicationVersion(QStringLiteral(ORVANTA_VERSION));
    orvanta::Theme::apply(app);
    // Decodes run side by side on pools of their own (thumbnails, imports, comparisons): one
    // thread each leaves the other cores, the GUI thread's among them, free.
    orvanta::ImageIo::setThreadsPerDecode(1);

    orvanta::OrvantaApp orvanta;
    orvanta.show();
    return QApplication::exec();
}
