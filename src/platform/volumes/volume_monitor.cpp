/*
 * Compares successive snapshots of the mount table by mount point and signals the differences.
 * start takes the first snapshot, then connects either a notifier on the change file or a
 * repeating timer to checkNow, which takes each later one. The stored snapshot is what volumes
 * returns and what the next comparison starts from.
 */
#include "platform/volumes/volume_monitor.h"

#include <QFile>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace orvanta {

VolumeMonitor::VolumeMonitor(std::shared_ptr<MountTable> table, QObject* parent)
    : QObject(parent)
    , m_table(table ? std::move(table) : MountTable::system())
{
}

VolumeMonitor::~VolumeMonitor()
{
    // The notifier must go before its descriptor is closed; left to the QObject parent, it would
    // outlive it.
    delete m_notifier;
    if (m_changeFd >= 0)
        ::close(m_changeFd);
}

QList<MountedVolume> VolumeMonitor::readVolumes()
{
    QList<MountedVolume> volumes;
    for (const MountedVolume& volume : m_table->mounts())
        if (!volume.isPseudo())
            volumes.append(volume);
    return volumes;
}

void VolumeMonitor::start()
{
    // One of the two is set after the first call, so a repeated start changes nothing.
    if (m_notifier || m_pollTimer)
        return;
    m_volumes = readVolumes();

    const QString path = m_table->changeSignalPath();
    if (!path.isEmpty())
        m_changeFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_changeFd >= 0) {
        m_notifier = new QSocketNotifier(m_changeFd, QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &VolumeMonitor::checkNow);
        // A notifier that did not come up enabled would never fire, so polling takes over.
        if (m_notifier->isEnabled())
            return;
        delete m_notifier;
        m_notifier = nullptr;
        ::close(m_changeFd);
        m_changeFd = -1;
    }
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(kPollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, &VolumeMonitor::checkNow);
    m_pollTimer->start();
}

void VolumeMonitor::checkNow()
{
    const QList<MountedVolume> now = readVolumes();
    QSet<QString> before;
    for (const MountedVolume& volume : std::as_const(m_volumes))
        before.insert(volume.root);
    QSet<QString> after;
    for (const MountedVolume& volume : now)
        after.insert(volume.root);

    // The new snapshot is stored before any signal, so a slot that calls volumes() sees the
    // current state.
    const QList<MountedVolume> previous = std::exchange(m_volumes, now);
    // Several mounts can be stacked on one mount point; it is reported once.
    QSet<QString> reported;
    for (const MountedVolume& volume : previous)
        if (!after.contains(volume.root) && !reported.contains(volume.root)) {
            reported.insert(volume.root);
            Q_EMIT volumeUnmounted(volume);
        }
    for (const MountedVolume& volume : now)
        if (!before.contains(volume.root) && !reported.contains(volume.root)) {
            reported.insert(volume.root);
            Q_EMIT volumeMounted(volume);
        }
}

} // namespace orvanta
