#include "comparison/auto_mark_engine.h"

#include <algorithm>

namespace orvanta {

namespace {

constexpr double kFullResolutionPixels = 50'000'000;
constexpr double kFullQualityBytes = 100'000'000;
constexpr double kOldestAgeSeconds = 315'576'000; // ten years of 365.25 days

// Limits a stored score to 0…1. A NaN score rates like an unset one; otherwise it would make
// the photo's total NaN, which no other total can beat.
double unitScore(double score)
{
    if (!(score > 0))
        return 0;
    return std::min(score, 1.0);
}

} // namespace

double AutoMarkEngine::rating(AutoMarkRule::RuleType type, const PhotoItem& photo,
                              const QDateTime& now)
{
    using RuleType = AutoMarkRule::RuleType;
    switch (type) {
    case RuleType::source:
        return photo.isFromLibrary ? 1.0 : 0.5;
    case RuleType::rating:
        return photo.isFavorite ? 1.0 : 0.0;
    case RuleType::sharpness:
        return unitScore(photo.blurScore);
    case RuleType::exposure:
        return unitScore(photo.exposureScore);
    case RuleType::faceQuality:
        return unitScore(photo.faceQualityScore);
    case RuleType::dimensions: {
        // 128-bit product: stored sizes of any magnitude give a defined count.
        const __int128 pixels = static_cast<__int128>(photo.pixelWidth) * photo.pixelHeight;
        return std::min(static_cast<double>(pixels) / kFullResolutionPixels, 1.0);
    }
    case RuleType::fileSize:
        return std::min(static_cast<double>(photo.fileSize) / kFullQualityBytes, 1.0);
    case RuleType::dateCreated: {
        if (!photo.creationDate || !photo.creationDate->isValid())
            return 0;
        if (*photo.creationDate >= now)
            return 1;
        const double age = static_cast<double>(photo.creationDate->msecsTo(now)) / 1000.0;
        return 1.0 - std::min(1.0, age / kOldestAgeSeconds);
    }
    }
    return 0;
}

std::optional<QString> AutoMarkEngine::selectBestPhoto(const PhotoGroup& group,
                                                       const QList<AutoMarkRule>& enabledRules,
                                                       const QDateTime& now)
{
    const double n = static_cast<double>(enabledRules.size());
    auto score = [&](const PhotoItem& photo) {
        double total = 0;
        for (qsizetype i = 0; i < enabledRules.size(); ++i) {
            const AutoMarkRule& rule = enabledRules[i];
            const double f = rating(rule.type, photo, now);
            const double value = rule.preferHigher ? f : 1.0 - f;
            total += (n - static_cast<double>(i)) / n * value;
        }
        return total;
    };

    const PhotoItem* best = nullptr;
    double bestScore = 0;
    auto consider = [&](const PhotoItem& photo) {
        const double s = score(photo);
        // Copies that every rule rates alike (exact duplicates) are told apart by keepsBefore,
        // not by the order the file system listed them in; an unlocked photo still wins every
        // tie against a locked one.
        const bool tieGoesToPhoto =
            best && s == bestScore && photo.isLocked == best->isLocked && keepsBefore(photo, *best);
        if (!best || s > bestScore || tieGoesToPhoto) {
            best = &photo;
            bestScore = s;
        }
    };
    for (const PhotoItem& photo : group.photos)
        if (!photo.isLocked)
            consider(photo);
    for (const PhotoItem& photo : group.photos)
        if (photo.isLocked)
            consider(photo);

    if (!best)
        return std::nullopt;
    return best->id;
}

void AutoMarkEngine::applyRulesToGroup(PhotoGroup& group, const QList<AutoMarkRule>& rules,
                                       const QDateTime& now)
{
    QList<AutoMarkRule> enabled;
    std::ranges::copy_if(rules, std::back_inserter(enabled), &AutoMarkRule::isEnabled);
    std::ranges::stable_sort(enabled, {}, &AutoMarkRule::priority);
    if (enabled.isEmpty())
        return;

    const std::optional<QString> best = selectBestPhoto(group, enabled, now);
    group.bestPhotoID = best;
    for (PhotoItem& photo : group.photos)
        if (!photo.isLocked)
            photo.isMarked = photo.id != best;
}

void AutoMarkEngine::applyRules(QList<PhotoGroup>& groups, const QList<AutoMarkRule>& rules,
                                const QDateTime& now)
{
    for (PhotoGroup& group : groups)
        applyRulesToGroup(group, rules, now);
}

} // namespace orvanta
