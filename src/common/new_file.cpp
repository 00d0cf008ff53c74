/*
 * Publishes a new file in steps: open the folder, create a temporary file in it, fill, flush, set
 * the time, verify, ask the hook, and only then give it its name. publishNewFile() supplies a fill
 * step that writes a byte array; publishNewFileFrom() does the rest. Folder and temporary file
 * stay open throughout, so the later steps work relative to descriptors instead of looking the
 * whole path up again. FileSnapshot stamps come from stat results through stampOf().
 */
#include "common/new_file.h"

#include "common/file_descriptor.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {

namespace {

FileSnapshot stampOf(const struct stat& st)
{
    return FileSnapshot{
        {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
        static_cast<std::int64_t>(st.st_size),
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
        static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

NewFileError systemError(int code)
{
    return NewFileError{code, QString::fromLocal8Bit(std::strerror(code))};
}

// The leading dot hides the file, and the random base-36 part makes a clash with another temporary
// file unlikely.
QByteArray hiddenName(const QByteArray& name)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    return "." + name + "." + QByteArray::number(quint64(random()), 36) + ".tmp";
}

} // namespace

std::optional<FileSnapshot> FileSnapshot::of(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

std::optional<FileSnapshot> FileSnapshot::ofDescriptor(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

std::expected<FileSnapshot, NewFileError>
publishNewFileFrom(const QString& path,
                   const std::function<std::optional<NewFileError>(int fd)>& fill,
                   const NewFileOptions& options)
{
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray name = QFile::encodeName(info.fileName());
    // A path ending in a slash has no file name to publish under.
    if (name.isEmpty())
        return std::unexpected(systemError(EINVAL));

    const FileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return std::unexpected(systemError(errno));

    // An unnamed file leaves nothing behind whatever happens; a named one is removed on failure.
    QByteArray temporaryName;
    int raw = ::openat(dir.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    // Any failure here leads to the named fallback, since not every file system offers O_TMPFILE.
    if (raw < 0) {
        for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
            temporaryName = hiddenName(name);
            raw = ::openat(dir.get(), temporaryName.constData(),
                           O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0666);
            // Only a taken name is worth another random try; 16 clashes end in EEXIST.
            if (raw < 0 && errno != EEXIST)
                return std::unexpected(systemError(errno));
        }
        if (raw < 0)
            return std::unexpected(systemError(EEXIST));
    }
    const FileDescriptor file(raw);
    // Declared after both descriptors, so destroyed before them: the folder is still open when
    // unlinkat() runs. An unnamed file has an empty name here and nothing to remove.
    struct Cleanup {
        int dir;
        QByteArray name;
        bool armed = true;
        ~Cleanup()
        {
            if (armed && !name.isEmpty())
                ::unlinkat(dir, name.constData(), 0);
        }
    } cleanup{dir.get(), temporaryName};

    if (std::optional<NewFileError> failed = fill(file.get()))
        return std::unexpected(*failed);
    // The contents are flushed before the file gets its name, so a crash in between cannot leave
    // that name on half-written data.
    if (::fdatasync(file.get()) != 0)
        return std::unexpected(systemError(errno));
    // Comes after the fill, because writing would set the modification time anew; UTIME_OMIT
    // leaves the access time alone.
    if (options.modifiedNs) {
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {time_t(*options.modifiedNs / 1'000'000'000),
                                           long(*options.modifiedNs % 1'000'000'000)}};
        if (::futimens(file.get(), times) != 0)
            return std::unexpected(systemError(errno));
    }
    const std::optional<FileSnapshot> written = FileSnapshot::ofDescriptor(file.get());
    if (!written)
        return std::unexpected(systemError(errno));
    if (options.verify && !options.verify(file.get()))
        return std::unexpected(
            NewFileError{EIO, QStringLiteral("The written file did not read back as written.")});
    if (options.beforePublish)
        if (std::optional<NewFileError> refused = options.beforePublish())
            return std::unexpected(*refused);

    if (temporaryName.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.get());
        // The /proc entry is a symbolic link, so AT_SYMLINK_FOLLOW is needed to link the open file
        // itself. Where that entry is missing (ENOENT), the descriptor is linked directly through
        // AT_EMPTY_PATH. Neither call replaces an existing name.
        if (::linkat(AT_FDCWD, self.constData(), dir.get(), name.constData(), AT_SYMLINK_FOLLOW) !=
                0 &&
            (errno != ENOENT ||
             ::linkat(file.get(), "", dir.get(), name.constData(), AT_EMPTY_PATH) != 0))
            return std::unexpected(systemError(errno));
    } else if (::renameat2(dir.get(), temporaryName.constData(), dir.get(), name.constData(),
                           RENAME_NOREPLACE) == 0) {
        cleanup.armed = false;
    } else {
        // File systems without RENAME_NOREPLACE still refuse to link over a name.
        if (errno != EINVAL && errno != ENOSYS)
            return std::unexpected(systemError(errno));
        if (::linkat(dir.get(), temporaryName.constData(), dir.get(), name.constData(), 0) != 0)
            return std::unexpected(systemError(errno));
        ::unlinkat(dir.get(), temporaryName.constData(), 0);
        cleanup.armed = false;
    }
    ::fsync(dir.get());
    // Stamped anew, since gaining a name can change ctime and an earlier stamp would then not
    // equal later ones.
    const std::optional<FileSnapshot> published = FileSnapshot::ofDescriptor(file.get());
    if (!published)
        return std::unexpected(systemError(errno));
    return *published;
}

std::expected<FileSnapshot, NewFileError>
publishNewFile(const QString& path, const QByteArray& data, const NewFileOptions& options)
{
    const auto fill = [&](int file) -> std::optional<NewFileError> {
        const auto write =
            options.write ? options.write : [](int fd, const void* bytes, size_t size) {
                return ::write(fd, bytes, size);
            };
        const char* bytes = data.constData();
        size_t left = size_t(data.size());
        // A write may take only part: of 10 bytes, a result of 4 moves the pointer on by 4 and
        // leaves 6 for the next round. Empty data skips the loop and makes an empty file.
        while (left > 0) {
            const ssize_t n = write(file, bytes, left);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return systemError(errno);
            }
            // A write that takes nothing could repeat forever, so it counts as an error.
            if (n == 0)
                return systemError(EIO);
            bytes += n;
            left -= size_t(n);
        }
        struct stat st {};
        if (::fstat(file, &st) != 0)
            return systemError(errno);
        if (st.st_size != data.size())
            return systemError(EIO);
        return std::nullopt;
    };
    return publishNewFileFrom(path, fill, options);
}

} // namespace orvanta
