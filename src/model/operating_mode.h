#pragma once

#include "common/raw_enum.h"

#include <QString>

#include <span>

namespace orvanta {

// The way of working with photo lists: one list compared within itself, or a left and a right
// list compared against each other.
enum class OperatingMode { singleList, sideToSide };

inline constexpr EnumText<OperatingMode> kOperatingModeTexts[] = {
    {OperatingMode::singleList, u"singleList"},
    {OperatingMode::sideToSide, u"sideToSide"},
};
constexpr std::span<const EnumText<OperatingMode>> enumTexts(OperatingMode)
{
    return kOperatingModeTexts;
}

// "Single List", "Side to Side": the names the settings show.
QString displayName(OperatingMode mode);

// The user's preferred mode is kept as its raw text under this user-defaults key.
inline constexpr char kDefaultOperatingModeKey[] = "defaultOperatingMode";
inline constexpr OperatingMode kDefaultOperatingMode = OperatingMode::singleList;

} // namespace orvanta
