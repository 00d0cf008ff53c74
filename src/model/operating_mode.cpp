/*
 * Gives the English name of an operating mode; a value outside the enumeration reads as Single
 * List.
 */
#include "model/operating_mode.h"

namespace orvanta {

QString displayName(OperatingMode mode)
{
    switch (mode) {
    case OperatingMode::singleList:
        break;
    case OperatingMode::sideToSide:
        return QStringLiteral("Side to Side");
    }
    return QStringLiteral("Single List");
}

} // namespace orvanta
