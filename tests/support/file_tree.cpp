/*
 * Builds files, links and special files on disk for tests, and writes large sets of camera-like
 * JPEGs cheaply. The FileTree makers turn a relative path into a full one, create its parents and
 * return it; a failure is recorded with EXPECT, so the path comes back even then. The JPEG
 * functions share one picture that is encoded on first use, and only the EXIF block differs from
 * one call to the next.
 */
#include "support/file_tree.h"

#include "support/camera_tree.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cstring>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvanta::test {

namespace {

void makeParent(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
}

// One encoded picture without EXIF; the EXIF segment is spliced in after the start marker.
QByteArray plainJpeg()
{
    // The encoded picture is kept for the whole program, and the mutex lets several threads ask
    // for it. If encoding or reading fails, the bytes stay empty and the next call tries again.
    static QMutex mutex;
    static QByteArray bytes;
    QMutexLocker lock(&mutex);
    if (bytes.isEmpty()) {
        QTemporaryDir dir;
        const QString path = dir.path() + "/plain.jpg";
        if (writeJpeg(path, patternImage(320, 240, 7), {}, 85)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
        }
    }
    return bytes;
}

} // namespace

// Relies on m_temporary being declared before m_root, since members are initialised in that order.
FileTree::FileTree()
    : m_root(m_temporary.path())
{
}

FileTree::FileTree(const QString& root)
    : m_root(root)
{
    // The temporary folder is created with the object but not needed here, so it is deleted at
    // once. The given root is never handed to it and therefore outlives the tree.
    m_temporary.setAutoRemove(false);
    m_temporary.remove();
    QDir().mkpath(root);
}

QString FileTree::path(const QString& relative) const
{
    return relative.isEmpty() ? m_root : m_root + '/' + relative;
}

QString FileTree::file(const QString& relative, const QByteArray& bytes)
{
    const QString full = path(relative);
    makeParent(full);
    QFile out(full);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << full.toStdString();
    out.write(bytes);
    return full;
}

QString FileTree::fifo(const QString& relative)
{
    const QString full = path(relative);
    makeParent(full);
    EXPECT_EQ(::mkfifo(QFile::encodeName(full).constData(), 0600), 0) << full.toStdString();
    return full;
}

QString FileTree::socket(const QString& relative)
{
    const QString full = path(relative);
    makeParent(full);
    const QByteArray native = QFile::encodeName(full);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(std::size_t(native.size()), sizeof address.sun_path) << full.toStdString();
    // Copies at most one byte less than the field holds, so the zeroed last byte still terminates
    // the path. A path that is too long is cut here and has already failed the check above.
    std::memcpy(address.sun_path, native.constData(),
                std::min(std::size_t(native.size()), sizeof address.sun_path - 1));
    // The leading :: is needed because the member function of the same name hides the system call;
    // symlink() below has the same need.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_GE(fd, 0);
    // Binding is what creates the entry in the file system, and it fails if the path already
    // exists.
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << full.toStdString();
    EXPECT_EQ(::listen(fd, 1), 0);
    // Kept open for the rest of the program, so that the socket stays a listening one.
    return full;
}

QString FileTree::folder(const QString& relative)
{
    const QString full = path(relative);
    EXPECT_TRUE(QDir().mkpath(full)) << full.toStdString();
    return full;
}

QString FileTree::symlink(const QString& relative, const QString& target)
{
    const QString full = path(relative);
    makeParent(full);
    // The target is neither created nor checked, so dangling links can be made; a relative target
    // is resolved from the folder of the link.
    EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(full).constData()),
              0)
        << full.toStdString();
    return full;
}

QString FileTree::hardLink(const QString& relative, const QString& existingRelative)
{
    const QString full = path(relative);
    makeParent(full);
    // The existing file comes first and must already be there, on the same file system.
    EXPECT_EQ(::link(QFile::encodeName(path(existingRelative)).constData(),
                     QFile::encodeName(full).constData()),
              0)
        << full.toStdString();
    return full;
}

bool finishesWithin(std::chrono::milliseconds limit, std::function<void()> work)
{
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    // Shared with the thread, which may still be running after this function has returned. For the
    // same reason, whatever `work` refers to must outlive a timeout.
    auto state = std::make_shared<State>();
    std::thread([state, work = std::move(work)] {
        // Runs without the mutex: the waiting side must take it again to return, even on a
        // timeout.
        work();
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->done.notify_all();
    }).detach();
    std::unique_lock lock(state->mutex);
    // The predicate covers work that finished before the wait began, whose notification nobody
    // heard.
    return state->done.wait_for(lock, limit, [&] { return state->finished; });
}

QByteArray cameraJpegBytes(const QDateTime& captured, int seed)
{
    const QByteArray plain = plainJpeg();
    if (plain.size() < 4)
        return {};
    ExifFields fields = cameraExif();
    fields.dateTimeOriginal = captured.toString("yyyy:MM:dd HH:mm:ss");
    // Gives 50 to 749 for seeds from 0 up, then repeats: seed 699 gives 749 and seed 700 gives 50
    // again.
    fields.isoSpeedRatings = {50 + seed % 700};
    return jpegWithExif(plain, exifBlock(fields));
}

int writeCameraTree(const QString& root, int count, int perFolder)
{
    const QDateTime start(QDate(2023, 5, 1), QTime(9, 0), Qt::UTC);
    int written = 0;
    for (int i = 0; i < count; ++i) {
        // perFolder must not be zero. With 250 per folder, file 3000 falls in folder 12 and
        // becomes 2024/day-00/IMG_03000.JPG, as twelve folders share a year. Its capture time is
        // counted separately, 3000 minutes after the start: 2023-05-03 11:00.
        const int folder = i / perFolder;
        const QString path = QStringLiteral("%1/%2/day-%3/IMG_%4.JPG")
                                 .arg(root)
                                 .arg(2023 + folder / 12)
                                 .arg(folder % 12, 2, 10, QChar('0'))
                                 .arg(i, 5, 10, QChar('0'));
        // The folder is made just once, when its first file comes up.
        if (i % perFolder == 0)
            QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        // When no picture could be encoded, the bytes are empty and the write returns 0, so the
        // file is not counted.
        if (out.open(QIODevice::WriteOnly) &&
            out.write(cameraJpegBytes(start.addSecs(60 * i), i)) > 0)
            ++written;
    }
    return written;
}

} // namespace orvanta::test
