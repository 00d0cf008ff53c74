#pragma once

#include <QObject>
#include <QString>

#include <mutex>
#include <optional>

namespace orvanta {

// What of the application's own files (the session, the cleanup history) could not be saved or
// read, and why, waiting to be shown: the main window shows it in one alert and clears it. The
// console lines stay where they are. One per process, on the GUI thread; report() may be called
// from any thread.
class SaveFailures : public QObject {
    Q_OBJECT
public:
    static SaveFailures& instance();

    const std::optional<QString>& message() const { return m_message; }
    // Adds `text` to what waits to be shown (the same text is not repeated). Any thread: from
    // another one it arrives a moment later.
    void report(const QString& text);
    void clear();

    // Why the last write of the cleanup history failed; nothing when it worked. Any thread.
    std::optional<QString> historyFailure() const;
    void setHistoryFailure(std::optional<QString> reason);

    static QString sessionSaveText(const QString& reason);
    static QString historySaveText(const QString& reason);
    static QString historyLoadText(const QString& reason);

Q_SIGNALS:
    void messageChanged();

private:
    SaveFailures() = default;
    void add(const QString& text);

    std::optional<QString> m_message;
    mutable std::mutex* m_historyMutex = new std::mutex; // lives as long as the process
    std::optional<QString> m_historyFailure;
};

} // namespace orvanta
