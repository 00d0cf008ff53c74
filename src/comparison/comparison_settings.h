#pragma once

#include "common/json_codec.h"
#include "common/raw_enum.h"
#include "model/comparison_mode.h"

#include <QJsonObject>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace orvanta {

// How the similarity of two images is measured.
enum class ComparisonMethod { bitmaps, histograms, subjects };

inline constexpr EnumText<ComparisonMethod> kComparisonMethodTexts[] = {
    {ComparisonMethod::bitmaps, u"bitmaps"},
    {ComparisonMethod::histograms, u"histograms"},
    {ComparisonMethod::subjects, u"subjects"},
};
constexpr std::span<const EnumText<ComparisonMethod>> enumTexts(ComparisonMethod)
{
    return kComparisonMethodTexts;
}

QString description(ComparisonMethod method);
QString costNote(ComparisonMethod method); // the speed remark of the settings sheet

// Edge length in pixels of the square bitmap fingerprint; the value is the raw value.
enum class BitmapSize : int { size16 = 16, size32 = 32, size48 = 48, size64 = 64, size96 = 96 };

inline constexpr std::array<BitmapSize, 5> kAllBitmapSizes = {
    BitmapSize::size16, BitmapSize::size32, BitmapSize::size48, BitmapSize::size64,
    BitmapSize::size96};

constexpr int rawValue(BitmapSize size)
{
    return static_cast<int>(size);
}
// Exactly 16, 32, 48, 64 and 96; anything else (80 included) gives no value.
std::optional<BitmapSize> bitmapSizeFromRaw(std::int64_t pixels);
QString pickerLabel(BitmapSize size); // "32×32"
QString description(BitmapSize size);

// What one comparison run does and how strict it is.
struct ComparisonSettings {
    ComparisonMode mode = ComparisonMode::similarPhotos;
    ComparisonMethod method = ComparisonMethod::bitmaps;
    BitmapSize bitmapSize = BitmapSize::size32;
    double blurRadius = 0;
    bool alignColors = false;
    bool grayscale = false;
    double timeGap = 60;       // seconds
    double matchingLevel = 85; // percent; pairs at matchingLevel / 100 and above are linked

    // Plain floating-point equality: a NaN field makes two settings unequal.
    friend bool operator==(const ComparisonSettings&, const ComparisonSettings&) = default;
};

QJsonObject toJson(const ComparisonSettings& settings);
template <>
Decoded<ComparisonSettings> fromJson<ComparisonSettings>(const QJsonObject& object);

} // namespace orvanta
