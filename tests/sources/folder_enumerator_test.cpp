/*
 * Creates files with raw byte names, walks the folder tree until next() gives nothing, and expects
 * only the name that decodes as text to come back. A path that no file answers to would be useless
 * to a caller.
 */
#include "sources/folder_enumerator.h"

#include "support/file_tree.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace orvanta {
namespace {

void writeRawName(const QString& folder, const QByteArray& name, const QByteArray& content)
{
    // Joined as bytes, because a QString could not carry 0xff or 0xfe to the file system
    // unchanged.
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

TEST(FolderEnumerator, NamesThatAreNotTextAreLeftOutRatherThanMadeOne)
{
    // Both names decode to the same text ("a\uFFFD.jpg"), which names neither file.
    test::FileTree tree;
    const QString folder = tree.folder("photos");
    writeRawName(folder, "a\xff.jpg", "first");
    writeRawName(folder, "a\xfe.jpg", "second");
    writeRawName(folder, "caf\xc3\xa9.jpg", "text");

    FolderEnumerator walk(tree.root());
    ASSERT_TRUE(walk.isValid());
    QStringList found;
    while (const auto entry = walk.next())
        found.append(entry->path);
    EXPECT_EQ(found, QStringList{folder + QString::fromUtf8("/caf\xc3\xa9.jpg")});
}

} // namespace
} // namespace orvanta
