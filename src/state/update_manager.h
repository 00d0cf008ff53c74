#pragma once

#include "platform/updater.h"

#include <QObject>
#include <QString>

#include <optional>

namespace orvanta {

// Turns the updater's reports into what the update banner shows, and lets the user hide the
// banner for the rest of the run. Lives on the GUI thread; the reports may come from any thread
// and are handed to it.
class UpdateManager : public QObject, public UpdaterDelegate {
    Q_OBJECT
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateAvailableChanged)
    Q_PROPERTY(std::optional<QString> latestVersion READ latestVersion NOTIFY latestVersionChanged)
    Q_PROPERTY(bool bannerDismissed READ bannerDismissed NOTIFY bannerDismissedChanged)

public:
    explicit UpdateManager(QObject* parent = nullptr);

    bool updateAvailable() const { return m_updateAvailable; }
    const std::optional<QString>& latestVersion() const { return m_latestVersion; }
    bool bannerDismissed() const { return m_bannerDismissed; }

    // The banner's close control.
    void dismissUpdateBanner();

    void didFindValidUpdate(Updater& updater, const UpdateItem& item) override;
    void updaterDidNotFindUpdate(Updater& updater, const QString& error) override;

Q_SIGNALS:
    void updateAvailableChanged();
    void latestVersionChanged();
    void bannerDismissedChanged();

private:
    void setUpdateAvailable(bool value);
    void setLatestVersion(const std::optional<QString>& value);
    void setBannerDismissed(bool value);

    bool m_updateAvailable = false;
    std::optional<QString> m_latestVersion;
    bool m_bannerDismissed = false;
};

} // namespace orvanta
