#pragma once

#include "common/json_codec.h"
#include "common/raw_enum.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <span>

namespace orvanta {

// The kinds of cleanup: the categories of the smart cleanup and of the history entries.
enum class CleanupCategory { duplicates, similar, blurry, screenshots, livePhotos, largeVideos };

inline constexpr EnumText<CleanupCategory> kCleanupCategoryTexts[] = {
    {CleanupCategory::duplicates, u"duplicates"}, {CleanupCategory::similar, u"similar"},
    {CleanupCategory::blurry, u"blurry"},         {CleanupCategory::screenshots, u"screenshots"},
    {CleanupCategory::livePhotos, u"livePhotos"}, {CleanupCategory::largeVideos, u"largeVideos"},
};
constexpr std::span<const EnumText<CleanupCategory>> enumTexts(CleanupCategory)
{
    return kCleanupCategoryTexts;
}

// One entry of the cleanup history: a move to the Trash that removed something.
struct CleanupResult {
    QString id; // UUID text
    QDateTime date;
    CleanupCategory category = CleanupCategory::duplicates;
    std::int64_t itemsRemoved = 0;
    std::int64_t spaceFreed = 0; // bytes
    QString details;

    friend bool operator==(const CleanupResult&, const CleanupResult&) = default;
};

// Dates are written in UTC with whole seconds ("2025-03-01T10:15:30Z").
QJsonObject toJson(const CleanupResult& result);
template <>
Decoded<CleanupResult> fromJson<CleanupResult>(const QJsonObject& object);

} // namespace orvanta
