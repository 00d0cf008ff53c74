#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace orvanta {

// Shows files selected in the desktop's file manager: through the freedesktop FileManager1
// service on the session bus, else by opening the folder that holds the first. Never runs a
// command line. Call on the GUI thread; the request is not waited for, but `done` hears on the
// GUI thread whether the desktop showed anything (false when neither way worked). The UI goes
// through DesktopLaunch, which tells the user when nothing was shown.
class FileReveal {
public:
    using Done = std::function<void(bool shown)>;

    static void showItems(const QStringList& paths, Done done);
};

} // namespace orvanta
