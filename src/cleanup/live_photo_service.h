#pragma once

#include "model/photo_item.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <stop_token>

namespace orvanta {

class PhotoLibrary;

// The byte size of the movie half of a library Live Photo. Holds only the library it asks.
class LivePhotoService {
public:
    // The desktop's library by default.
    explicit LivePhotoService(std::shared_ptr<PhotoLibrary> library = {});

    // The recorded size of the asset's paired-video file; 0 for files, for assets the library
    // does not have, without a paired video or without a recorded size. Reads the library:
    // call it off the GUI thread.
    std::int64_t videoPortionSize(const PhotoItem& item) const;

    // The sizes of `items`, one at a time, by id. Stops before the next item once `stop` is
    // requested.
    QHash<QString, std::int64_t> videoPortionSizes(const QList<PhotoItem>& items,
                                                   std::stop_token stop) const;

private:
    std::shared_ptr<PhotoLibrary> m_library;
};

} // namespace orvanta
