#pragma once

// A history over the test's own manifest store: manifests written at fixed times into a clean
// "Orvanta/Rollbacks", with organised files on disk where a test needs them.

#include "organizer/organization_history_state.h"
#include "organizer/rollback_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta::test {

class HistoryStore {
public:
    HistoryStore() { clear(); }
    ~HistoryStore() { clear(); }
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    static QString folder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Orvanta/Rollbacks");
    }
    static void clear() { QDir(folder()).removeRecursively(); }

    // A manifest of `moves` files organised from `source` into `destination`, saved.
    RollbackManifest save(const QDateTime& when, OrganizationSystem system, const QString& source,
                          const QString& destination, int moves, bool writeFiles = false)
    {
        RollbackManifest m;
        m.id = QUuid::createUuid();
        m.timestamp = when;
        m.system = system;
        m.sourceFolder = QUrl::fromLocalFile(source);
        m.destinationFolder = QUrl::fromLocalFile(destination);
        if (writeFiles)
            QDir().mkpath(source); // the undo makes folders again only below it
        for (int i = 0; i < moves; ++i) {
            const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
            m.moves.append({QUrl::fromLocalFile(source + u'/' + name),
                            QUrl::fromLocalFile(destination + QStringLiteral("/2024/") + name)});
            if (writeFiles) {
                QDir().mkpath(destination + QStringLiteral("/2024"));
                QFile file(m.moves.last().newPath.toLocalFile());
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(name.toUtf8());
            }
        }
        EXPECT_TRUE(store.saveManifest(m).has_value());
        return m;
    }

    QTemporaryDir dir;
    RollbackService store;
};

} // namespace orvanta::test
