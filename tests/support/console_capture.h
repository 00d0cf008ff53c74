#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace orvanta::test {

// Collects what the code under test prints through Qt's message functions (qInfo, qWarning, …),
// from any thread, while it lives, instead of letting it reach the console. One at a time.
class ConsoleCapture {
public:
    ConsoleCapture()
    {
        {
            QMutexLocker lock(&s_mutex);
            s_lines = {};
        }
        m_previous = qInstallMessageHandler(&ConsoleCapture::record);
    }
    ~ConsoleCapture() { qInstallMessageHandler(m_previous); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }
    // The lines that begin with `prefix`.
    QStringList startingWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : lines())
            if (line.startsWith(prefix))
                found.append(line);
        return found;
    }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&s_mutex);
        s_lines.append(message);
    }

    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace orvanta::test
