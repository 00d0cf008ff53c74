#pragma once

#include "platform/photos/photo_library_types.h"

#include <QString>

#include <functional>
#include <memory>

namespace orvanta {

// The user's permission for one library folder. Asked once with our own prompt through the
// dialog service; the answer is kept in the settings together with the folder it was given
// for, so a different folder is asked about again.
class PhotoAuthorization {
public:
    explicit PhotoAuthorization(QString libraryRoot);

    // restricted when the folder does not exist; else the stored answer, notDetermined
    // before the first one.
    PhotoAuthorizationStatus status() const;
    // Asks when no answer is stored. `handler` runs exactly once: at once when the answer is
    // known, else on the GUI thread after the user answered. Requests made while the prompt
    // is open share its answer.
    void request(std::function<void(PhotoAuthorizationStatus)> handler);

    static QString promptText(const QString& libraryRoot);
    static constexpr auto kAccessKey = "photosLibraryAccess";             // "authorized" / "denied"
    static constexpr auto kAccessFolderKey = "photosLibraryAccessFolder"; // the folder answered for

private:
    struct Pending;
    QString m_root;
    std::shared_ptr<Pending> m_pending;
};

} // namespace orvanta
