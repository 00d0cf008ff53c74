/*
 * Collects failure texts into one pending message and keeps the last history write error beside
 * it. Reports from other threads are queued to the object's own thread, so m_message needs no
 * lock, while the history reason is read and set directly under a mutex. messageChanged is emitted
 * only when the pending message really changes.
 */
#include "state/save_failures.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace orvanta {

namespace {

// The system's reasons come without a full stop ("No space left on device"); the line after
// them starts a sentence of its own.
QString sentence(const QString& reason)
{
    // "No space left on device" becomes "No space left on device."; a blank reason stays empty
    // rather than turning into a lone full stop.
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty() || trimmed.endsWith(u'.') || trimmed.endsWith(u'!') ||
        trimmed.endsWith(u'?'))
        return trimmed;
    return trimmed + u'.';
}

} // namespace

SaveFailures& SaveFailures::instance()
{
    // Never destroyed: a writer thread may still report as the program ends.
    static auto* failures = [] {
        // The object belongs to the thread that made it, and moveToThread has to be called from
        // there, so the move happens here, inside the one-time initialisation.
        auto* made = new SaveFailures;
        // It tells the window, whichever thread reported first.
        if (QCoreApplication::instance())
            made->moveToThread(QCoreApplication::instance()->thread());
        return made;
    }();
    return *failures;
}

void SaveFailures::report(const QString& text)
{
    if (QThread::currentThread() == thread()) {
        add(text);
        return;
    }
    // The lambda holds its own copy of the text, since it runs later from the event loop of this
    // object's thread.
    QMetaObject::invokeMethod(
        this, [this, text] { add(text); }, Qt::QueuedConnection);
}

void SaveFailures::add(const QString& text)
{
    // A substring test: after "A" and "B" the message is "A\n\nB", and a second "A" changes
    // nothing and emits nothing.
    if (m_message && m_message->contains(text))
        return;
    m_message = m_message ? *m_message + QStringLiteral("\n\n") + text : text;
    Q_EMIT messageChanged();
}

void SaveFailures::clear()
{
    if (!m_message)
        return;
    m_message.reset();
    Q_EMIT messageChanged();
}

std::optional<QString> SaveFailures::historyFailure() const
{
    std::lock_guard lock(*m_historyMutex);
    return m_historyFailure;
}

void SaveFailures::setHistoryFailure(std::optional<QString> reason)
{
    std::lock_guard lock(*m_historyMutex);
    m_historyFailure = std::move(reason);
}

QString SaveFailures::sessionSaveText(const QString& reason)
{
    return QStringLiteral("Your photo list, marks and groups could not be saved: %1\nThe last "
                          "session saved stays on disk; free some space or make the folder "
                          "writable, and they are saved again when you switch windows or quit.")
        .arg(sentence(reason));
}

QString SaveFailures::historySaveText(const QString& reason)
{
    return QStringLiteral("The cleanup history could not be saved: %1\nThe latest entries are "
                          "kept until Orvanta quits and are written with the next cleanup.")
        .arg(sentence(reason));
}

QString SaveFailures::historyLoadText(const QString& reason)
{
    return QStringLiteral("The cleanup history could not be read: %1\nIt starts empty; the "
                          "file is kept aside under another name when the next entry is saved.")
        .arg(sentence(reason));
}

} // namespace orvanta
