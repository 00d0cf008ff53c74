/*
 * Passes files and URLs to the desktop and turns a failure into a message with a single OK button.
 * Each call goes to a replacement function if one is set, otherwise to the real service. Opening
 * reports its result at once, whereas showing in the file manager reports through a callback. The
 * message texts are built by separate functions from the same URL or paths the call was given.
 */
#include "ui/kit/desktop_launch.h"

#include "common/dialog_service.h"
#include "platform/file_reveal.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace orvanta {

namespace {

// Returned by reference so that the setter can replace it. As a local static it is built on first
// use, whatever the order in which other statics are initialised.
DesktopLaunch::Opener& opener()
{
    static DesktopLaunch::Opener instance;
    return instance;
}

DesktopLaunch::Revealer& revealer()
{
    static DesktopLaunch::Revealer instance;
    return instance;
}

void tellUser(const QString& title, const QString& text)
{
    QuestionRequest request;
    request.title = title;
    request.text = text;
    request.buttons = {QStringLiteral("OK")};
    request.cancelButton = 0;
    // There is only one button, so the answer carries no information and is dropped.
    DialogService::instance().ask(request, [](int) {});
}

} // namespace

QString DesktopLaunch::openFailureTitle(const QUrl& url)
{
    const QString name =
        url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : url.toString();
    return QStringLiteral("Can’t Open “%1”").arg(name);
}

QString DesktopLaunch::openFailureText()
{
    return QStringLiteral("No program on this computer opened it. Install a program for this "
                          "kind of file, or open it from your file manager.");
}

QString DesktopLaunch::missingText(const QString& path)
{
    return QStringLiteral("It is no longer at %1.").arg(path);
}

QString DesktopLaunch::revealFailureTitle()
{
    return QStringLiteral("Can’t Show in File Manager");
}

QString DesktopLaunch::revealFailureText(const QStringList& paths)
{
    // Only the first path decides the folder named in the message.
    const QString folder = paths.isEmpty() ? QString() : QFileInfo(paths.first()).absolutePath();
    return QStringLiteral("No file manager on this computer answered. The files are in %1.")
        .arg(folder);
}

void DesktopLaunch::open(const QUrl& url)
{
    if (url.isEmpty())
        return;
    // Checked first so that a vanished file gets its own message instead of advice to install a
    // program. URLs that are not local files skip this test.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
        tellUser(openFailureTitle(url), missingText(url.toLocalFile()));
        return;
    }
    const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
    if (!opened)
        tellUser(openFailureTitle(url), openFailureText());
}

void DesktopLaunch::showInFileManager(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // The paths are captured by value because the callback may run after this function has
    // returned.
    auto done = [paths](bool shown) {
        if (!shown)
            tellUser(revealFailureTitle(), revealFailureText(paths));
    };
    if (revealer())
        revealer()(paths, done);
    else
        FileReveal::showItems(paths, done);
}

void DesktopLaunch::setOpener(Opener replacement)
{
    opener() = std::move(replacement);
}

void DesktopLaunch::setRevealer(Revealer replacement)
{
    revealer() = std::move(replacement);
}

} // namespace orvanta
