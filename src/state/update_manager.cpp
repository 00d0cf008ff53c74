/*
 * Holds the state of the update banner and signals its changes. Updater reports are posted to this
 * object's thread, so the fields are written there alone.
 */
#include "state/update_manager.h"

#include "common/observable.h"
#include "common/post_to.h"

namespace orvanta {

UpdateManager::UpdateManager(QObject* parent)
    : QObject(parent)
{
}

void UpdateManager::setUpdateAvailable(bool value)
{
    if (setObservable(m_updateAvailable, value))
        Q_EMIT updateAvailableChanged();
}

void UpdateManager::setLatestVersion(const std::optional<QString>& value)
{
    if (setObservable(m_latestVersion, value))
        Q_EMIT latestVersionChanged();
}

void UpdateManager::setBannerDismissed(bool value)
{
    if (setObservable(m_bannerDismissed, value))
        Q_EMIT bannerDismissedChanged();
}

void UpdateManager::dismissUpdateBanner()
{
    setUpdateAvailable(false);
    // Nothing here sets this back to false, so later finds update the version but keep the banner
    // hidden.
    setBannerDismissed(true);
}

void UpdateManager::didFindValidUpdate(Updater&, const UpdateItem& item)
{
    // The version is copied because `item` may be gone when the posted call runs.
    postTo(this, [this, version = item.displayVersionString] {
        setLatestVersion(version);
        if (!m_bannerDismissed)
            setUpdateAvailable(true);
    });
}

void UpdateManager::updaterDidNotFindUpdate(Updater&, const QString&)
{
    postTo(this, [this] { setUpdateAvailable(false); });
}

} // namespace orvanta
