#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace orvanta {

// A picture as grey levels from 0 to 1, row after row.
struct GreyPlane {
    int width = 0;
    int height = 0;
    // The size of the whole image as stored, before the decoder shrank it.
    int storedWidth = 0;
    int storedHeight = 0;
    std::vector<float> values;
};

// A JPEG file decoded at the smallest of the decoder's scales (1/8, 1/4, 1/2 or the whole size)
// whose longer side still reaches `minLongerSide`, each pixel the mean of its red, green and blue
// (a grey JPEG's own level). The rows come straight from the scaled inverse DCT, so most of the
// work of a full decode is skipped. Stored as it is, without turning it upright.
//
// Nothing for a file that is not a JPEG, a colour model other than grey, YCbCr or RGB (CMYK),
// a size beyond what is ever decoded, or a decoder error: the caller then takes the general path.
// Warnings of a damaged stream are not errors, as with the other decoders.
std::optional<GreyPlane> decodeJpegGreyReduced(const QString& path, int minLongerSide);

} // namespace orvanta
