#pragma once

#include "platform/photos/photo_file_facts.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <optional>

namespace orvanta {

// One media file of the library as it was last seen.
struct PhotoCatalogueEntry {
    QString relativePath; // '/'-separated, inside the library folder
    std::int64_t fileSize = 0;
    std::int64_t modificationNanoseconds = 0; // since 1970
    std::int64_t birthNanoseconds = 0;        // 0: not recorded by the file system
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    PhotoFileFacts facts;
    QString assetIdentifier; // of the asset whose primary file this is; derived, not stored

    // Same file, unchanged: what the stat walk compares before reading a file again.
    bool sameFileAs(const PhotoCatalogueEntry& other) const;
    friend bool operator==(const PhotoCatalogueEntry&, const PhotoCatalogueEntry&) = default;
};

// The index of a library folder: every image and video file below it (hidden files and
// folders and symbolic links skipped) with what was read from it. Refreshing compares each
// file's size, time and inode with the stored entry and reads only files that are new or
// changed, so a large library is not read again in full. Kept in a file of its own between
// runs: written after each walk of the folder, while smaller changes wait for the next walk,
// half a minute, or the end of the catalogue (the file only spares reading files again, so a
// lost update costs time, never data). Not thread-safe: its owner serialises calls.
class PhotoCatalogue {
public:
    PhotoCatalogue(QString libraryRoot, QString storePath, PhotoFileProbe probe);
    ~PhotoCatalogue();
    PhotoCatalogue(const PhotoCatalogue&) = delete;
    PhotoCatalogue& operator=(const PhotoCatalogue&) = delete;

    const QString& libraryRoot() const { return m_root; }
    const QHash<QString, PhotoCatalogueEntry>& entries() const { return m_entries; }
    // Whether the whole folder has been walked by this instance.
    bool hasWalked() const { return m_walked; }

    // Reads the stored catalogue; a missing, foreign or damaged file gives an empty one.
    void load();
    // Each returns whether an entry was added, changed or removed.
    bool refreshAll();
    bool refreshFolder(const QString& relativeFolder); // that folder only, not its subfolders
    bool refreshFiles(const QStringList& relativePaths);
    bool remove(const QStringList& relativePaths);
    // Writes pending changes now; the error says why the file could not be written.
    std::expected<void, QString> flush();

    static bool isImageFileName(const QString& name);
    static bool isVideoFileName(const QString& name);
    static QString folderOf(const QString& relativePath); // "" for the library folder itself
    // Size, times and inode of the regular file at `absolutePath` (links not followed).
    static std::optional<PhotoCatalogueEntry> statFile(const QString& absolutePath);

private:
    bool applyScan(const QHash<QString, PhotoCatalogueEntry>& seen, const QStringList& scope);
    void probe(QList<PhotoCatalogueEntry>& entries);
    std::expected<void, QString> save() const;
    void flushOrWarn();
    void changed(bool walked);

    QString m_root;
    QString m_storePath;
    PhotoFileProbe m_probe;
    QHash<QString, PhotoCatalogueEntry> m_entries;
    bool m_walked = false;
    bool m_dirty = false;
    std::int64_t m_lastSave = 0; // steady clock, milliseconds
};

} // namespace orvanta
