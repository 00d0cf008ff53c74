#pragma once

#include "common/user_defaults.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace orvanta {

// The preferences the settings window keeps in the user defaults, with the default every reader
// applies while a key is absent. The defaults are never registered: a key stays absent until
// the user first changes its control.
namespace preferences {

inline const QString defaultOperatingModeKey = QStringLiteral("defaultOperatingMode");
inline const QString defaultOperatingModeDefault = QStringLiteral("singleList");
inline const QString confirmBeforeTrashKey = QStringLiteral("confirmBeforeTrash");
inline constexpr bool confirmBeforeTrashDefault = true;
inline const QString showWelcomeOnLaunchKey = QStringLiteral("showWelcomeOnLaunch");
inline constexpr bool showWelcomeOnLaunchDefault = false;
// Also read by the main window when it is first shown: it offers to restore a saved session
// only while this is true.
inline const QString restoreSessionOnLaunchKey = QStringLiteral("restoreSessionOnLaunch");
inline constexpr bool restoreSessionOnLaunchDefault = true;
inline const QString defaultMatchingLevelKey = QStringLiteral("defaultMatchingLevel");
inline constexpr double defaultMatchingLevelDefault = 85.0;
// The level a new comparison set up in the comparison settings sheet starts from, 0 … 100.
inline double defaultMatchingLevel()
{
    const double level =
        UserDefaults::doubleValue(defaultMatchingLevelKey, defaultMatchingLevelDefault);
    if (std::isnan(level))
        return defaultMatchingLevelDefault;
    return std::clamp(level, 0.0, 100.0);
}
inline const QString skipLockedOnlyGroupsKey = QStringLiteral("skipLockedOnlyGroups");
inline constexpr bool skipLockedOnlyGroupsDefault = false;

} // namespace preferences
} // namespace orvanta
