#pragma once

// Stand-ins for the platform pieces the application state works through: the mount table,
// the Trash, the photo library and the dialog service.

#include "common/dialog_service.h"
#include "platform/photos/photo_library.h"
#include "platform/trash/trash_service.h"
#include "platform/volumes/mount_table.h"
#include "sources/photo_library_service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace orvanta::test {

// Runs the event loop until `done` holds (at most 30 s); false when it never did.
inline bool spinUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(30'000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

template <class T>
T awaitResult(const QFuture<T>& future)
{
    spinUntil([&] { return future.isFinished(); });
    return future.isFinished() && future.resultCount() > 0 ? future.result() : T{};
}

// Opens when told to; holds a worker meanwhile.
class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// A mount table the test writes.
class FakeMountTable final : public MountTable {
public:
    QList<MountedVolume> mounts() override
    {
        QMutexLocker lock(&m_mutex);
        return m_mounts;
    }
    void set(QList<MountedVolume> mounts)
    {
        QMutexLocker lock(&m_mutex);
        m_mounts = std::move(mounts);
    }

private:
    QMutex m_mutex;
    QList<MountedVolume> m_mounts;
};

inline MountedVolume mounted(const QString& root, const QString& label = {},
                             const QString& type = QStringLiteral("vfat"), bool removable = true)
{
    return MountedVolume{root, QStringLiteral("/dev/sdz1"), type, label, removable};
}

// Moves nothing; records what it was asked and succeeds for every path not in `refused`.
class FakeTrash final : public TrashService {
public:
    std::expected<QString, TrashFailure> moveToTrash(const QString& path) override
    {
        if (gate)
            gate->wait();
        QMutexLocker lock(&m_mutex);
        asked.append(path);
        if (refused.contains(path))
            return std::unexpected(TrashFailure(QStringLiteral("refused")));
        if (denied.contains(path))
            return std::unexpected(TrashFailure(QStringLiteral("Permission denied"),
                                                TrashFailure::Reason::noPermission));
        return QStringLiteral("/trash/files/") + path.section(u'/', -1);
    }

    QSet<QString> refused;
    QSet<QString> denied; // refused for want of permission
    QStringList asked;
    std::shared_ptr<Gate> gate;

private:
    QMutex m_mutex;
};

// A library of bare assets: `failing` ones refuse deletion, unknown ones are missing, and a
// status other than authorised refuses every deletion.
class ScriptedLibrary final : public PhotoLibrary {
public:
    PhotoAuthorizationStatus status = PhotoAuthorizationStatus::authorized;
    QSet<QString> assets;
    QHash<QString, QString> failing; // identifier → error text ("" for none)
    QStringList deleted;

    PhotoAuthorizationStatus authorizationStatus() const override { return status; }
    void requestAuthorization(std::function<void(PhotoAuthorizationStatus)> handler) override
    {
        handler(status);
    }
    QList<PhotoAsset> fetchAssets(PhotoAssetMediaType, const PhotoFetchOptions&) override
    {
        return {};
    }
    QList<PhotoAsset> fetchAssets(const QStringList& identifiers, const PhotoFetchOptions&) override
    {
        QMutexLocker lock(&m_mutex);
        QList<PhotoAsset> found;
        for (const QString& identifier : identifiers)
            if (assets.contains(identifier)) {
                PhotoAsset asset;
                asset.localIdentifier = identifier;
                asset.mediaType = PhotoAssetMediaType::image;
                found.append(asset);
            }
        return found;
    }
    QList<PhotoAssetCollection> fetchAssetCollections(PhotoAssetCollectionType) override
    {
        return {};
    }
    QList<PhotoAssetCollection> fetchAssetCollections(const QStringList&) override { return {}; }
    QList<PhotoAsset> fetchAssets(const PhotoAssetCollection&, const PhotoFetchOptions&) override
    {
        return {};
    }
    std::expected<void, PhotoLibraryError> deleteAssets(const QList<PhotoAsset>& list) override
    {
        QMutexLocker lock(&m_mutex);
        for (const PhotoAsset& asset : list)
            if (failing.contains(asset.localIdentifier))
                return std::unexpected(
                    PhotoLibraryError{QStringLiteral("test"), 1, failing[asset.localIdentifier]});
        for (const PhotoAsset& asset : list) {
            assets.remove(asset.localIdentifier);
            deleted.append(asset.localIdentifier);
        }
        return {};
    }

private:
    QMutex m_mutex;
};

// Answers every question with `answer`, at once or when the test says so, and keeps them.
class RecordingDialogs final : public DialogService {
public:
    explicit RecordingDialogs(bool answerAtOnce = true)
        : m_answerAtOnce(answerAtOnce)
    {
        DialogService::setInstance(this);
    }
    ~RecordingDialogs() override { DialogService::setInstance(nullptr); }

    void chooseFolders(const FolderChoiceRequest&, std::function<void(QStringList)> done) override
    {
        done({});
    }
    void ask(const QuestionRequest& request, std::function<void(int)> done) override
    {
        questions.append(request);
        if (m_answerAtOnce)
            done(0);
        else
            pending.append(std::move(done));
    }
    void answerAll()
    {
        const auto waiting = std::exchange(pending, {});
        for (const auto& done : waiting)
            done(0);
    }

    QList<QuestionRequest> questions;
    QList<std::function<void(int)>> pending;

private:
    bool m_answerAtOnce;
};

} // namespace orvanta::test
