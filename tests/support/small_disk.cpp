/*
 * Mounts a size-limited tmpfs for a test, fills it through one filler file and detaches it at the
 * end.
 */
#include "support/small_disk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace orvanta::test {

namespace {
constexpr const char* kFiller = ".filler";
}

SmallDisk::SmallDisk(const QString& mountPoint, int kibibytes)
    : m_root(mountPoint)
{
    QDir().mkpath(m_root);
    // For 64 kibibytes this reads "size=64k,mode=0700".
    const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0700";
    if (::mount("orvanta-test", QFile::encodeName(m_root).constData(), "tmpfs", 0,
                options.constData()) == 0)
        m_mounted = true;
    else
        m_why = QStringLiteral("a tmpfs could not be mounted: ") +
                QString::fromLocal8Bit(std::strerror(errno));
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH lets the unmount succeed even while a file on the disk is still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_root).constData(), MNT_DETACH);
}

QString SmallDisk::path(const QString& relative) const
{
    return m_root + u'/' + relative;
}

// Call this only when isMounted() is true: the writing stops when the file system holding m_root
// refuses more, whichever one that is.
void SmallDisk::fill()
{
    const int fd = ::open(QFile::encodeName(path(kFiller)).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Pages first, then single bytes for whatever a page no longer fits into.
    static const char block[4096] = {};
    // A short write still counts as progress; the loop ends at the first write that adds nothing.
    for (std::size_t size : {sizeof block, std::size_t(1)})
        while (::write(fd, block, size) > 0) {
        }
    ::close(fd);
}

void SmallDisk::release()
{
    QFile::remove(path(kFiller));
}

} // namespace orvanta::test
