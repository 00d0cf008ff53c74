#pragma once

#include "platform/photos/photo_asset.h"
#include "platform/photos/photo_catalogue.h"
#include "platform/photos/photo_library_types.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace orvanta {

// The assets and albums that one state of the catalogue stands for. Built whole from the
// catalogue after each change; read by any number of fetches at once.
struct PhotoLibrarySnapshot {
    struct Item {
        PhotoAsset asset;
        QString folder;            // relative folder of the primary file
        QDateTime dateAdded;       // when the primary file arrived in the library
        QStringList relativePaths; // the asset's files, primary first
    };

    QList<Item> items; // library order: by the primary file's path
    QHash<QString, qsizetype> indexOfIdentifier;
    QList<PhotoAssetCollection> albums;    // one per folder that holds assets, by folder path
    QHash<QString, QString> folderOfAlbum; // album identifier → relative folder
    QHash<QString, qsizetype> itemsInFolder;

    static PhotoLibrarySnapshot build(const QString& libraryRoot,
                                      const QHash<QString, PhotoCatalogueEntry>& entries);

    // Drops whole assets (all their files gone) without building everything again.
    void removeAssets(const QSet<QString>& identifiers);

    // The five smart albums, in the library's order.
    static const QList<PhotoAssetCollection>& smartAlbums();
    // Whether `item` belongs to the smart album of `subtype` at `now`.
    static bool inSmartAlbum(const Item& item, PhotoAssetCollectionSubtype subtype,
                             const QDateTime& now);
    // A name of a screenshot (as screen-capture tools name them).
    static bool isScreenshotName(const QString& fileName);
};

} // namespace orvanta
