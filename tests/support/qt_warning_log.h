#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace orvanta::test {

// Records every Qt warning, critical and fatal message printed while it lives (from any
// thread), and still lets every message reach the console. A journey fails on what it recorded.
// One at a time.
class QtWarningLog {
public:
    QtWarningLog()
    {
        {
            QMutexLocker lock(&s_mutex);
            s_warnings = {};
        }
        s_previous = qInstallMessageHandler(&QtWarningLog::record);
    }
    ~QtWarningLog() { qInstallMessageHandler(s_previous); }
    QtWarningLog(const QtWarningLog&) = delete;
    QtWarningLog& operator=(const QtWarningLog&) = delete;

    QStringList warnings() const
    {
        QMutexLocker lock(&s_mutex);
        return s_warnings;
    }
    // Forgets what was recorded (a test that provokes a warning on purpose).
    void clear()
    {
        QMutexLocker lock(&s_mutex);
        s_warnings.clear();
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) &&
            !isOffscreenLimit(message)) {
            QMutexLocker lock(&s_mutex);
            s_warnings.append(message);
        }
        // Qt hands back its default handler when none was installed before.
        if (s_previous)
            s_previous(type, context, message);
    }

    // What the offscreen platform says it cannot do (raise a window, grab the keyboard for a
    // menu, draw video frames on the graphics card): a limit of the test's window system, not a
    // fault of the application.
    static bool isOffscreenLimit(const QString& message)
    {
        return message.startsWith(QLatin1String("This plugin does not support")) ||
               message.contains(QLatin1String("No RHI backend. Using CPU conversion."));
    }

    static inline QMutex s_mutex;
    static inline QStringList s_warnings;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace orvanta::test
