#pragma once

#include "model/photo_item.h"
#include "platform/photos/photo_asset.h"

namespace orvanta {

// The item of a library asset: identity, name, sizes, dates, kind and flags as the library
// records them; every working field in its initial state. Never fails; may be called on any
// thread.
PhotoItem photoItemFromAsset(const PhotoAsset& asset);

} // namespace orvanta
