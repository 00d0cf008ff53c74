// Storage figures and the volume monitor: what the disks hold of the listed photos, and the
// photos of an ejected disk leaving the list.
#include "state/app_state.h"

#include "common/dialog_service.h"
#include "common/plural.h"
#include "platform/volumes/volume_monitor.h"
#include "state/storage_analysis_service.h"

#include <QDebug>
#include <QDir>
#include <QPointer>
#include <QStorageInfo>

namespace orvanta {

QList<AppState::ExternalVolume> AppState::externalVolumeList() const
{
    // The volume of the home folder is the boot volume here, even on a removable disk.
    const QString homeRoot = QStorageInfo(QDir::homePath()).rootPath();
    QList<ExternalVolume> volumes;
    QSet<QString> seen;
    for (const MountedVolume& volume : m_mountTable->mounts()) {
        if (!volume.isExternal() || volume.root == homeRoot || seen.contains(volume.root))
            continue;
        seen.insert(volume.root);
        StorageInfo info = StorageInfo::forVolume(volume.root);
        info.volumeName = volume.name();
        volumes.append({volume.root, info});
    }
    return volumes;
}

StorageInfoList AppState::mountedExternalVolumes() const
{
    StorageInfoList infos;
    for (const ExternalVolume& volume : externalVolumeList())
        infos.append(volume.info);
    return infos;
}

void AppState::refreshStorageInfo()
{
    const QList<ExternalVolume> volumes = externalVolumeList();
    QStringList roots;
    for (const ExternalVolume& volume : volumes)
        roots.append(volume.root);
    const StorageAnalysisService service(roots);
    const StorageAnalysisService::Breakdown sums = service.breakdown(m_photos);

    // All photos count against the volume holding most of the files; the home folder's when
    // that is the boot volume or when no photo has a file.
    const StorageInfo boot = StorageInfo::forVolume();
    const bool onExternal = sums.majorityVolume && *sums.majorityVolume >= 0;
    setStorageInfo(sums.all.appliedTo(onExternal ? volumes[*sums.majorityVolume].info : boot));
    setBootStorageInfo(sums.boot.appliedTo(boot));

    StorageInfoList external;
    for (qsizetype i = 0; i < volumes.size(); ++i)
        external.append(sums.perExternal[i].appliedTo(volumes[i].info));
    m_externalVolumeRoots = roots;
    setExternalVolumes(external);
}

void AppState::startVolumeMonitoring()
{
    connect(m_volumeMonitor, &VolumeMonitor::volumeMounted, this,
            [this](const MountedVolume& volume) { handleVolumeMounted(volume); });
    connect(m_volumeMonitor, &VolumeMonitor::volumeUnmounted, this,
            [this](const MountedVolume& volume) { handleVolumeUnmounted(volume); });
    m_volumeMonitor->start();
}

void AppState::handleVolumeMounted(const std::optional<MountedVolume>& volume)
{
    qInfo().noquote() << QStringLiteral("[VolumeMonitor] Volume mounted: ") +
                             (volume ? QUrl::fromLocalFile(volume->root).toString()
                                     : QStringLiteral("unknown"));
    refreshStorageInfo();
}

void AppState::handleVolumeUnmounted(const std::optional<MountedVolume>& volume)
{
    if (!volume || volume->root.isEmpty())
        return;
    qInfo().noquote() << QStringLiteral("[VolumeMonitor] Volume unmounted: ") + volume->root;

    // A photo goes with the volume whose root is the longest one it lies on: one on a volume
    // still mounted deeper inside the ejected one stays.
    QStringList roots{volume->root};
    for (const MountedVolume& mounted : m_volumeMonitor->volumes())
        if (mounted.root != volume->root)
            roots.append(mounted.root);
    PhotoIDSet gone;
    for (const PhotoItem& item : std::as_const(m_photos))
        if (item.fileURL && volumeIndexOf(item.fileURL->path(QUrl::FullyDecoded), roots) == 0)
            gone.insert(item.id);
    if (gone.isEmpty()) {
        refreshStorageInfo();
        return;
    }

    removePhotos(gone);
    const qsizetype count = gone.size();
    qInfo().noquote() << QStringLiteral("[VolumeMonitor] Removed ") + QString::number(count) +
                             QStringLiteral(" photos from ejected volume");
    QuestionRequest alert;
    alert.title = counted(count, u"photo", u"photos") + QStringLiteral(" removed from Orvanta");
    alert.text = u'"' + volume->name() +
                 QStringLiteral("\" was ejected. The files still exist on the volume and can be "
                                "re-added when it's reconnected.");
    alert.buttons = {QStringLiteral("OK")};
    alert.defaultButton = 0;
    alert.cancelButton = 0;
    QPointer<AppState> self(this);
    DialogService::instance().ask(alert, [self](int) {
        if (self)
            self->refreshStorageInfo();
    });
}

} // namespace orvanta
