#pragma once

#include "model/location_cluster.h"
#include "sources/location_grouping_service.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

namespace orvanta {

class AppState;

// A scan of the photo list for places, owned by the application beside AppState so that it
// outlives the location screen: the photos are located and clustered within 500 m, the 50
// largest places are named, and the clusters go into AppState::locationClusters. Progress is
// observable here; a screen built while a scan runs shows it. Work runs off the GUI thread.
//
// A cancelled scan writes nothing. So does one whose photo list was cleared, replaced or added
// to meanwhile (AppState has emptied the clusters then); photos that only left the list meanwhile
// are left out of what it stores.
class LocationScan : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString loadingPhase READ loadingPhase NOTIFY loadingPhaseChanged)
    Q_PROPERTY(int loadingProcessed READ loadingProcessed NOTIFY loadingProcessedChanged)
    Q_PROPERTY(int loadingTotal READ loadingTotal NOTIFY loadingTotalChanged)

public:
    static constexpr double kRadiusMetres = 500;
    static constexpr int kMaximumLookups = 50;

    // No service: one over the offline gazetteer, used by every scan of this object.
    explicit LocationScan(AppState& appState, std::shared_ptr<LocationGroupingService> service = {},
                          QObject* parent = nullptr);
    ~LocationScan() override;

    bool isLoading() const { return m_isLoading; }
    const QString& loadingPhase() const { return m_loadingPhase; }
    int loadingProcessed() const { return m_loadingProcessed; }
    int loadingTotal() const { return m_loadingTotal; }

    // Starts a scan of the photo list as it is now; does nothing while one runs.
    void scanLocations();
    // Stops the running scan; it stores nothing. The progress card goes at once.
    void cancel();

    const std::shared_ptr<LocationGroupingService>& service() const { return m_service; }

    static QString scanningPhase();
    static QString resolvingPhase();

Q_SIGNALS:
    void isLoadingChanged();
    void loadingPhaseChanged();
    void loadingProcessedChanged();
    void loadingTotalChanged();
    // A scan ended: stored its clusters (true) or was cancelled or overtaken (false).
    void finished(bool stored);

private:
    struct Run;
    void reportProgress(const QString& phase, int processed, int total);
    void finish(QList<LocationCluster> clusters, const QSet<QString>& startIDs);
    void photosChanged();
    void setIsLoading(bool value);

    AppState& m_appState;
    std::shared_ptr<LocationGroupingService> m_service;
    std::shared_ptr<Run> m_run;
    bool m_isLoading = false;
    QString m_loadingPhase;
    int m_loadingProcessed = 0;
    int m_loadingTotal = 0;
};

} // namespace orvanta
