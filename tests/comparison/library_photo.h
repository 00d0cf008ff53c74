#pragma once

#include "model/photo_item.h"

namespace orvanta::test {

// A still photo of the Photos library, known by its asset identifier only.
inline PhotoItem libraryPhoto(const QString& id, const QString& identifier)
{
    PhotoItem photo;
    photo.id = id;
    photo.assetIdentifier = identifier;
    photo.mediaType = PhotoItem::MediaType::image;
    photo.isFromLibrary = true;
    return photo;
}

} // namespace orvanta::test
