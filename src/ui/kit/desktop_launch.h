#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace orvanta {

// Hands a file to the desktop: opened with its program (a video in the player), or shown
// selected in the file manager. When the desktop cannot do it (no program for the file, no
// file manager), the user is told in a message; nothing fails silently. Call on the GUI thread.
class DesktopLaunch {
public:
    static void open(const QUrl& url);
    static void showInFileManager(const QStringList& paths);

    // The message told when the desktop could not; also what tests look for.
    static QString openFailureTitle(const QUrl& url);
    static QString openFailureText();
    static QString missingText(const QString& path);
    static QString revealFailureTitle();
    static QString revealFailureText(const QStringList& paths);

    // Tests put the desktop's calls aside: `opener` returns whether a program took the file,
    // `revealer` tells `done` whether the file manager showed the files. Empty restores them.
    using Opener = std::function<bool(const QUrl& url)>;
    using Revealer = std::function<void(const QStringList& paths, std::function<void(bool)> done)>;
    static void setOpener(Opener opener);
    static void setRevealer(Revealer revealer);
};

} // namespace orvanta
