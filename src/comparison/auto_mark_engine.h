#pragma once

#include "comparison/auto_mark_rule.h"
#include "model/photo_group.h"
#include "model/photo_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orvanta {

// Chooses the photo to keep in each group by a weighted score over the enabled rules and marks
// every other unlocked photo. Stateless; `now` is the moment photo ages are measured from.
class AutoMarkEngine {
public:
    static void applyRules(QList<PhotoGroup>& groups, const QList<AutoMarkRule>& rules,
                           const QDateTime& now = QDateTime::currentDateTimeUtc());

    // Leaves the group untouched when no rule is enabled. Locked photos are never changed.
    static void applyRulesToGroup(PhotoGroup& group, const QList<AutoMarkRule>& rules,
                                  const QDateTime& now = QDateTime::currentDateTimeUtc());

    // `enabledRules` in priority order; the first rule weighs 1, the last 1/n. Unlocked photos
    // are scored first, so they win every tie. No value for a group without photos.
    static std::optional<QString>
    selectBestPhoto(const PhotoGroup& group, const QList<AutoMarkRule>& enabledRules,
                    const QDateTime& now = QDateTime::currentDateTimeUtc());

    // The rating of one photo by one rule type, before a "prefer lower" inversion.
    static double rating(AutoMarkRule::RuleType type, const PhotoItem& photo, const QDateTime& now);
};

} // namespace orvanta
