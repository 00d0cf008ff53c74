#pragma once

#include "model/location_cluster.h"
#include "ui/kit/map_pin_groups.h"

#include <QList>
#include <QLocale>
#include <QString>

namespace orvanta {

// What the location screen shows, from what it reads of AppState and the scan.
struct LocationCleanupContent {
    enum class Page { noPhotos, progress, results, start };

    struct Inputs {
        qsizetype photoCount = 0;
        bool isLoading = false;
        QString loadingPhase;
        int loadingProcessed = 0;
        int loadingTotal = 0;
        const QList<LocationCluster>* clusters = nullptr;
    };

    Page page = Page::noPhotos;
    QString startText;
    QString phaseText;
    bool determinate = false; // a bar with "x of y photos" rather than a photo count alone
    QString progressCountText;
    int progressValue = 0;
    int progressMaximum = 1;
    QString headerCountText; // "(3 locations • 2,002 photos)"

    static LocationCleanupContent make(const Inputs& in, const QLocale& locale = QLocale());

    static QString placeNameText(const LocationCluster& cluster); // the name, or "Unknown"
    static QString photoCountText(qsizetype count);               // "12 photos", plain
    // One counted pin per place, titled with its photo count.
    static QList<MapPin> pins(const QList<LocationCluster>& clusters);
};

} // namespace orvanta
