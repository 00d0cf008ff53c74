#pragma once

#include "platform/volumes/mount_table.h"

#include <QList>
#include <QObject>

#include <memory>

class QSocketNotifier;
class QTimer;

namespace orvanta {

// Tells when a volume is mounted or unmounted. It watches the mount table's change signal
// (/proc/self/mountinfo wakes poll() with an exceptional condition on every change) and
// compares the table with the one it saw before; where the signal cannot be watched it reads
// the table every two seconds. Pseudo file systems are left out. Lives on the GUI thread.
class VolumeMonitor : public QObject {
    Q_OBJECT

public:
    static constexpr int kPollIntervalMs = 2000;

    explicit VolumeMonitor(std::shared_ptr<MountTable> table, QObject* parent = nullptr);
    ~VolumeMonitor() override;

    // Takes the first look at the table and starts watching. Reports nothing by itself.
    void start();
    // Reads the table now and reports what changed since the last look.
    void checkNow();

    // The volumes of the last look, in the table's order.
    const QList<MountedVolume>& volumes() const { return m_volumes; }
    // True while the change signal is watched; false when the table is polled.
    bool isWatchingChanges() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // A mount point that was not mounted at the last look.
    void volumeMounted(const orvanta::MountedVolume& volume);
    // A mount point that was mounted at the last look and is no longer.
    void volumeUnmounted(const orvanta::MountedVolume& volume);

private:
    QList<MountedVolume> readVolumes();

    std::shared_ptr<MountTable> m_table;
    QList<MountedVolume> m_volumes;
    int m_changeFd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_pollTimer = nullptr;
};

} // namespace orvanta
