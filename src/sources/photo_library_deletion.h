#pragma once

#include "platform/photos/photo_library_types.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanta {

// What one deletion did, per identifier. An identifier is in at most one of the three sets.
struct PhotoLibraryDeletionResult {
    QSet<QString> deletedIDs;  // removed from the library (moved to the Trash)
    QSet<QString> missingIDs;  // the library has no such asset
    QSet<QString> failedIDs;   // exists, but could not be removed
    QStringList errorMessages; // the library's texts for the failures, each once, first first

    // Adds `other`: unions of the sets, its messages appended without repeats.
    void merge(const PhotoLibraryDeletionResult& other);

    friend bool operator==(const PhotoLibraryDeletionResult&,
                           const PhotoLibraryDeletionResult&) = default;
};

inline constexpr auto kPhotoLibraryDeletionErrorDomain = "Orvanta.PhotoLibraryDeletion";
inline constexpr int kPhotoLibraryDeletionNoAccessCode = 2;

// The error of a deletion that was refused because read/write access is missing.
PhotoLibraryError photoLibraryDeletionAccessError();

// The text shown to the user when some library items could not be deleted; none when nothing
// failed.
std::optional<QString> deletionFailureMessage(const QSet<QString>& failed,
                                              const QStringList& messages);

} // namespace orvanta
