#include "common/atomic_file.h"

#include "common/file_descriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orvanta {

namespace {

std::mutex g_probeMutex;
AtomicWriteProbe g_probe;

AtomicWriteProbe currentProbe()
{
    std::lock_guard lock(g_probeMutex);
    return g_probe;
}

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

std::unexpected<QString> systemFailure(int code)
{
    return std::unexpected(systemText(code));
}

// The temporary file's name until it takes the target's place; removed on every failure.
struct TemporaryName {
    int folder = -1;
    QByteArray name;
    ~TemporaryName()
    {
        if (!name.isEmpty())
            ::unlinkat(folder, name.constData(), 0);
    }
};

// The file a write replaces: a link to a regular file is written through; any other link is
// replaced itself, so that a link to a device never puts a file in the device's place.
QString writtenPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        struct stat status {};
        if (!resolved.isEmpty() && ::lstat(QFile::encodeName(resolved).constData(), &status) == 0 &&
            S_ISREG(status.st_mode))
            return resolved;
    }
    return path;
}

} // namespace

void setAtomicWriteProbe(AtomicWriteProbe probe)
{
    std::lock_guard lock(g_probeMutex);
    g_probe = std::move(probe);
}

std::expected<void, QString> writeFileAtomically(const QString& path, const QByteArray& data)
{
    if (path.isEmpty())
        return std::unexpected(QStringLiteral("No file name was given."));
    const QString target = writtenPath(path);
    const QFileInfo info(target);
    const QString folderPath = info.absolutePath();
    if (!QDir().mkpath(folderPath))
        return std::unexpected(
            QStringLiteral("The folder “%1” could not be created.").arg(folderPath));
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty())
        return std::unexpected(QStringLiteral("No file name was given."));

    const AtomicWriteProbe probe = currentProbe();
    const auto injected = [&](AtomicWriteStep step) { return probe ? probe(step, target) : 0; };

    const FileDescriptor folder(
        ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return systemFailure(errno);

    if (const int error = injected(AtomicWriteStep::create))
        return systemFailure(error);
    TemporaryName temporary{folder.get(), {}};
    int raw = -1;
    for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
        const QByteArray candidate =
            '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) +
            ".tmp";
        raw = ::openat(folder.get(), candidate.constData(),
                       O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (raw >= 0)
            temporary.name = candidate;
        else if (errno != EEXIST)
            return systemFailure(errno);
    }
    if (raw < 0)
        return systemFailure(EEXIST);
    FileDescriptor file(raw);

    // A replaced file keeps who may read it.
    struct stat replaced {};
    if (::fstatat(folder.get(), name.constData(), &replaced, 0) == 0 && S_ISREG(replaced.st_mode))
        (void)::fchmod(file.get(), replaced.st_mode & 07777);

    // Unbuffered, so that a full disk fails the write call itself rather than a later flush.
    const char* bytes = data.constData();
    std::size_t left = std::size_t(data.size());
    while (left > 0) {
        if (const int error = injected(AtomicWriteStep::write))
            return systemFailure(error);
        const ssize_t n = ::write(file.get(), bytes, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return systemFailure(errno);
        }
        if (n == 0)
            return systemFailure(EIO);
        bytes += n;
        left -= std::size_t(n);
    }
    struct stat written {};
    if (::fstat(file.get(), &written) != 0)
        return systemFailure(errno);
    if (written.st_size != data.size())
        return systemFailure(EIO);
    // Space a file system reserves late (delayed allocation, network file systems) is only
    // known once the data is forced out: its failure is the write's.
    if (const int error = injected(AtomicWriteStep::sync))
        return systemFailure(error);
    if (::fsync(file.get()) != 0)
        return systemFailure(errno);
    if (const int error = injected(AtomicWriteStep::close))
        return systemFailure(error);
    if (file.close() != 0)
        return systemFailure(errno);

    if (const int error = injected(AtomicWriteStep::rename))
        return systemFailure(error);
    if (::renameat(folder.get(), temporary.name.constData(), folder.get(), name.constData()) != 0)
        return systemFailure(errno);
    temporary.name.clear();

    // The new name lasts only once the folder is on disk. File systems that cannot force a
    // folder say so with EINVAL; there is nothing more to do on them.
    if (const int error = injected(AtomicWriteStep::syncFolder))
        return systemFailure(error);
    if (::fsync(folder.get()) != 0 && errno != EINVAL && errno != ENOTSUP)
        return systemFailure(errno);
    return {};
}

std::expected<QByteArray, FileReadError> readRegularFile(const QString& path, std::int64_t maxBytes)
{
    using Kind = FileReadError::Kind;
    const QByteArray native = QFile::encodeName(path);
    const FileDescriptor file(
        ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    const int fd = file.get();
    if (fd < 0) {
        const int error = errno;
        return std::unexpected(FileReadError{error == ENOENT ? Kind::notFound : Kind::unreadable,
                                             QString::fromLocal8Bit(std::strerror(error))});
    }

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::unexpected(
            FileReadError{Kind::unreadable, QString::fromLocal8Bit(std::strerror(errno))});
    if (!S_ISREG(st.st_mode))
        return std::unexpected(FileReadError{
            Kind::notRegular, QStringLiteral("“%1” is not a regular file.").arg(path)});
    if (st.st_size > maxBytes)
        return std::unexpected(
            FileReadError{Kind::tooLarge, QStringLiteral("“%1” is too large.").arg(path)});

    // A regular file never blocks; reading on until the end also takes a file that grew.
    QByteArray data;
    data.reserve(static_cast<qsizetype>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(
                FileReadError{Kind::unreadable, QString::fromLocal8Bit(std::strerror(errno))});
        }
        if (n == 0)
            break;
        if (data.size() + n > maxBytes)
            return std::unexpected(
                FileReadError{Kind::tooLarge, QStringLiteral("“%1” is too large.").arg(path)});
        data.append(buffer, n);
    }
    return data;
}

} // namespace orvanta
