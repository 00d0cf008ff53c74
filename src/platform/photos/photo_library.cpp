/*
 * Keeps one folder library per root path in a static map; lookup and construction happen under one
 * lock, so simultaneous first callers get the same instance.
 */
#include "platform/photos/photo_library.h"

#include "platform/photos/folder_photo_library.h"

#include <QHash>

#include <mutex>

namespace orvanta {

std::shared_ptr<PhotoLibrary> PhotoLibrary::shared()
{
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<PhotoLibrary>> libraries;
    const QString root = FolderPhotoLibrary::defaultLibraryRoot();
    std::lock_guard lock(mutex);
    auto& library = libraries[root];
    if (!library)
        library = std::make_shared<FolderPhotoLibrary>(root);
    return library;
}

} // namespace orvanta
