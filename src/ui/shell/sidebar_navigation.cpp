/*
 * Turns a snapshot of the application state into the ordered content of the sidebar, and supplies
 * the texts for badges and tooltips. The snapshot is taken first and is the sole argument of the
 * list, so a caller can compare two snapshots and skip the rebuild when they are equal. Nothing is
 * stored between calls.
 */
#include "ui/shell/sidebar_navigation.h"

#include "state/app_state.h"
#include "ui/kit/theme.h"

using namespace Qt::StringLiterals;

namespace orvanta {

// The summary is reduced to a flag and the groups to their count, so a change inside either that
// keeps these values leaves two snapshots equal.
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
    // Literal texts share their static data: no row costs an allocation for its words.
    auto row = [](Screen screen, const QString& title, const QString& symbol, qsizetype badge = 0) {
        return SidebarItem{
            SidebarRowItem{screen, title, symbol, Theme::accentColor(screen), badge}};
    };
    // A default item has no row, which is what makes it a separator.
    const SidebarItem separator{};

    QList<SidebarItem> list;
    list << separator;
    list << row(Screen::dashboard, u"Dashboard"_s, u"house.fill"_s);
    list << row(Screen::browser, u"Photo List"_s, u"photo.on.rectangle"_s);
    list << separator;
    list << row(Screen::smartCleanup, u"Smart Cleanup"_s, u"sparkles"_s);
    list << row(Screen::duplicates, u"Duplicates"_s, u"rectangle.on.rectangle"_s);
    list << row(Screen::blurry, u"Blurry Photos"_s, u"camera.metering.spot"_s);
    list << row(Screen::screenshots, u"Screenshots"_s, u"camera.viewfinder"_s);
    if (!fromLibrary) {
        list << row(Screen::livePhotos, u"Live Photos"_s, u"livephoto.play"_s);
        list << row(Screen::photoCompression, u"Photos"_s, u"photo"_s);
    }
    list << row(Screen::videoCompression, fromLibrary ? u"Large Videos"_s : u"Videos"_s,
                u"video"_s);
    list << row(Screen::locationCleanup, u"Locations"_s, u"map"_s);
    list << separator;
    list << row(Screen::results, u"Results"_s, u"square.grid.3x3"_s, inputs.groupCount);
    // Listed only while a summary exists, so its arrival changes the structure of the list and not
    // just a badge.
    if (inputs.hasCleanupSummary)
        list << row(Screen::categoryReview, u"Categories"_s, u"list.bullet.rectangle"_s);
    list << separator;
    if (!fromLibrary) {
        list << row(Screen::organize, u"Organize"_s, u"arrow.up.arrow.down.square"_s);
        list << row(Screen::organizeHistory, u"History"_s, u"clock.arrow.circlepath"_s);
    }
    list << separator;
    list << row(Screen::markedPhotos, u"Marked"_s, u"trash"_s, inputs.markedCount);
    list << row(Screen::memories, u"Memories"_s, u"clock.arrow.circlepath"_s);
    return list;
}

QString SidebarNavigation::tooltipText(Screen screen)
{
    // The sidebar's short names where they differ from the screen's title.
    switch (screen) {
    case Screen::browser:
        return QStringLiteral("Photo List");
    case Screen::videoCompression:
        return QStringLiteral("Videos");
    case Screen::photoCompression:
        return QStringLiteral("Photos");
    case Screen::locationCleanup:
        return QStringLiteral("Locations");
    case Screen::markedPhotos:
        return QStringLiteral("Marked");
    case Screen::categoryReview:
        return QStringLiteral("Categories");
    // The row itself reads just "History"; its bubble has no section around it and gives the
    // longer name.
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
    // Integer division drops the remainder, so 1999 gives 1k. There is no larger unit: 1000000
    // reads 1000k.
    return QString::number(count / 1000) + u'k';
}

} // namespace orvanta
