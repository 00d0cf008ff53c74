/*
 * Asks the desktop's file manager over D-Bus to show the given files, and opens the folder of the
 * first one when that fails. An empty list or a missing session bus is settled before showItems
 * returns; otherwise the outcome reaches the callback later, from the watcher of the pending call.
 */
#include "platform/file_reveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace orvanta {

namespace {

bool openFolderOf(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void tell(const FileReveal::Done& done, bool shown)
{
    // Calling an empty std::function would throw, so a caller may pass none.
    if (done)
        done(shown);
}

void show(const QStringList& paths, const FileReveal::Done& done)
{
    const QString path = paths.first();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        tell(done, openFolderOf(path));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    QStringList uris;
    // ShowItems takes URIs, so a space in a file name travels as %20.
    for (const QString& item : paths)
        uris.append(QUrl::fromLocalFile(item).toString(QUrl::FullyEncoded));
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The reply arrives after this function has returned, so the lambda holds copies of path and
    // done. The watcher has no parent and must delete itself.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [path, done](QDBusPendingCallWatcher* finished) {
                         // No file manager answers on the bus: the folder is the next best thing.
                         tell(done, !finished->isError() || openFolderOf(path));
                         finished->deleteLater();
                     });
}

} // namespace

void FileReveal::showItems(const QStringList& paths, Done done)
{
    if (paths.isEmpty()) {
        tell(done, false);
        return;
    }
    show(paths, done);
}

} // namespace orvanta
