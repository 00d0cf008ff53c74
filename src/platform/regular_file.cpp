/*
 * Opens a path once, keeps the descriptor only if fstat reports a regular file, and serves reads
 * from it by explicit offset. Direct reads and the stdio streams both go through pread, so neither
 * moves the descriptor's own position and their reads can be interleaved. Each stream has its
 * position in a heap-allocated cookie, freed when the stream is closed. Streams borrow the
 * descriptor, so they must be finished with before the RegularFile that made them is destroyed or
 * assigned to.
 */
#include "platform/regular_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace orvanta {

namespace {

// The position of one stream over a shared descriptor: every read says where it reads.
struct StreamCookie {
    int fd = -1;
    off64_t position = 0;
};

ssize_t cookieRead(void* cookie, char* buffer, size_t size)
{
    auto* c = static_cast<StreamCookie*>(cookie);
    for (;;) {
        const ssize_t n = ::pread(c->fd, buffer, size, c->position);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0)
            c->position += n;
        return n;
    }
}

int cookieSeek(void* cookie, off64_t* offset, int whence)
{
    auto* c = static_cast<StreamCookie*>(cookie);
    off64_t base = 0;
    switch (whence) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = c->position;
        break;
    case SEEK_END: {
        struct stat info {};
        if (::fstat(c->fd, &info) != 0)
            return -1;
        base = info.st_size;
        break;
    }
    default:
        errno = EINVAL;
        return -1;
    }
    off64_t target = 0;
    // The position changes only once the target is known to be valid: from 100, SEEK_CUR with -30
    // gives 70, while -130 would give -30 and fails with EINVAL, leaving 100.
    if (__builtin_add_overflow(base, *offset, &target) || target < 0) {
        errno = EINVAL;
        return -1;
    }
    c->position = target;
    *offset = target;
    return 0;
}

int cookieClose(void* cookie)
{
    delete static_cast<StreamCookie*>(cookie);
    return 0;
}

} // namespace

std::optional<RegularFile> RegularFile::open(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    // The type is known only after opening, so the flags must make that harmless: without
    // O_NONBLOCK a FIFO with no writer would wait here, and O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // Regular files never block; readers that wait for data expect ordinary reads.
    if (const int flags = ::fcntl(fd, F_GETFL); flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return RegularFile(fd, path);
}

RegularFile::RegularFile(int fd, QString path)
    : m_fd(fd)
    , m_path(std::move(path))
{
}

// The source is left with -1, which its destructor skips, so the descriptor is closed once.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_path(std::move(other.m_path))
{
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::int64_t RegularFile::size() const
{
    struct stat info {};
    return ::fstat(m_fd, &info) == 0 ? std::int64_t(info.st_size) : 0;
}

qsizetype RegularFile::read(std::int64_t offset, void* buffer, qsizetype length) const
{
    if (length < 0 || offset < 0)
        return -1;
    auto* out = static_cast<char*>(buffer);
    qsizetype filled = 0;
    // pread may return less than asked before the end, so only 0 ends the loop early: 100 bytes
    // from offset 950 of a 1000-byte file give 50, then 0, and the result is 50.
    while (filled < length) {
        const ssize_t n =
            ::pread(m_fd, out + filled, size_t(length - filled), off_t(offset + filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        filled += n;
    }
    return filled;
}

QByteArray RegularFile::readAt(std::int64_t offset, qsizetype length) const
{
    if (length <= 0)
        return {};
    QByteArray bytes(length, Qt::Uninitialized);
    const qsizetype filled = read(offset, bytes.data(), length);
    if (filled < 0)
        return {};
    bytes.truncate(filled);
    return bytes;
}

void RegularFile::rewind() const
{
    ::lseek(m_fd, 0, SEEK_SET);
}

std::FILE* RegularFile::openStream() const
{
    auto* cookie = new StreamCookie{m_fd, 0};
    std::FILE* stream = ::fopencookie(
        cookie, "rb", cookie_io_functions_t{cookieRead, nullptr, cookieSeek, cookieClose});
    // cookieClose runs only for a stream that was made, so the cookie is freed here.
    if (!stream)
        delete cookie;
    return stream;
}

} // namespace orvanta
