/*
 * Turns reviewed photos or fetched assets into library deletions and gathers what happened to each
 * identifier. Both list-based entry points reduce their input to identifiers plus a map of the
 * records the caller saw, and deleteIdentified checks access once before cutting the identifiers
 * into batches. deleteBatch looks a batch up, swaps in the caller's records, asks the library to
 * delete them and, when refused, calls itself on the two halves. The partial results come together
 * through merge.
 */
#include "sources/photo_library_deletion.h"

#include "common/plural.h"
#include "sources/photo_library_service.h"

#include <cstdio>

namespace orvanta {

namespace {

constexpr qsizetype kDeletionBatchSize = 50;

// Keeps the order of first appearance and also drops repeats inside `more`: ["a"] with ["b", "a",
// "b"] becomes ["a", "b"].
void appendUnseen(QStringList& list, const QStringList& more)
{
    for (const QString& text : more)
        if (!list.contains(text))
            list.append(text);
}

} // namespace

void PhotoLibraryDeletionResult::merge(const PhotoLibraryDeletionResult& other)
{
    deletedIDs.unite(other.deletedIDs);
    missingIDs.unite(other.missingIDs);
    failedIDs.unite(other.failedIDs);
    // Assets refused for the same reason leave one text, so the user's message does not repeat it.
    appendUnseen(errorMessages, other.errorMessages);
}

PhotoLibraryError photoLibraryDeletionAccessError()
{
    return PhotoLibraryError{
        QString::fromLatin1(kPhotoLibraryDeletionErrorDomain), kPhotoLibraryDeletionNoAccessCode,
        QStringLiteral("Orvanta does not currently have read/write access to Photos.")};
}

std::optional<QString> deletionFailureMessage(const QSet<QString>& failed,
                                              const QStringList& messages)
{
    // The failed set decides: messages without a failed identifier give no text.
    if (failed.isEmpty())
        return std::nullopt;
    const qsizetype n = failed.size();
    QString text = counted(n, u"Photos Library item", u"Photos Library items") +
                   QStringLiteral(" could not be deleted.");
    // The texts are joined by a space with no added punctuation, so they read well when each is a
    // full sentence.
    if (!messages.isEmpty())
        text += QStringLiteral(" The system reported: ") + messages.join(u' ');
    else
        text += QStringLiteral(
            " These items may be in a shared/synced library or otherwise restricted by Photos.");
    return text;
}

std::expected<PhotoLibraryDeletionResult, PhotoLibraryError>
PhotoLibraryService::deleteReviewedAssets(const QList<PhotoItem>& reviewedPhotos)
{
    QList<PhotoAsset> assets;
    for (const PhotoItem& photo : reviewedPhotos) {
        if (!photo.assetIdentifier)
            continue;
        // Carries just the identifier and the recorded files; the other fields keep their
        // defaults.
        PhotoAsset asset;
        asset.localIdentifier = *photo.assetIdentifier;
        asset.resources = photo.assetResources;
        assets.append(std::move(asset));
    }
    return deleteAssetsAsFetched(assets);
}

std::expected<PhotoLibraryDeletionResult, PhotoLibraryError>
PhotoLibraryService::deleteAssetsAsFetched(const QList<PhotoAsset>& fetchedAssets)
{
    SeenAssets seen;
    QStringList identifiers;
    for (const PhotoAsset& asset : fetchedAssets) {
        if (seen.contains(asset.localIdentifier))
            continue; // the first record of a repeated asset is the one that counts
        seen.insert(asset.localIdentifier, asset);
        identifiers.append(asset.localIdentifier);
    }
    // `seen` lives in this stack frame; a plain pointer is enough because all batches run before
    // the call returns.
    return deleteIdentified(identifiers, &seen);
}

std::expected<PhotoLibraryDeletionResult, PhotoLibraryError>
PhotoLibraryService::deleteIdentified(const QStringList& withLocalIdentifiers,
                                      const SeenAssets* seen)
{
    // Going through a set drops repeats, so no identifier lands in two batches. The order of the
    // batches is then unspecified.
    const QSet<QString> distinct(withLocalIdentifiers.cbegin(), withLocalIdentifiers.cend());
    const QStringList identifiers = distinct.values();
    // This comes before the access check, so a request for nothing succeeds even without access.
    if (identifiers.isEmpty())
        return PhotoLibraryDeletionResult{};
    const PhotoAuthorizationStatus status = m_library->authorizationStatus();
    if (status != PhotoAuthorizationStatus::authorized &&
        status != PhotoAuthorizationStatus::limited)
        return std::unexpected(photoLibraryDeletionAccessError());
    PhotoLibraryDeletionResult result;
    // mid shortens the last batch: 120 identifiers give batches of 50, 50 and 20. A refused batch
    // does not stop the following ones.
    for (qsizetype start = 0; start < identifiers.size(); start += kDeletionBatchSize)
        result.merge(deleteBatch(identifiers.mid(start, kDeletionBatchSize), seen));
    return result;
}

PhotoLibraryDeletionResult PhotoLibraryService::deleteBatch(const QStringList& identifiers)
{
    // Without records from the caller, the assets go to the library as the lookup finds them.
    return deleteBatch(identifiers, nullptr);
}

PhotoLibraryDeletionResult PhotoLibraryService::deleteBatch(const QStringList& identifiers,
                                                            const SeenAssets* seen)
{
    if (identifiers.isEmpty())
        return {};
    auto [found, notFound] = partitionForDeletion(identifiers);
    PhotoLibraryDeletionResult result;
    // Recorded before the deletion is tried, so the missing identifiers are in the result on every
    // later return.
    result.missingIDs = QSet<QString>(notFound.cbegin(), notFound.cend());
    if (found.isEmpty())
        return result;
    // The library checks the files against the assets it is given: those the caller saw.
    if (seen)
        for (PhotoAsset& asset : found)
            asset = seen->value(asset.localIdentifier, asset);

    const auto deleted = performDeletion(found);
    if (deleted) {
        for (const PhotoAsset& asset : found)
            result.deletedIDs.insert(asset.localIdentifier);
        return result;
    }
    const QString description = deleted.error().localizedDescription;
    // The size of the request counts, not that of `found`: two identifiers with one missing are
    // still split once more before a failure is recorded.
    if (identifiers.size() == 1) {
        const QString id = found.first().localIdentifier;
        const QByteArray line = (QStringLiteral("[PhotoLibraryService] Failed to delete asset ") +
                                 id + QStringLiteral(": ") + description)
                                    .toUtf8() +
                                '\n';
        std::fputs(line.constData(), stdout);
        std::fflush(stdout);
        result.failedIDs.insert(id);
        result.errorMessages.append(description);
        return result;
    }
    // Split until each refusing asset stands alone; each half looks its assets up again.
    const qsizetype half = identifiers.size() / 2;
    result.merge(deleteBatch(identifiers.mid(0, half), seen));
    result.merge(deleteBatch(identifiers.mid(half), seen));
    return result;
}

std::pair<QList<PhotoAsset>, QStringList>
PhotoLibraryService::partitionForDeletion(const QStringList& identifiers)
{
    const QList<PhotoAsset> found =
        m_library->fetchAssets(identifiers, PhotoFetchOptions{false, true, std::nullopt});
    // What was asked for minus what came back: a, b and c with a and c found leaves b. The order
    // of the missing identifiers is unspecified.
    QSet<QString> missing(identifiers.cbegin(), identifiers.cend());
    for (const PhotoAsset& asset : found)
        missing.remove(asset.localIdentifier);
    return {found, missing.values()};
}

std::expected<void, PhotoLibraryError>
PhotoLibraryService::performDeletion(const QList<PhotoAsset>& assets)
{
    if (assets.isEmpty())
        return {};
    return m_library->deleteAssets(assets);
}

} // namespace orvanta
