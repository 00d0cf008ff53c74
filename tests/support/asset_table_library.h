/*
 * Answers photo fetches from a table that a test fills through add, and lets the test stop fetches
 * by identifier at a chosen point. Such a fetch logs its size and wakes waitForFetches, then waits
 * at the gate, and looks its assets up only once it is through. A test can so shut the gate, start
 * work on another thread, wait for its fetch to begin and open the gate again. One mutex guards
 * the table, the order, the gate and the log.
 */
#pragma once

// A photo library held in memory: assets as a test describes them (subtypes, resources), the
// sizes of its fetches by identifier, and an optional gate that holds every such fetch until
// the test opens it.

#include "platform/photos/photo_library.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>

namespace orvanta::test {

class AssetTableLibrary final : public PhotoLibrary {
public:
    void add(PhotoAsset asset)
    {
        std::lock_guard lock(m_mutex);
        // Add an identifier once: a second add replaces the asset but lists the identifier again,
        // so a fetch of the whole library would return it twice.
        m_order.append(asset.localIdentifier);
        m_assets.insert(asset.localIdentifier, std::move(asset));
    }
    void add(const QString& identifier, PhotoAssetMediaSubtypes subtypes = {},
             QList<PhotoAssetResource> resources = {})
    {
        PhotoAsset asset;
        asset.localIdentifier = identifier;
        asset.mediaType = PhotoAssetMediaType::image;
        asset.mediaSubtypes = subtypes;
        asset.resources = std::move(resources);
        add(std::move(asset));
    }

    QList<qsizetype> identifierFetchSizes() const
    {
        std::lock_guard lock(m_mutex);
        return m_fetchSizes;
    }

    // Fetches by identifier wait while the gate is closed.
    void closeGate()
    {
        std::lock_guard lock(m_mutex);
        m_gateOpen = false;
    }
    void openGate()
    {
        {
            std::lock_guard lock(m_mutex);
            m_gateOpen = true;
            // The hold goes too, or the next fetch by identifier would shut the gate again.
            m_holdFrom = 0;
        }
        m_gate.notify_all();
    }
    // Fetches by identifier from the `n`th on (counted from 1) wait until the gate opens.
    void holdFetchesFrom(qsizetype n)
    {
        std::lock_guard lock(m_mutex);
        m_holdFrom = n;
    }
    // Blocks until `count` fetches by identifier have begun.
    void waitForFetches(qsizetype count)
    {
        std::unique_lock lock(m_mutex);
        // Gives up after 30 seconds without saying so; a caller that relies on the count can check
        // identifierFetchSizes afterwards.
        m_gate.wait_for(lock, std::chrono::seconds(30),
                        [&] { return m_fetchSizes.size() >= count; });
    }

    PhotoAuthorizationStatus authorizationStatus() const override
    {
        return PhotoAuthorizationStatus::authorized;
    }
    void requestAuthorization(std::function<void(PhotoAuthorizationStatus)> handler) override
    {
        handler(PhotoAuthorizationStatus::authorized);
    }
    QList<PhotoAsset> fetchAssets(PhotoAssetMediaType, const PhotoFetchOptions&) override
    {
        std::lock_guard lock(m_mutex);
        QList<PhotoAsset> all;
        for (const QString& id : m_order)
            all.append(m_assets.value(id));
        return all;
    }
    QList<PhotoAsset> fetchAssets(const QStringList& identifiers, const PhotoFetchOptions&) override
    {
        std::unique_lock lock(m_mutex);
        m_fetchSizes.append(identifiers.size());
        m_gate.notify_all();
        // The log already counts this fetch: after holdFetchesFrom(2) the first sees 1 and passes,
        // the second sees 2 and shuts the gate on itself.
        const bool held = m_holdFrom > 0 && m_fetchSizes.size() >= m_holdFrom;
        if (held)
            m_gateOpen = false;
        // Waiting releases the mutex, so add and openGate can run meanwhile, and an asset added
        // during the wait is still found below.
        m_gate.wait_for(lock, std::chrono::seconds(30), [&] { return m_gateOpen; });
        QList<PhotoAsset> found;
        // The result follows the order asked for and leaves out unknown identifiers, so it can be
        // shorter than the request.
        for (const QString& identifier : identifiers)
            if (const auto it = m_assets.constFind(identifier); it != m_assets.cend())
                found.append(*it);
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
    std::expected<void, PhotoLibraryError> deleteAssets(const QList<PhotoAsset>&) override
    {
        return {};
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_gate;
    bool m_gateOpen = true;
    qsizetype m_holdFrom = 0;
    QStringList m_order;
    QHash<QString, PhotoAsset> m_assets;
    QList<qsizetype> m_fetchSizes;
};

} // namespace orvanta::test
