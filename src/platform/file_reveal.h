#pragma once

#include <QString>

#include <functional>

namespace orvanta {

// Shows a file selected in the desktop's file manager: through the freedesktop FileManager1
// service on the session bus, else by opening the folder that holds it. Never runs a command
// line. Call on the GUI thread; the request is not waited for.
class FileReveal {
public:
    using Handler = std::function<void(const QString& path)>;

    static void reveal(const QString& path);

    // Tests replace the desktop call; an empty handler restores it.
    static void setHandler(Handler handler);
};

} // namespace orvanta
