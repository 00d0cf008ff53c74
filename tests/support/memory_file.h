#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/mman.h>
#include <unistd.h>

namespace orvanta::test {

// A file in memory that a reader opens by path, as it opens a photo or a video: fuzz inputs are
// read through the same descriptor road as files on disk, without touching the disk.
class MemoryFile {
public:
    MemoryFile()
        : m_fd(memfd_create("fuzz-input", 0))
    {
    }
    ~MemoryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // The path of the file now holding `bytes`; nothing when they could not be put there.
    std::optional<QString> holding(const QByteArray& bytes) const
    {
        if (m_fd < 0 || ftruncate(m_fd, 0) != 0 ||
            pwrite(m_fd, bytes.constData(), size_t(bytes.size()), 0) != bytes.size())
            return std::nullopt;
        return QStringLiteral("/proc/self/fd/%1").arg(m_fd);
    }

private:
    int m_fd;
};

} // namespace orvanta::test
