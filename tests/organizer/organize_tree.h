#pragma once

// A small source tree for execution and undo tests: dated photos in nested folders, sidecars,
// three identical copies, two photos that plan to one name, and a file without a date. Written
// with fixed modification times, so that its analyses can be built once and the tree written
// again for every run.

#include "organizer/organization_config.h"
#include "organizer/scan_result.h"
#include "organizer_records.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

namespace orvanta::test {

struct TreeFile {
    QString relative;
    QByteArray bytes;
    std::optional<QDateTime> taken;
    QString sidecarOf; // relative path of the main file, for sidecars
    int duplicateSet = 0;
};

inline QList<TreeFile> organizeTreeFiles()
{
    const QByteArray dup = QByteArray(4000, 'd');
    QList<TreeFile> files{
        {"2023/05/a/IMG_0001.JPG", "one", utc(2023, 5, 1, 10, 0), {}, 0},
        {"2023/05/a/IMG_0001.XMP", "<xmp 1/>", {}, "2023/05/a/IMG_0001.JPG", 0},
        {"2023/05/a/IMG_0002.JPG", "two", utc(2023, 5, 1, 10, 1), {}, 0},
        {"2023/05/a/IMG_0002.xmp", "<xmp 2/>", {}, "2023/05/a/IMG_0002.JPG", 0},
        {"2023/05/b/IMG_0003.JPG", "three", utc(2023, 5, 2, 9, 0), {}, 0},
        {"2023/05/b/IMG_0004.JPG", "four", utc(2023, 5, 2, 9, 1), {}, 0},
        {"2023/06/IMG_0005.JPG", "five", utc(2023, 6, 3, 12, 0), {}, 0},
        {"2023/06/IMG_0006.JPG", "six", utc(2023, 6, 3, 12, 5), {}, 0},
        {"deep/er/still/IMG_0007.JPG", "seven", utc(2023, 6, 4, 8, 0), {}, 0},
        {"deep/er/IMG_0008.JPG", "eight", utc(2023, 6, 4, 8, 1), {}, 0},
        {"x/DUP.JPG", dup, utc(2023, 7, 1, 7, 0), {}, 1},
        {"y/DUP.JPG", dup, utc(2023, 7, 1, 7, 0), {}, 1},
        {"DUP_copy.JPG", dup, utc(2023, 7, 1, 7, 0), {}, 1},
        {"c/IMG_0003.JPG", "another three", utc(2023, 5, 20, 9, 0), {}, 0},
        {"IMG_0013.JPG", "thirteen", utc(2024, 1, 1, 0, 0), {}, 0},
        {"IMG_0014.JPG", "fourteen", utc(2024, 1, 1, 0, 1), {}, 0},
        {"v/IMG_0015.JPG", "fifteen", utc(2024, 2, 1, 0, 0), {}, 0},
        {"v/IMG_0016.JPG", "sixteen", utc(2024, 2, 1, 0, 1), {}, 0},
        {"nodate/scan.jpg", "no date", std::nullopt, {}, 0},
        {"IMG_0018.JPG", QByteArray(20000, 'b'), utc(2024, 3, 1, 0, 0), {}, 0},
    };
    return files;
}

// The fixed modification time of the n-th file.
inline QDateTime treeMtime(int n)
{
    return utc(2022, 1, 1).addSecs(3600 * n).addMSecs(250);
}

// Writes the tree into `root` (an empty folder) and returns the scan result of it.
inline ScanResult writeOrganizeTree(const QString& root)
{
    const QList<TreeFile> files = organizeTreeFiles();
    ScanResult scan;
    scan.sourceURL = QUrl::fromLocalFile(root);
    QHash<QString, qsizetype> indexOf;
    QList<FileAnalysis> duplicates;
    for (int n = 0; n < files.size(); ++n) {
        const TreeFile& f = files[n];
        const QString path = root + u'/' + f.relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.bytes);
        file.flush();
        EXPECT_TRUE(file.setFileTime(treeMtime(n), QFileDevice::FileModificationTime));
        file.close();
        if (!f.sidecarOf.isEmpty()) {
            scan.files[indexOf.value(f.sidecarOf)].sidecarURLs.append(QUrl::fromLocalFile(path));
            continue;
        }
        FileAnalysis a = analysisOf(path, f.bytes.size());
        a.exifDateTimeOriginal = f.taken;
        a.fileSystemModificationDate = treeMtime(n);
        if (f.duplicateSet) {
            a.isDuplicate = !duplicates.isEmpty();
            duplicates.append(a);
        }
        if (!f.taken)
            scan.filesWithNoDate.append(a);
        indexOf.insert(f.relative, scan.files.size());
        scan.files.append(a);
    }
    scan.duplicateSets = {duplicates};
    return scan;
}

// Year and month folders, the original names, moved, sidecars along, duplicates trashed.
inline OrganizationConfig organizeTreeConfig()
{
    OrganizationConfig config;
    config.folderTemplate.pattern = QStringLiteral("{year}/{month}");
    config.fileTemplate.pattern = QStringLiteral("{original_name}");
    config.operationMode = OrganizationConfig::OperationMode::move;
    config.handleSidecars = true;
    config.removeDuplicatesDuringOrganize = true;
    return config;
}

// Every regular file below `root` (hidden ones too) with its bytes and modification time.
struct FileState {
    QByteArray bytes;
    QDateTime modified;
    friend bool operator==(const FileState&, const FileState&) = default;
};

inline QMap<QString, FileState> snapshotFiles(const QString& root)
{
    QMap<QString, FileState> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        files.insert(path.mid(root.size() + 1),
                     {file.readAll(), QFileInfo(path).lastModified().toUTC()});
    }
    return files;
}

} // namespace orvanta::test
