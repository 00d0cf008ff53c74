#pragma once

// Generated folder trees for import tests and benchmarks.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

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

private:
    QTemporaryDir m_temporary;
    QString m_root;
};

// A small camera-like JPEG (EXIF with make, model, exposure and the given capture time),
// encoded once and stamped with a new EXIF block per call, so thousands are quick to write.
QByteArray cameraJpegBytes(const QDateTime& captured, int seed = 0);

// Writes `count` camera-like JPEGs into `root`, spread over nested folders of at most
// `perFolder` files, with capture times one minute apart. Returns the number written.
int writeCameraTree(const QString& root, int count, int perFolder = 250);

} // namespace orvanta::test
