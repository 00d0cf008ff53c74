#include "common/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {

std::expected<void, QString> writeFileAtomically(const QString& path, const QByteArray& data)
{
    if (path.isEmpty())
        return std::unexpected(QStringLiteral("No file name was given."));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return std::unexpected(QStringLiteral("The folder “%1” could not be created.").arg(folder));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(file.errorString());
    if (file.write(data) != data.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return std::unexpected(error);
    }
    if (!file.commit())
        return std::unexpected(file.errorString());
    return {};
}

std::expected<QByteArray, FileReadError> readRegularFile(const QString& path, std::int64_t maxBytes)
{
    using Kind = FileReadError::Kind;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        return std::unexpected(FileReadError{error == ENOENT ? Kind::notFound : Kind::unreadable,
                                             QString::fromLocal8Bit(std::strerror(error))});
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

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
