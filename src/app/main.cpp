#include "common/dialog_service.h"
#include "platform/image_io.h"
#include "sources/thumbnail_cache.h"
#include "ui/kit/theme.h"
#include "ui/kit/widget_dialog_service.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

namespace orvanta {

// The application entry: one main window on the dark theme, with every panel and alert going
// through the widget dialog service of that window.
class OrvantaApp {
public:
    OrvantaApp(int& argc, char** argv)
        : m_app(argc, argv)
    {
        QApplication::setApplicationName("Orvanta");
        QApplication::setOrganizationName("Orvanta");
        Theme::apply(m_app);
        // Decodes run side by side on pools of their own (thumbnails, imports, comparisons):
        // one thread each leaves the other cores, the GUI thread's among them, free.
        ImageIo::setThreadsPerDecode(1);

        m_window.setWindowTitle("Orvanta");
        m_window.setMinimumSize(900, 600);
        m_window.resize(1280, 900);
        DialogService::setInstance(&m_dialogs);

        // Thumbnails of older versions on disk are of no use to this one.
        QTimer::singleShot(0, &m_window, [] { ThumbnailCache::clearDiskCacheOfOlderVersion(); });
    }

    ~OrvantaApp() { DialogService::setInstance(nullptr); }

    int run()
    {
        m_window.show();
        return QApplication::exec();
    }

private:
    QApplication m_app;
    QMainWindow m_window;
    WidgetDialogService m_dialogs{&m_window};
};

} // namespace orvanta

int main(int argc, char** argv)
{
    orvanta::OrvantaApp app(argc, argv);
    return app.run();
}
