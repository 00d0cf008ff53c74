#include "ui/shell/sidebar_navigation.h"

#include "state/app_state.h"
#include "ui/kit/theme.h"

namespace orvanta {

SidebarNavigation::Inputs SidebarNavigation::inputsFrom(const AppState& appState)
{
    Inputs inputs;
    inputs.currentSource = appState.currentSource();
    inputs.hasCleanupSummary = appState.cleanupSummary().has_value();
    inputs.groupCount = appState.groups().size();
    inputs.markedCount = appState.markedCount();
    return inputs;
}

QList<SidebarItem> SidebarNavigation::items(const Inputs& inputs)
{
    // An empty list has no source, which counts as files.
    const bool fromLibrary = inputs.currentSource == PhotoSource::photosLibrary;
    auto row = [](Screen screen, const char* title, const char* symbol, qsizetype badge = 0) {
        return SidebarItem{SidebarRowItem{screen, QString::fromUtf8(title),
                                          QString::fromLatin1(symbol), Theme::accentColor(screen),
                                          badge}};
    };
    const SidebarItem separator{};

    QList<SidebarItem> list;
    list << separator;
    list << row(Screen::dashboard, "Dashboard", "house.fill");
    list << row(Screen::browser, "Photo List", "photo.on.rectangle");
    list << separator;
    list << row(Screen::smartCleanup, "Smart Cleanup", "sparkles");
    list << row(Screen::duplicates, "Duplicates", "rectangle.on.rectangle");
    list << row(Screen::blurry, "Blurry Photos", "camera.metering.spot");
    list << row(Screen::screenshots, "Screenshots", "camera.viewfinder");
    if (!fromLibrary) {
        list << row(Screen::livePhotos, "Live Photos", "livephoto.play");
        list << row(Screen::photoCompression, "Photos", "photo");
    }
    list << row(Screen::videoCompression, fromLibrary ? "Large Videos" : "Videos", "video");
    list << row(Screen::locationCleanup, "Locations", "map");
    list << separator;
    list << row(Screen::results, "Results", "square.grid.3x3", inputs.groupCount);
    if (inputs.hasCleanupSummary)
        list << row(Screen::categoryReview, "Categories", "list.bullet.rectangle");
    list << separator;
    if (!fromLibrary) {
        list << row(Screen::organize, "Organize", "arrow.up.arrow.down.square");
        list << row(Screen::organizeHistory, "History", "clock.arrow.circlepath");
    }
    list << separator;
    list << row(Screen::markedPhotos, "Marked", "trash", inputs.markedCount);
    list << row(Screen::memories, "Memories", "clock.arrow.circlepath");
    return list;
}

QString SidebarNavigation::tooltipText(Screen screen)
{
    switch (screen) {
    case Screen::dashboard:
        return QStringLiteral("Dashboard");
    case Screen::browser:
        return QStringLiteral("Photo List");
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
        return QStringLiteral("Videos");
    case Screen::photoCompression:
        return QStringLiteral("Photos");
    case Screen::locationCleanup:
        return QStringLiteral("Locations");
    case Screen::markedPhotos:
        return QStringLiteral("Marked");
    case Screen::memories:
        return QStringLiteral("Memories");
    case Screen::categoryReview:
        return QStringLiteral("Categories");
    case Screen::vault:
        return QStringLiteral("Vault");
    case Screen::organize:
        return QStringLiteral("Organize");
    case Screen::organizeHistory:
        return QStringLiteral("Organize History");
    default:
        return title(screen);
    }
}

QString SidebarNavigation::badgeText(qsizetype count)
{
    if (count < 1000)
        return QString::number(count);
    return QString::number(count / 1000) + u'k';
}

} // namespace orvanta
