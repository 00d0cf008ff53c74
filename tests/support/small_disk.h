#pragma once

#include <QString>

namespace orvanta::test {

// A real file system of a few kilobytes (a tmpfs mounted on a folder of the test), which a test
// can fill to the last byte to see what the code under test does on a full disk. Mounting needs
// the right to mount (CI runs as root); where it is missing, isMounted() is false and why() says
// why, and the test falls back to an injected failure. Unmounted when it goes.
class SmallDisk {
public:
    SmallDisk(const QString& mountPoint, int kibibytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    const QString& why() const { return m_why; }
    QString path(const QString& relative) const;

    // Takes every free byte with a filler file, so that the next write of a new file fails.
    void fill();
    // Gives the filler's room back.
    void release();

private:
    QString m_root;
    bool m_mounted = false;
    QString m_why;
};

} // namespace orvanta::test
