#pragma once

#include <QSignalSpy>

#include "support/photo_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>

namespace orvanta::test {

// A small real file under the test's home folder.
inline QString writeFile(const QString& relativePath, const QByteArray& content = "x")
{
    const QString path = QDir::homePath() + u'/' + relativePath;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

// Counts the emissions of one signal.
using EmitCounter = QSignalSpy;

} // namespace orvanta::test
