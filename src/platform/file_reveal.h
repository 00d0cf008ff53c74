#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace orvanta {

// Shows a file selected in the desktop's file manager: through the freedesktop FileManager1
// service on the session bus, else by opening the folder that holds it. Never runs a command
// line. Call on the GUI thread; the request is not waited for, but `done` hears on the GUI
// thread whether the desktop showed anything (false when neither way worked).
class FileReveal {
public:
    using Handler = std::function<void(const QString& path)>;
    using Done = std::function<void(bool shown)>;

    static void reveal(const QString& path, Done done = {});
    // Several files selected at once, in one request to the file manager.
    static void revealAll(const QStringList& paths, Done done = {});

    // Tests replace the desktop call; an empty handler restores it.
    static void setHandler(Handler handler);
    using ItemsHandler = std::function<void(const QStringList& paths)>;
    static void setItemsHandler(ItemsHandler handler);
};

} // namespace orvanta
