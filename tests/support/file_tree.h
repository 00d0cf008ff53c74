#pragma once

// Generated folder trees for import tests and benchmarks.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

namespace orvanta::test {

// A temporary folder filled by relative paths; parent folders are made as needed.
class FileTree {
public:
    FileTree();
    explicit FileTree(const QString& root); // an existing folder, not removed afterwards

    QString root() const { return m_root; }
    QString path(const QString& relative) const;

    // Each returns the absolute path and fails the current test when it cannot be made.
    QString file(const QString& relative, const QByteArray& bytes = "x");
    QString folder(const QString& relative);
    QString symlink(const QString& relative, const QString& target); // target as given
    QString hardLink(const QString& relative, const QString& existingRelative);
    // Things that are not regular files, named like photos: a FIFO with no writer (opening it
    // for reading blocks), and a listening local socket (it cannot be opened at all).
    QString fifo(const QString& relative);
    QString socket(const QString& relative);

private:
    QTemporaryDir m_temporary;
    QString m_root;
};

// Runs `work` on a thread of its own and waits for it at most `limit`: false when it did not
// finish, so that a reader that blocks or reads without end fails its test instead of hanging
// it. The thread is left behind then (it ends with the test program).
bool finishesWithin(std::chrono::milliseconds limit, std::function<void()> work);

// A small camera-like JPEG (EXIF with make, model, exposure and the given capture time),
// encoded once and stamped with a new EXIF block per call, so thousands are quick to write.
QByteArray cameraJpegBytes(const QDateTime& captured, int seed = 0);

// Writes `count` camera-like JPEGs into `root`, spread over nested folders of at most
// `perFolder` files, with capture times one minute apart. Returns the number written.
int writeCameraTree(const QString& root, int count, int perFolder = 250);

} // namespace orvanta::test
