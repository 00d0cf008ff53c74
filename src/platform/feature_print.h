#pragma once

#include <QImage>

#include <array>
#include <optional>
#include <span>

namespace orvanta {

// A fixed-length description of what a picture shows, made from a small thumbnail, so that two
// pictures can be matched by a distance alone. Four parts, each normalised on its own:
//   - edge directions on a coarse grid (where the picture has edges of which direction),
//   - edge directions over the whole picture, finer,
//   - the mix of hues and saturations over the whole picture,
//   - the coarse layout of light and shade.
// Brightness and contrast drop out of every part, and the spatial parts spread each pixel over
// neighbouring cells, so a re-encoded, resized, slightly cropped or brightened copy lands close
// to its original while unrelated pictures land far apart.
//
// The distance is on the scale where e^(−d / 10) reads as similarity: below about 1.6 for such
// copies, above 7 for unrelated pictures. Plain value; use from any thread.
class FeaturePrint {
public:
    // Edge of the square the thumbnail is stretched over before it is described.
    static constexpr int kWorkingSize = 32;

    static constexpr int kGradientCells = 4;
    static constexpr int kOrientationBins = 8;
    static constexpr int kGlobalOrientationBins = 16;
    static constexpr int kChromaBins = 6;
    static constexpr int kLayoutCells = 4;

    static constexpr int kPartCount = 4;
    static constexpr std::array<int, kPartCount> kPartLengths = {
        kGradientCells * kGradientCells * kOrientationBins, kGlobalOrientationBins,
        kChromaBins* kChromaBins, kLayoutCells* kLayoutCells};
    static constexpr int kLength =
        kPartLengths[0] + kPartLengths[1] + kPartLengths[2] + kPartLengths[3];

    // The print of a picture; nothing for a null or empty image.
    static std::optional<FeaturePrint> of(const QImage& image);

    // Symmetric, 0 between equal prints, never negative, never NaN.
    float distance(const FeaturePrint& other) const;

    std::span<const float, kLength> values() const { return m_values; }

    friend bool operator==(const FeaturePrint&, const FeaturePrint&) = default;

private:
    FeaturePrint() = default;

    std::array<float, kLength> m_values{};
};

} // namespace orvanta
