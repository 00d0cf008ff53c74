/*
 * Checks the undo records and the undo itself: how a manifest is turned into JSON and back, which
 * stored manifests survive, and whether performRollback() restores files and folders. In
 * RollbackTest, organise() runs a whole organisation and keeps a snapshot of the source from just
 * before it, to compare with after the undo. Trashed duplicates don't come back with an undo, so
 * tests take them out of that snapshot first. The last tests look at the removal of empty folders
 * without an undo.
 */
#include "engine_fixture.h"
#include "organize_tree.h"
#include "organizer/organization_engine.h"
#include "organizer/rollback_service.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {
namespace {

// Each manifest gets an id of its own, because the store derives the file's path from it. The
// space in the destination puts a path that needs URL encoding through the JSON.
RollbackManifest manifestAt(const QDateTime& when)
{
    RollbackManifest m;
    m.id = QUuid::createUuid();
    m.timestamp = when;
    m.system = OrganizationSystem::eventBased;
    m.sourceFolder = QUrl::fromLocalFile("/src");
    m.destinationFolder = QUrl::fromLocalFile("/dest folder");
    return m;
}

// Replaces what the file held. A failed ASSERT leaves only this helper; the calling test goes on.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(RollbackManifestTest, FileFormat)
{
    RollbackManifest m = manifestAt(QDateTime::currentDateTimeUtc());
    m.moves = {{QUrl::fromLocalFile("/src/a b.jpg"), QUrl::fromLocalFile("/dest folder/a.jpg")}};
    // One duplicate without a known place in the Trash and one with it, to cover both forms of the
    // entry.
    m.deletedDuplicates = {{QUrl::fromLocalFile("/src/c.jpg"), std::nullopt},
                           {QUrl::fromLocalFile("/src/d.jpg"), QUrl::fromLocalFile("/t/d.jpg")}};
    const QJsonObject o = toJson(m);
    EXPECT_EQ(o.value("id").toString(), m.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_TRUE(o.value("timestamp").toString().endsWith("Z"));
    // Whole seconds in UTC, such as "2024-05-01T10:20:30Z": ten characters of date, "T", eight of
    // time and "Z" make 20.
    EXPECT_EQ(o.value("timestamp").toString().size(), 20);
    EXPECT_FALSE(o.value("deletedDuplicates").toArray()[0].toObject().contains("trashedPath"));

    auto back = fromJson<RollbackManifest>(o);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->moves, m.moves);
    EXPECT_EQ(back->deletedDuplicates, m.deletedDuplicates);
    // The fraction of a second is lost in writing, so the time read back is compared with the
    // original cut to seconds.
    EXPECT_EQ(back->timestamp,
              QDateTime::fromSecsSinceEpoch(m.timestamp.toSecsSinceEpoch(), Qt::UTC));

    // Timestamps with a fraction or an offset are refused, and so is a system name in other letter
    // case or a missing "moves". An odd operation mode or an unknown key still leaves the record
    // readable. Undefined marks a key to take out.
    const struct {
        const char* key;
        QJsonValue value;
        bool readable;
    } cases[] = {
        {"timestamp", "2024-05-01T10:20:30.500Z", false},
        {"timestamp", "2024-05-01T10:20:30+02:00", false},
        {"system", "Event-Based", false},
        {"moves", QJsonValue::Undefined, false},
        {"operationMode", "sideways", true}, // our own keys never cost the record
        {"extra", 1, true},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so the changes don't add up.
        QJsonObject changed = o;
        if (c.value.isUndefined())
            changed.remove(c.key);
        else
            changed.insert(c.key, c.value);
        EXPECT_EQ(fromJson<RollbackManifest>(changed).has_value(), c.readable) << c.key;
    }
    QJsonObject nullTrash = o;
    // Qt's JSON values are copies, so the changed entry has to be put back into the array and the
    // array into the object.
    QJsonArray duplicates = nullTrash.value("deletedDuplicates").toArray();
    QJsonObject first = duplicates[0].toObject();
    first.insert("trashedPath", QJsonValue::Null);
    duplicates[0] = first;
    nullTrash.insert("deletedDuplicates", duplicates);
    auto withNull = fromJson<RollbackManifest>(nullTrash);
    ASSERT_TRUE(withNull.has_value());
    // An explicit null reads the same as an absent key.
    EXPECT_FALSE(withNull->deletedDuplicates[0].trashedPath.has_value());
}

TEST(RollbackManifestTest, RemovedFoldersAreAnOptionalKeyReadEntryByEntry)
{
    RollbackManifest m = manifestAt(QDateTime::currentDateTimeUtc());
    // Without removed folders the key is not written, as older versions wrote it.
    EXPECT_FALSE(toJson(m).contains("removedFolders"));
    // The modes are octal. The second folder has mode 0 and no known owner, to show that a mode of
    // zero is still kept.
    m.removedFolders = {{QUrl::fromLocalFile("/src/private"), 0700, 1000, 100},
                        {QUrl::fromLocalFile("/src/closed"), 0, std::nullopt, std::nullopt}};
    QJsonObject o = toJson(m);
    const QJsonArray removed = o.value("removedFolders").toArray();
    ASSERT_EQ(removed.size(), 2);
    // The mode is written as octal text with its leading zero, the owner as a plain number. An
    // unknown owner leaves its key out.
    EXPECT_EQ(removed[0].toObject().value("mode").toString(), "0700");
    EXPECT_EQ(removed[0].toObject().value("owner").toInt(), 1000);
    EXPECT_FALSE(removed[1].toObject().contains("owner"));
    auto back = fromJson<RollbackManifest>(o);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->removedFolders, m.removedFolders);

    // An entry that cannot be read costs only itself, never the record.
    QJsonArray damaged = removed;
    // The first bad entry has a mode that isn't octal, the second has no path. Both are dropped,
    // and the two good ones keep their order.
    damaged.append(QJsonObject{{"path", "file:///src/x"}, {"mode", "rwx"}});
    damaged.append(QJsonObject{{"mode", "0755"}});
    o.insert("removedFolders", damaged);
    back = fromJson<RollbackManifest>(o);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->removedFolders, m.removedFolders);
    // A value of the wrong type counts as no removed folders, and the rest of the record is still
    // read.
    o.insert("removedFolders", "not a list");
    back = fromJson<RollbackManifest>(o);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->removedFolders.isEmpty());
}

TEST(RollbackStoreTest, PrunesByAgeAndNumberAndSkipsForeignFiles)
{
    // The counts below hold only if the rollback folder is empty when the test starts.
    RollbackService store;
    const QString folder = store.rollbackDirectory();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Older than everything saved below, so the saves must push it out.
    RollbackManifest old = manifestAt(now.addDays(-31));
    // Written directly: listed until the next save.
    writeRaw(store.manifestPath(old.id), QJsonDocument(toJson(old)).toJson());
    writeRaw(folder + "/UPPER.JSON", QJsonDocument(toJson(manifestAt(now))).toJson());
    writeRaw(folder + "/.hidden.json", QJsonDocument(toJson(manifestAt(now))).toJson());
    writeRaw(folder + "/broken.json", "{");
    // Only the old record counts: an upper-case extension, a hidden name and broken JSON are all
    // passed over.
    EXPECT_EQ(store.loadManifests().size(), 1);

    QList<RollbackManifest> saved;
    for (int i = 0; i < 11; ++i) {
        // Saved from oldest to newest: i = 0 is eleven minutes ago, i = 10 one minute ago.
        saved.append(manifestAt(now.addSecs(-60 * (11 - i))));
        ASSERT_TRUE(store.saveManifest(saved.last()).has_value());
    }
    const auto loaded = store.loadManifests();
    // Ten records are kept, newest first. Of the eleven saved, saved[0] is dropped, which makes
    // saved[1] the last.
    ASSERT_EQ(loaded.size(), 10);
    EXPECT_EQ(loaded.first().id, saved.last().id);
    EXPECT_EQ(loaded.last().id, saved[1].id);
    EXPECT_FALSE(QFile::exists(store.manifestPath(saved[0].id)));
    EXPECT_FALSE(QFile::exists(store.manifestPath(old.id)));
    // Pruning leaves alone the files that loading passes over.
    for (const char* name : {"/UPPER.JSON", "/.hidden.json", "/broken.json"})
        EXPECT_TRUE(QFile::exists(folder + name)) << name;

    store.deleteManifest(loaded.first());
    EXPECT_EQ(store.loadManifests().size(), 9);
}

class RollbackTest : public test::EngineFixture {
protected:
    // The snapshot has to be taken after the tree is written and before execute() moves it. If the
    // run fails, the test goes on with an empty manifest, since EXPECT doesn't stop it.
    RollbackManifest organise(OrganizationConfig config = test::organizeTreeConfig())
    {
        const OrganizationPlan plan = engine->createPlan(test::writeOrganizeTree(source), config);
        before = test::snapshotFiles(source);
        auto outcome =
            engine->execute(plan, QUrl::fromLocalFile(source), QUrl::fromLocalFile(destination));
        EXPECT_TRUE(outcome.has_value());
        return outcome ? outcome->manifest : RollbackManifest{};
    }

    // File states by path relative to the source. Empty until organise() is called, and replaced
    // by each call.
    QMap<QString, test::FileState> before;
};

TEST_F(RollbackTest, UndoesAMoveAndTidiesTheFoldersItMade)
{
    const RollbackManifest m = organise();
    // The emptied source folders are gone before the undo.
    EXPECT_GT(engine->deleteEmptyFolders(QUrl::fromLocalFile(source)), 0);
    EXPECT_FALSE(QDir(source + "/deep").exists());

    QList<std::pair<std::int64_t, std::int64_t>> progress;
    auto result =
        engine->rollbackService.performRollback(m, [&](std::int64_t done, std::int64_t total) {
            progress.append({done, total});
        });
    ASSERT_TRUE(result.has_value());
    // The result holds the moves undone, then the moves skipped.
    EXPECT_EQ(*result, (RollbackResult{m.moves.size(), 0}));
    ASSERT_EQ(progress.size(), m.moves.size());
    EXPECT_EQ(progress.last(),
              std::make_pair(std::int64_t(m.moves.size()), std::int64_t(m.moves.size())));

    auto after = test::snapshotFiles(source);
    // The third file of the set, "x/DUP.JPG", was kept and organised, so it does come back.
    for (const char* trashed : {"y/DUP.JPG", "DUP_copy.JPG"})
        before.remove(trashed);
    EXPECT_EQ(after, before);
    // Every folder it made is gone again, the year folders it made on the way too.
    EXPECT_TRUE(QDir(destination)
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty())
        << QDir(destination).entryList().join(' ').toStdString();

    // Again: everything is in place already.
    result = engine->rollbackService.performRollback(m);
    ASSERT_TRUE(result.has_value());
    // A file already back in its old place counts as a success, not as skipped, so repeating an
    // undo does no harm to the numbers.
    EXPECT_EQ(*result, (RollbackResult{m.moves.size(), 0}));
}

TEST_F(RollbackTest, CopiesStayAndOccupiedPlacesAreSkipped)
{
    OrganizationConfig config = test::organizeTreeConfig();
    config.operationMode = OrganizationConfig::OperationMode::copy;
    RollbackManifest m = organise(config);
    auto result = engine->rollbackService.performRollback(m);
    ASSERT_TRUE(result.has_value());
    // For a copy there is nothing to move back: each entry counts as a success and the copy stays.
    EXPECT_EQ(result->succeeded, m.moves.size());
    EXPECT_TRUE(QFile::exists(m.moves[0].newPath.toLocalFile()));

    // After a move: one file's old place is taken by another file, one file is gone.
    QDir(destination).removeRecursively();
    QDir().mkpath(destination);
    QDir(source).removeRecursively();
    m = organise();
    writeRaw(m.moves[0].originalPath.toLocalFile(), "a newcomer");
    QFile::remove(m.moves[1].newPath.toLocalFile());
    result = engine->rollbackService.performRollback(m);
    ASSERT_TRUE(result.has_value());
    // Both disturbed files are skipped and the rest still come back: with ten moves the result
    // would be eight and two.
    EXPECT_EQ(*result, (RollbackResult{m.moves.size() - 2, 2}));
    // The file whose old place is taken stays where the organisation put it.
    EXPECT_TRUE(QFile::exists(m.moves[0].newPath.toLocalFile()));
}

TEST_F(RollbackTest, ChainedInPlaceMovesComeBack)
{
    // Organising in place: "b.jpg" plans to where "a.jpg" lies, and "a.jpg" away from there.
    QDir().mkpath(source);
    writeRaw(source + "/a.jpg", "A");
    writeRaw(source + "/b.jpg", "B");
    // The size must be the one byte really written. The default of 1000 would make the file look
    // changed, and it would not be moved.
    const auto a = test::analysisOf(source + "/a.jpg", 1);
    const auto b = test::analysisOf(source + "/b.jpg", 1);
    OrganizationPlan plan;
    plan.config.operationMode = OrganizationConfig::OperationMode::move;
    plan.config.removeDuplicatesDuringOrganize = false;
    // The order matters: "b.jpg" goes first, while "a.jpg" is still in the way, and so becomes
    // "a-2.jpg". Only then does "a.jpg" leave for "x/a.jpg".
    plan.moves = {{QUuid::createUuid(), b.sourceURL, "", "a.jpg", b, true},
                  {QUuid::createUuid(), a.sourceURL, "x", "a.jpg", a, true}};
    for (auto& move : plan.moves)
        move.analysis.fileSystemModificationDate =
            QFileInfo(move.sourceURL.toLocalFile()).lastModified().toUTC();
    // The empty entry stands for the destination folder itself.
    plan.foldersToCreate = {"", "x"};
    const auto snapshot = test::snapshotFiles(source);
    auto outcome = engine->execute(plan, QUrl::fromLocalFile(source), QUrl::fromLocalFile(source));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->manifest.moves[0].newPath.toLocalFile(), source + "/a-2.jpg");
    auto result = engine->rollbackService.performRollback(outcome->manifest);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->succeeded, 2);
    // Each file is back under its own name with its own content: "a-2.jpg" as "b.jpg" and
    // "x/a.jpg" as "a.jpg".
    EXPECT_EQ(test::snapshotFiles(source), snapshot);
}

TEST_F(RollbackTest, NeverMakesFoldersOnAnotherVolume)
{
    const RollbackManifest m = organise();
    QDir(source).removeRecursively();
    // The source's drive is gone: its mount point is there, on another device.
    QDir().mkpath(source);
    // Set after organise(), so the organisation runs as usual and only the undo meets the other
    // volume.
    ops->volume = "/media/elsewhere";
    auto result = engine->rollbackService.performRollback(m);
    // The undo fails as a whole here instead of counting each file as skipped. Nothing is made
    // under the mount point, and the files stay in the destination.
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFile::exists(m.moves.last().newPath.toLocalFile()));
}

// Every folder below `root` (hidden ones too) with its permissions and owner.
QMap<QString, std::tuple<unsigned, unsigned, unsigned>> folderModes(const QString& root)
{
    QMap<QString, std::tuple<unsigned, unsigned, unsigned>> folders;
    QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // lstat describes a link itself, not the folder it points to.
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        // The key is the path without the root and its slash: "/r/deep/er" under "/r" becomes
        // "deep/er". The mask keeps the permission bits with setuid, setgid and sticky, and drops
        // the file type.
        folders.insert(path.mid(root.size() + 1),
                       {unsigned(st.st_mode & 07777), unsigned(st.st_uid), unsigned(st.st_gid)});
    }
    return folders;
}

// The source's folders keep their permissions: private, closed, shared with a group, and one
// that was empty before the organisation. The removal of emptied folders records them in the
// manifest, and the undo makes them again as they were.
TEST_F(RollbackTest, RemovedSourceFoldersComeBackAsTheyWere)
{
    // Changing owners and emptying a folder of mode 0 need root, so those parts run only then.
    const bool root = ::geteuid() == 0;
    const RollbackManifest m = organise();
    QDir().mkpath(source + "/was-empty");
    struct Folder {
        const char* path;
        unsigned mode;
    };
    // Four different modes, so a folder remade with default permissions, or with those of another
    // folder, would show.
    QList<Folder> folders{{"deep", 0750}, {"deep/er", 0700}, {"x", 0711}, {"was-empty", 0705}};
    if (root)
        folders.append({"deep/er/still", 0}); // only root can move files out of it
    for (const Folder& f : folders)
        ASSERT_EQ(::chmod(QFile::encodeName(source + '/' + f.path).constData(), f.mode), 0);
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(source + "/deep/er").constData(), 4321, 4322), 0);
    }
    // Taken after the modes are set and before the removal, as the state the undo must reach.
    const auto modesBefore = folderModes(source);

    // Returns a record of each removed folder, where deleteEmptyFolders() gives only their number.
    const QList<RemovedFolder> removed = engine->removeEmptyFolders(QUrl::fromLocalFile(source));
    EXPECT_FALSE(QDir(source + "/deep").exists());
    EXPECT_FALSE(QDir(source + "/was-empty").exists());
    // This changes the stored manifest, not m. The undo below therefore uses the one read back,
    // since m knows nothing of the removed folders.
    ASSERT_TRUE(engine->rollbackService.recordRemovedFolders(m, removed).has_value());
    const std::optional<RollbackManifest> stored = engine->rollbackService.readManifest(m.id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->removedFolders, removed);
    EXPECT_EQ(stored->moves, m.moves);

    auto result = engine->rollbackService.performRollback(*stored);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->skipped, 0);
    for (const char* trashed : {"y/DUP.JPG", "DUP_copy.JPG"})
        before.remove(trashed);
    EXPECT_EQ(test::snapshotFiles(source), before);
    // Covers "was-empty" too, which no move would bring back: it returns only because its removal
    // was recorded.
    EXPECT_EQ(folderModes(source), modesBefore);
    EXPECT_TRUE(QDir(destination).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // A second undo finds every folder there and changes none of them.
    ASSERT_EQ(::chmod(QFile::encodeName(source + "/x").constData(), 0755), 0);
    ASSERT_TRUE(engine->rollbackService.performRollback(*stored).has_value());
    EXPECT_EQ(std::get<0>(folderModes(source).value("x")), 0755u);
}

TEST(EmptyFolderRemovalTest, RemovesEmptiedBranchesOnly)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    auto make = [&](const QString& relative) { QDir().mkpath(root + '/' + relative); };
    make("A/B/C");
    make("store/only");
    // A folder holding nothing but a .DS_Store file counts as empty and is removed together with
    // that file.
    writeRaw(root + "/store/only/.DS_Store", "x");
    make("kept");
    writeRaw(root + "/kept/.DS_Store", "x");
    writeRaw(root + "/kept/photo.jpg", "x");
    make("hidden/.sub");
    make("link-holder");
    // The link keeps its holder even after "A" itself is removed, when it points to nothing.
    QFile::link(root + "/A", root + "/link-holder/to-A");
    make("fake/.DS_Store"); // a folder of that name keeps its parent
    // The empty folder inside the photo library stays: the removal doesn't reach into it.
    make("Photos.photoslibrary/empty");

    const OrganizationEngine engine;
    // The five are "A", "A/B", "A/B/C", "store" and "store/only". Parents go in the same pass as
    // their children, so the second call further down finds nothing.
    EXPECT_EQ(engine.deleteEmptyFolders(QUrl::fromLocalFile(root)), 5);
    QStringList left;
    // QDir::System is needed for the listing to include the link whose target is gone.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        left << it.next().mid(root.size() + 1);
    // The iterator gives no fixed order. Sorting goes by character code, which puts "Photos"
    // before the lower-case names.
    left.sort();
    EXPECT_EQ(left,
              (QStringList{"Photos.photoslibrary", "Photos.photoslibrary/empty", "fake",
                           "fake/.DS_Store", "hidden", "hidden/.sub", "kept", "kept/.DS_Store",
                           "kept/photo.jpg", "link-holder", "link-holder/to-A"}));
    EXPECT_EQ(engine.deleteEmptyFolders(QUrl::fromLocalFile(root)), 0);
}

TEST(EmptyFolderRemovalTest, AFileThatAppearsKeepsItsFolder)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/a/b");
    // The file arrives between the listing and the removal.
    auto ops = std::make_shared<test::FaultyFileOps>();
    // The hook writes the file and returns nothing, so the real rmdir follows and is refused
    // because the folder is no longer empty.
    ops->failWith = [&](const QString& op, const QString& path) -> std::optional<int> {
        if (op == "rmdir" && path.endsWith("/a/b"))
            writeRaw(path + "/new.jpg", "x");
        return std::nullopt;
    };
    OrganizationEngine::Environment environment;
    environment.fileOps = ops;
    const OrganizationEngine engine(environment);
    // Neither folder is counted: "a/b" holds the new file, and "a" still holds "b".
    EXPECT_EQ(engine.deleteEmptyFolders(QUrl::fromLocalFile(dir.path())), 0);
    EXPECT_TRUE(QFile::exists(dir.path() + "/a/b/new.jpg"));
}

} // namespace
} // namespace orvanta
