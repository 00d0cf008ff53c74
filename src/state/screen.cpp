/*
 * Maps each screen to the English title shown to the user. These differ from the texts in
 * kScreenTexts: organizeHistory reads "Organization History" here and "organizeHistory" there.
 */
#include "state/screen.h"

namespace orvanta {

QString title(Screen screen)
{
    // There is no default case, so a compiler that checks switches over enums can point out a
    // screen added without a title.
    switch (screen) {
    case Screen::welcome:
        return QStringLiteral("Welcome");
    case Screen::dashboard:
        return QStringLiteral("Dashboard");
    case Screen::browser:
        return QStringLiteral("Photo Browser");
    case Screen::results:
        return QStringLiteral("Results");
    case Screen::smartCleanup:
        return QStringLiteral("Smart Cleanup");
    case Screen::duplicates:
        return QStringLiteral("Duplicates");
    case Screen::blurry:
        return QStringLiteral("Blurry Photos");
    case Screen::screenshots:
        return QStringLiteral("Screenshots");
    case Screen::livePhotos:
        return QStringLiteral("Live Photos");
    case Screen::videoCompression:
        return QStringLiteral("Video Compression");
    case Screen::photoCompression:
        return QStringLiteral("Photo Compression");
    case Screen::locationCleanup:
        return QStringLiteral("Location Cleanup");
    case Screen::markedPhotos:
        return QStringLiteral("Marked Photos");
    case Screen::memories:
        return QStringLiteral("Memories");
    case Screen::contacts:
        return QStringLiteral("Contacts");
    case Screen::categoryReview:
        return QStringLiteral("Category Review");
    case Screen::vault:
        return QStringLiteral("Vault");
    case Screen::organize:
        return QStringLiteral("Organize");
    case Screen::organizeHistory:
        return QStringLiteral("Organization History");
    case Screen::settings:
        return QStringLiteral("Settings");
    }
    // Reached only by a value outside the enumerators, such as one cast from a bad integer; the
    // title is then a null string.
    return {};
}

} // namespace orvanta
