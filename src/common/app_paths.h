#pragma once

#include <QString>

namespace orvanta {

// Everything the application keeps for itself lives under one data root:
// $XDG_DATA_HOME/Orvanta (usually ~/.local/share/Orvanta).
class AppPaths {
public:
    // The root folder, created on demand. Empty when it cannot be created.
    static QString dataRoot();
    // A file or folder name inside the data root; the root is created on demand.
    static QString dataFile(const QString& name);
    // A subfolder of the data root, created on demand. Empty when it cannot be created.
    static QString dataFolder(const QString& name);
};

} // namespace orvanta
