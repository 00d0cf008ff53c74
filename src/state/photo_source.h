#pragma once

#include "common/raw_enum.h"

#include <span>

namespace orvanta {

// Where the items of a photo list come from: files, or the Photos library.
enum class PhotoSource { files, photosLibrary };

inline constexpr EnumText<PhotoSource> kPhotoSourceTexts[] = {
    {PhotoSource::files, u"files"},
    {PhotoSource::photosLibrary, u"photosLibrary"},
};
constexpr std::span<const EnumText<PhotoSource>> enumTexts(PhotoSource)
{
    return kPhotoSourceTexts;
}

} // namespace orvanta
