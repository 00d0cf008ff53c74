/*
 * Builds seven fuzz targets for formats the app saves, each a FuzzTarget with a name, seeds, a
 * dictionary and a check function. A check takes one byte string and returns an empty QString when
 * its rules hold, or a sentence telling which one broke; refusing to decode is no failure. The
 * session, history, settings, manifest and analysis cache checks demand a stable round trip, while
 * the journal and catalogue checks inspect what loading leaves behind. Organiser and catalogue
 * seeds come from real runs, built once in function-local statics under the home folder, which
 * must be writable. The organiser checks themselves run on InMemoryOps, away from the disk.
 */
#include "support/app_fuzz_targets.h"

#include "comparison/auto_mark_engine.h"
#include "comparison/comparison_analysis_cache.h"
#include "organizer/manifest_summary_index.h"
#include "organizer/operation_journal.h"
#include "organizer/organization_engine.h"
#include "organizer/rollback_service.h"
#include "platform/bookmarks.h"
#include "platform/photos/photo_catalogue.h"
#include "state/cleanup_history_store.h"
#include "state/session_data.h"
#include "state/session_file.h"
#include "support/file_tree.h"
#include "support/fixtures.h"
#include "support/photo_builder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace orvanta::test {

namespace {

// ---- shared pieces ----

const QList<QByteArray>& jsonGrammar()
{
    // The pieces are chosen to break a parser as well as to build valid JSON: unfinished escapes,
    // a lone surrogate, cut-off UTF-8 and file URL openings. The numbers sit on limits:
    // 9223372036854775807 is the largest signed 64-bit value, the next piece is one past it,
    // 18446744073709551616 is one past the unsigned range, and 1e999 overflows a double.
    static const QList<QByteArray> pieces{"{",
                                          "}",
                                          "[",
                                          "]",
                                          ",",
                                          ":",
                                          "\"",
                                          "\\",
                                          "\\u",
                                          "\\ud800",
                                          "\\u0000",
                                          "null",
                                          "true",
                                          "false",
                                          "-",
                                          "0",
                                          "-0",
                                          "1.5",
                                          "1e999",
                                          "-1e999",
                                          "1e-400",
                                          "9223372036854775807",
                                          "9223372036854775808",
                                          "-9223372036854775809",
                                          "18446744073709551616",
                                          " ",
                                          "\n",
                                          "\"\"",
                                          "[]",
                                          "{}",
                                          "\xc3",
                                          "\xe2\x80",
                                          "\xff",
                                          QByteArray(1, '\0'),
                                          "\xef\xbb\xbf",
                                          "\"file:///",
                                          "\"file://host/",
                                          "%2F",
                                          "%00",
                                          "/../",
                                          "/./"};
    return pieces;
}

// The grammar is taken by value, so appending changes a copy and the shared list behind
// jsonGrammar() stays as it is for the other targets.
QList<QByteArray> withKeys(QList<QByteArray> grammar, const QStringList& keys)
{
    // The quotes and the colon are part of the piece, so the key id becomes "id": and one
    // insertion gives a whole member name.
    for (const QString& key : keys)
        grammar.append('"' + key.toUtf8() + "\":");
    return grammar;
}

// Times are fixed in UTC, so the seeds do not depend on the time zone of the machine. Without an
// hour the result is noon.
QDateTime at(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
}

QString decodeFailure(const QString& what, const DecodeError& error)
{
    return what + QStringLiteral(": ") + error.userMessage();
}

// ---- the saved session ----

SessionSnapshot sessionSnapshot(int variant)
{
    // Variant 0 fills the single photo list, its groups and most settings; any other value fills
    // the left and right lists instead. Between them the two seeds reach both shapes of a session,
    // so a new session field needs a value in at least one of them to be present in the seeds.
    SessionSnapshot snapshot;
    // The variant is added as seconds: 0 gives 09:00:00 and 1 gives 09:00:01.
    snapshot.savedAt = at(2025, 3, 14, 9).addSecs(variant);
    const QString pictures = QDir::homePath() + QStringLiteral("/Pictures");
    // The folder has to exist before a bookmark of it is asked for below.
    QDir().mkpath(pictures);
    if (variant == 0) {
        // The file paths hold a space, accents, a percent sign, a hash and a question mark, all of
        // which need escaping once a path is written as a URL. The library photos carry an
        // identifier and no path, so both ways of naming a photo are in the seed.
        snapshot.photos = {
            photo({.id = "a", .marked = true, .path = pictures + "/IMG_0001.JPG"}),
            photo({.id = "b", .locked = true, .path = pictures + "/Été 2024/IMG 0002.heic"}),
            photo({.id = "c", .path = pictures + "/100%/a#b?.png"}),
            photo({.id = "UUID-1/L0/001", .marked = true, .library = true}),
            photo({.id = "UUID-2/L0/001", .locked = true, .library = true}),
        };
        // The groups reuse the photos listed above, so their members can be found by id in the
        // same session. Photo c is left out on purpose of both groups, as a photo need not belong
        // to one.
        snapshot.groups = {PhotoGroup({snapshot.photos[0], snapshot.photos[1]}, 0.93,
                                      ComparisonMode::similarPhotos),
                           PhotoGroup({snapshot.photos[3], snapshot.photos[4]}, 1.0,
                                      ComparisonMode::duplicateFiles)};
        snapshot.comparisonSettings.method = ComparisonMethod::histograms;
        snapshot.comparisonSettings.bitmapSize = BitmapSize::size64;
        snapshot.comparisonSettings.blurRadius = 2.5;
        snapshot.comparisonSettings.matchingLevel = 72.25;
        snapshot.filterSettings.skippedFormats = {"gif", "bmp"};
        snapshot.filterSettings.minWidth = 0;
        snapshot.currentScreen = Screen::browser;
        snapshot.resultViewMode = ResultViewMode::faceToFace;
        snapshot.autoMarkRules = AutoMarkRule::defaultRules();
        // This and the next line index the default rules directly, so defaultRules() must return
        // at least six rules. Changing one flag in each makes the saved list differ from the
        // defaults.
        snapshot.autoMarkRules[2].isEnabled = false;
        snapshot.autoMarkRules[5].preferHigher = false;
        // A bookmark that cannot be made is left out, and the seed is still valid without it.
        if (auto bookmark = Bookmarks().bookmarkData(pictures))
            snapshot.fileSourceBookmarks.append(*bookmark);
    } else {
        // The photos and groups lists keep their initial state here; only the two sides receive
        // photos, the right one mixing a file with a library item.
        snapshot.operatingMode = OperatingMode::sideToSide;
        snapshot.leftPhotos = {photo({.id = "l", .path = pictures + "/left/x.jpg"})};
        snapshot.rightPhotos = {photo({.id = "r", .path = pictures + "/right/x.jpg"}),
                                photo({.id = "UUID-3/L0/001", .library = true})};
        snapshot.comparisonSettings.mode = ComparisonMode::seriesOfShots;
        snapshot.comparisonSettings.timeGap = 0.5;
        snapshot.autoMarkRules = AutoMarkRule::defaultRules();
    }
    return snapshot;
}

// The input is never compared with what is written, since spacing and key order may differ in a
// valid session. Instead the first encoding is the reference: decoding it and encoding again must
// give the same bytes.
QString checkSession(const QByteArray& input)
{
    const Decoded<SessionData> read = decodeSession(input);
    if (!read)
        return {};
    // Whatever decodeSession accepts must also be something encodeSession can write. An accepted
    // value that cannot be encoded would leave the user with a session that opens but cannot be
    // saved.
    const auto bytes = encodeSession(*read);
    if (!bytes)
        return QStringLiteral("a session that reads cannot be saved again: ") + bytes.error();
    const Decoded<SessionData> again = decodeSession(*bytes);
    if (!again)
        return decodeFailure(QStringLiteral("a session saved again does not read back"),
                             again.error());
    const auto twice = encodeSession(*again);
    // A failed second encoding and differing bytes are reported alike. The test on twice comes
    // first because the result may only be dereferenced when it holds a value.
    if (!twice || *twice != *bytes)
        return QStringLiteral("a session saved again reads back otherwise");
    return {};
}

// ---- the cleanup history ----

QList<CleanupResult> historyEntries(int count)
{
    QList<CleanupResult> entries;
    // Each entry is worked out from its index alone. For i = 3 the id ends in 03, the date is
    // 15:00 on 1 January 2025, 21 items are removed and 370370367 bytes freed. Ids are distinct up
    // to 100 entries; a larger count would repeat them, as only i % 100 goes into the id.
    for (int i = 0; i < count; ++i)
        entries.append(
            {QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90A%1").arg(i % 100, 2, 10, QChar('0')),
             at(2025, 1, 1).addSecs(3600LL * i),
             kCleanupCategoryTexts[std::size_t(i) % std::size(kCleanupCategoryTexts)].value, i * 7,
             std::int64_t(i) * 123'456'789, QStringLiteral("Trashed %1 photos").arg(i * 7)});
    return entries;
}

// Works like checkSession, with the first encoding as the reference for the second. Encoding here
// has no failure to test for, so only the two decodings are checked.
QString checkHistory(const QByteArray& input)
{
    const auto read = CleanupHistoryStore::decode(input);
    if (!read)
        return {};
    const QByteArray bytes = CleanupHistoryStore::encode(*read);
    const auto again = CleanupHistoryStore::decode(bytes);
    if (!again)
        return QStringLiteral("a history saved again does not read back: ") + again.error();
    if (CleanupHistoryStore::encode(*again) != bytes)
        return QStringLiteral("a history saved again reads back otherwise");
    return {};
}

// ---- settings records ----

QString checkSettings(const QByteArray& input)
{
    // Input that is not JSON at all ends here as a pass; the checks below are about records, not
    // about Qt's parser.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(input, &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    // Works for each settings type through its toJson and fromJson overloads. The written objects
    // are compared rather than the values, so the types need no equality operator, and a field
    // that fromJson drops or alters shows up as a difference.
    const auto roundTrip = [](const auto& value, const QString& what) -> QString {
        using T = std::decay_t<decltype(value)>;
        const QJsonObject written = toJson(value);
        const auto again = fromJson<T>(written);
        if (!again)
            return decodeFailure(what + QStringLiteral(" written again does not read back"),
                                 again.error());
        if (toJson(*again) != written)
            return what + QStringLiteral(" written again reads back otherwise");
        return {};
    };
    if (document.isObject()) {
        // Nothing in the input says which record it is, so the same object is offered to all three
        // readers. One object may be accepted by more than one of them, and each acceptance must
        // then survive its own round trip.
        const QJsonObject object = document.object();
        if (const auto settings = fromJson<ComparisonSettings>(object))
            if (QString broke = roundTrip(*settings, QStringLiteral("comparison settings"));
                !broke.isEmpty())
                return broke;
        if (const auto filter = fromJson<FilterSettings>(object))
            if (QString broke = roundTrip(*filter, QStringLiteral("import settings"));
                !broke.isEmpty())
                return broke;
        if (const auto rule = fromJson<AutoMarkRule>(object))
            return roundTrip(*rule, QStringLiteral("an auto-mark rule"));
        return {};
    }
    // An input that is not an object is read as a list of rules, the second shape in which
    // settings are stored in the seeds.
    const auto rules = json::listOf(json::readRecord<AutoMarkRule>)(
        QJsonValue(document.array()), QStringLiteral("autoMarkRules"));
    if (!rules)
        return {};
    for (const AutoMarkRule& rule : *rules)
        if (QString broke = roundTrip(rule, QStringLiteral("an auto-mark rule")); !broke.isEmpty())
            return broke;
    // Whatever rules read, Auto Mark applies them to a group and keeps one photo; without an
    // enabled rule it leaves the group as it was, every photo kept.
    const bool anyEnabled = std::ranges::any_of(*rules, &AutoMarkRule::isEnabled);
    // The three photos differ in size, dimensions, date, favourite flag and in being a library
    // item, which gives rules something to decide on. They all start unmarked, so the count below
    // reflects only what applyRules marked.
    QList<PhotoGroup> groups{PhotoGroup(
        {photo({.id = "a", .size = 10, .width = 4000, .height = 3000, .created = at(2024, 1, 1)}),
         photo({.id = "b", .size = 20, .width = 100, .height = 100, .favorite = true}),
         photo({.id = "c", .library = true, .size = 5})},
        0.9, ComparisonMode::similarPhotos)};
    AutoMarkEngine::applyRules(groups, *rules);
    qsizetype kept = 0;
    for (const PhotoItem& item : groups[0].photos)
        kept += item.isMarked ? 0 : 1;
    // A photo is kept when it is not marked. With one or more enabled rules exactly 1 of the 3
    // must remain, so 0 is a failure as well as 2; with none enabled, or an empty list, all 3 must
    // remain.
    if (kept != (anyEnabled ? 1 : groups[0].photos.size()))
        return QStringLiteral("Auto Mark kept %1 photos of a group with %2 enabled rules")
            .arg(kept)
            .arg(std::ranges::count_if(*rules, &AutoMarkRule::isEnabled));
    return {};
}

QList<QByteArray> settingsSeeds()
{
    // QJsonDocument is constructed from an array or from an object but not from a QJsonValue,
    // hence the choice. A value that is neither would come out as an empty object.
    const auto bytes = [](const QJsonValue& value) {
        return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented)
                               : QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
    };
    ComparisonSettings comparison;
    comparison.method = ComparisonMethod::subjects;
    comparison.blurRadius = 1.25;
    comparison.grayscale = true;
    FilterSettings filter;
    filter.skipVideos = true;
    filter.skippedFormats = {"dng", "cr2"};
    QList<AutoMarkRule> rules = AutoMarkRule::defaultRules();
    // The swap makes list order differ from the default order, and the next line adds a disabled
    // rule. The single rule among the seeds is rules[0] after the swap, so it is the default rule
    // that stood at index 3. At least four default rules are needed.
    std::swap(rules[0], rules[3]);
    rules[1].isEnabled = false;
    return {
        bytes(toJson(ComparisonSettings{})),
        bytes(toJson(comparison)),
        bytes(toJson(FilterSettings{})),
        bytes(toJson(filter)),
        bytes(toJson(rules[0])),
        bytes(json::arrayOf(AutoMarkRule::defaultRules(),
                            [](const AutoMarkRule& r) { return QJsonValue(toJson(r)); })),
        bytes(json::arrayOf(rules, [](const AutoMarkRule& r) { return QJsonValue(toJson(r)); }))};
}

// ---- the organiser's records, in memory ----

// File operations over a few files held in memory. Every operation of FileOps is answered here,
// so that nothing a mutated record names is touched on disk: files that are not held get a
// made-up status from their path's hash, and changes to them succeed or fail the same way.
class InMemoryOps final : public FileOps {
public:
    // Paths in this map behave like real files for status, removal, renaming, listing and reading.
    // Within the class only renameNoReplace and writeFileAtomically add entries; the checks insert
    // their input directly before they call the service.
    QHash<QString, QByteArray> files;   // held files: path → bytes
    // There is one entry for each path, so a second write to the same path replaces the first.
    // Unlike files, it is not changed by a later rename or removal.
    QHash<QString, QByteArray> written; // what writeFileAtomically was given, last first

    FileResult<ItemStatus> status(const QString& path) override
    {
        // A path that is not absolute names nothing, as in a working folder that is empty.
        if (!path.startsWith(u'/'))
            return std::unexpected(FileError::fromErrno(ENOENT));
        // Held files are looked up before the hash is used, so an input placed by a check is
        // always a regular file with its true size. The fixed device and time and the inode taken
        // from the path keep its identity the same from call to call.
        if (const auto it = files.constFind(path); it != files.cend()) {
            ItemStatus held;
            held.kind = ItemStatus::Kind::regular;
            held.size = it->size();
            held.device = 1;
            held.inode = qHash(path, 1);
            held.modified = {1'700'000'000, 0};
            return held;
        }
        // The answer depends on the path alone, so repeated questions within a run agree. A
        // remainder of 0 or 3 means missing, 1 a regular file and 2 a folder. For example h = 10
        // gives 10 % 4 = 2, a folder with size 10, device 1, inode 3 and time 10.
        const std::size_t h = qHash(path, 7);
        if (h % 4 == 0 || h % 4 == 3)
            return std::unexpected(FileError::fromErrno(ENOENT));
        ItemStatus made;
        made.kind = h % 4 == 1 ? ItemStatus::Kind::regular : ItemStatus::Kind::folder;
        made.size = std::int64_t(h % 100'000);
        made.device = h % 3;
        made.inode = h / 3;
        made.modified = {std::int64_t(h % 2'000'000'000), 0};
        return made;
    }
    // No links exist in memory, so following one gives the same answer as not following it.
    FileResult<ItemStatus> followedStatus(const QString& path) override { return status(path); }
    FileResult<> makeFolder(const QString& path) override { return outcome(path); }
    FileResult<> removeFolder(const QString& path) override { return outcome(path); }
    FileResult<> removeFile(const QString& path) override
    {
        // Removing a held file takes effect. For any other path the result is made up and nothing
        // changes, so status() gives the same answer after a successful removal as before it.
        if (files.remove(path) > 0)
            return {};
        return outcome(path);
    }
    FileResult<> renameNoReplace(const QString& from, const QString& to) override
    {
        // The target is tested first because inserting into a QHash replaces an existing value,
        // which would break the promise not to replace. A held file renamed to its own path
        // therefore fails with EEXIST too.
        if (files.contains(to))
            return std::unexpected(FileError::fromErrno(EEXIST));
        if (files.contains(from)) {
            files.insert(to, files.take(from));
            return {};
        }
        // Source and target together form the key, so the same source may be movable to one place
        // and not to another, yet repeating one rename gives the same result.
        return outcome(from + to);
    }
    FileResult<> hardLink(const QString& existing, const QString& to) override
    {
        // A successful link is an answer only: no entry is added for the new path, even when the
        // existing one is held.
        return outcome(existing + to);
    }
    FileResult<QStringList> listFolder(const QString& path) override
    {
        // Only direct children are listed. For /a/b.json the part before the last slash is /a and
        // the name b.json, while /a/c/d.json has the parent /a/c and is left out of /a. A folder
        // without held files gives an empty list, not an error.
        QStringList names;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            if (it.key().section(u'/', 0, -2) == path)
                names.append(it.key().section(u'/', -1));
        // QHash has no fixed order, so sorting makes the listing independent of it.
        names.sort();
        return names;
    }
    // Operations that need file contents through a handle, as well as hashing and the Trash, are
    // refused with EACCES. The code under test must cope with that, and contents can be read
    // through readRegularFile alone.
    FileResult<FileHandle> openForReading(const QString&) override { return refused(); }
    FileResult<FileHandle> createNew(const QString&) override { return refused(); }
    FileResult<std::optional<Sha256::Digest>> copyData(FileHandle&, FileHandle&, bool) override
    {
        return refused();
    }
    FileResult<> copyAttributes(const ItemStatus&, FileHandle&) override { return refused(); }
    FileResult<> syncFile(FileHandle&) override { return {}; }
    FileResult<> syncFolder(const QString&) override { return {}; }
    FileResult<Sha256::Digest> hashFile(const QString&) override { return refused(); }
    FileResult<std::optional<QString>> moveToTrash(const QString&) override { return refused(); }
    FileResult<> writeFileAtomically(const QString& path, const QByteArray& data) override
    {
        // The data goes into both maps: files lets later reads find it, and written lets
        // checkJournal tell what the service wrote from what the check put there.
        files.insert(path, data);
        written.insert(path, data);
        return {};
    }
    FileResult<QByteArray> readRegularFile(const QString& path, std::int64_t maxBytes) override
    {
        const auto it = files.constFind(path);
        if (it == files.cend())
            return std::unexpected(FileError::fromErrno(ENOENT));
        // A file of exactly maxBytes is still read; one byte more gives EFBIG, so limits set by
        // the caller can be reached by an oversized input.
        if (it->size() > maxBytes)
            return std::unexpected(FileError::fromErrno(EFBIG));
        return *it;
    }
    FileResult<> appendToFile(const QString&, const QByteArray&) override { return {}; }
    // Opening succeeds with a default handle, no journal is reported as held, and appended lines
    // are dropped. A journal placed by a check therefore keeps its bytes unless it is removed,
    // renamed or rewritten whole.
    FileResult<FileHandle> openJournal(const QString&) override { return FileHandle(); }
    bool journalHeld(const QString&) override { return false; }
    FileResult<> append(FileHandle&, const QByteArray&) override { return {}; }
    // The first component of the path stands for the volume: /p/a.jpg gives /p. Two paths are on
    // one volume when they begin with the same component.
    QString volumeOf(const QString& path) override { return path.section(u'/', 0, 1); }

private:
    static std::unexpected<FileError> refused()
    {
        return std::unexpected(FileError::fromErrno(EACCES));
    }
    // About one key in three fails, as does a key that is not absolute. The seed 3 differs from
    // the 7 used in status(), so success of a change does not follow from the path being reported
    // as present.
    static FileResult<> outcome(const QString& key)
    {
        if (!key.startsWith(u'/') || qHash(key, 3) % 3 == 0)
            return std::unexpected(FileError::fromErrno(ENOENT));
        return {};
    }
};

// Passes every operation on to the real file system and keeps what the organiser wrote for
// itself: its manifests and index, and each journal's lines.
class RecordingOps final : public FileOps {
public:
    QHash<QString, QByteArray> records; // manifest and index files, last write
    QHash<QString, QByteArray> journals;

    FileResult<> writeFileAtomically(const QString& path, const QByteArray& data) override
    {
        // The data is kept before the real write, so the record is there whatever the write
        // returns. A later write to the same path replaces it.
        records.insert(path, data);
        return FileOps::writeFileAtomically(path, data);
    }
    FileResult<FileHandle> openJournal(const QString& path) override
    {
        auto handle = FileOps::openJournal(path);
        // append() receives a handle and no path, so the descriptor is remembered here. When the
        // system hands out a closed descriptor's number again, insert() replaces the old path with
        // the new one. A failed opening has no descriptor to remember.
        if (handle)
            m_journalOf.insert(handle->fd(), path);
        return handle;
    }
    FileResult<> append(FileHandle& file, const QByteArray& data) override
    {
        // Lines are joined in the order in which they are appended, also across several openings
        // of the same path, so the value is the whole journal even if the file is deleted
        // afterwards.
        journals[m_journalOf.value(file.fd())] += data;
        return FileOps::append(file, data);
    }

private:
    QHash<int, QString> m_journalOf;
};

// What one small organisation writes: its manifest, the history's index, and the journals of
// the execution and of the undo.
struct OrganiserRecords {
    // Stays null if no organisation left a manifest. The checks name their in-memory files after
    // it.
    QUuid id; // of the first organisation
    QList<QByteArray> manifests;
    QList<QByteArray> indexes;
    QList<QByteArray> executionJournals;
    QList<QByteArray> undoJournals;
};

// Adds the results of one run to records, so it can be called once for each mode. The mode number
// is part of the root folder, which keeps the files of the two runs apart.
void organise(OrganiserRecords& records, OrganizationConfig::OperationMode mode)
{
    const QString root = QDir::homePath() + QStringLiteral("/organise-%1").arg(int(mode));
    const QString source = root + QStringLiteral("/source");
    const QString destination = root + QStringLiteral("/destination");
    QDir().mkpath(destination);
    // Gives four photos in two folders: i = 1 becomes 2021/IMG_1.JPG with the date 2 June 2023.
    // Folder year and photo year differ, so sorting by {year}/{month} has to move each of them.
    for (int i = 0; i < 4; ++i) {
        const QString name = source + QStringLiteral("/%1/IMG_%2.JPG").arg(2020 + i % 2).arg(i);
        QDir().mkpath(QFileInfo(name).path());
        (void)writeBytes(name, cameraJpegBytes(at(2023, 5 + i, 1 + i), i));
    }
    (void)writeBytes(source + QStringLiteral("/2020/IMG_0.xmp"), "<x:xmpmeta/>");
    (void)writeBytes(source + QStringLiteral("/copy of IMG_1.JPG"),
                     cameraJpegBytes(at(2023, 6, 2), 1));

    // The engine receives the same object that is read at the end of the function, which is how
    // its writes come to be collected.
    auto ops = std::make_shared<RecordingOps>();
    OrganizationEngine::Environment environment;
    environment.fileOps = ops;
    const OrganizationEngine engine(environment);
    OrganizationConfig config;
    config.operationMode = mode;
    config.folderTemplate.pattern = QStringLiteral("{year}/{month}");
    // A failed scan adds nothing. Users of the lists must therefore allow for empty ones, as
    // checkManifest does with value(0).
    const auto scan = engine.scan(QUrl::fromLocalFile(source), config);
    if (!scan)
        return;
    // The steps depend on each other: the execution leaves the manifest, the index is built from
    // the manifests, and the undo needs a manifest to work from.
    const OrganizationPlan plan = engine.createPlan(*scan, config);
    (void)engine.execute(plan, QUrl::fromLocalFile(source), QUrl::fromLocalFile(destination));
    (void)ManifestSummaryIndex(engine.rollbackService).load(); // writes the index
    const auto manifests = engine.rollbackService.loadManifests();
    if (!manifests.isEmpty())
        (void)engine.rollbackService.performRollback(manifests.first());

    // Only the first run that has a manifest sets the id; later runs leave it alone.
    if (!manifests.isEmpty() && records.id.isNull())
        records.id = manifests.first().id;
    // Files are told apart by name: those ending in the index's file name are indexes and the rest
    // are manifests. As RecordingOps keeps one value for each path, each list receives the final
    // state of a file.
    for (auto it = ops->records.cbegin(); it != ops->records.cend(); ++it)
        (it.key().endsWith(QLatin1String(ManifestSummaryIndex::kFileName)) ? records.indexes
                                                                           : records.manifests)
            .append(it.value());
    // The longer suffix has to be the one tested, because .undo.journal also ends in .journal and
    // a test for the short form would match both kinds.
    for (auto it = ops->journals.cbegin(); it != ops->journals.cend(); ++it)
        (it.key().endsWith(QLatin1String(".undo.journal")) ? records.undoJournals
                                                           : records.executionJournals)
            .append(it.value());
}

const OrganiserRecords& organiserRecords()
{
    // The runs create and move real files under the home folder, so they happen once, on first
    // use, and the manifest and journal targets share the result. Move comes before copy, so the
    // id is that of the move whenever it left a manifest.
    static const OrganiserRecords records = [] {
        OrganiserRecords made;
        organise(made, OrganizationConfig::OperationMode::move);
        organise(made, OrganizationConfig::OperationMode::copy);
        return made;
    }();
    return records;
}

QString manifestName(const QUuid& id)
{
    // QUuid writes lower-case digits, so the upper-casing is needed to get the file name form used
    // here and in checkJournal.
    return id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
}

// The history listed twice over the same files: the index the first listing writes must serve
// the second without decoding any manifest again, with the same summaries.
QString checkIndexServes(const RollbackService& store)
{
    const ManifestSummaryIndex index(store);
    const auto first = index.summaries();
    const auto second = index.summaries();
    // The counter describes the most recent load, so it must be read after the second listing and
    // before another one.
    if (index.decodedByLastLoad() != 0)
        return QStringLiteral("the index written does not serve the next listing");
    // Equal sizes are established first, since the loop below uses the index of the first list for
    // the second as well.
    if (first.size() != second.size())
        return QStringLiteral("the index written lists otherwise");
    for (qsizetype i = 0; i < first.size(); ++i)
        if (first[i].fileName != second[i].fileName || !(first[i].summary == second[i].summary))
            return QStringLiteral("the index written summarises otherwise");
    return {};
}

QString checkManifestFiles(const QByteArray& manifest, const QByteArray& index)
{
    const OrganiserRecords& records = organiserRecords();
    // Every call starts with fresh operations, so files written for one input cannot influence the
    // next.
    auto ops = std::make_shared<InMemoryOps>();
    const RollbackService store(ops);
    const QString folder = store.rollbackDirectory();
    const QString path = folder + u'/' + manifestName(records.id);
    ops->files.insert(path, manifest);
    ops->files.insert(folder + u'/' + QLatin1String(ManifestSummaryIndex::kFileName), index);

    // A manifest that does not read skips the round trip but not the listing below, because the
    // history must also cope with a damaged file. One that reads leaves again.json behind, so the
    // listing then covers two manifest files beside the index.
    if (const auto read = store.readManifestFile(path)) {
        const QByteArray again = QJsonDocument(toJson(*read)).toJson(QJsonDocument::Indented);
        ops->files.insert(folder + QStringLiteral("/again.json"), again);
        const auto reread = store.readManifestFile(folder + QStringLiteral("/again.json"));
        if (!reread)
            return QStringLiteral("a manifest written again does not read back");
        if (QJsonDocument(toJson(*reread)).toJson(QJsonDocument::Indented) != again)
            return QStringLiteral("a manifest written again reads back otherwise");
    }
    return checkIndexServes(store);
}

QString checkManifest(const QByteArray& input)
{
    const OrganiserRecords& records = organiserRecords();
    // The input as the manifest beside a real index, and as the index beside a real manifest.
    if (QString broke = checkManifestFiles(input, records.indexes.value(0)); !broke.isEmpty())
        return broke;
    // With no recorded manifest or index, value(0) gives an empty byte array instead of reading
    // past the end of the list.
    return checkManifestFiles(records.manifests.value(0), input);
}

QString checkJournal(const QByteArray& input)
{
    const OrganiserRecords& records = organiserRecords();
    // The input does not tell whether it belongs to an execution or to an undo, so it is tried as
    // each in turn, with separate operations so that the first settlement leaves nothing for the
    // second.
    for (const char* suffix : {".journal", ".undo.journal"}) {
        auto ops = std::make_shared<InMemoryOps>();
        const RollbackService store(ops);
        const QString stem =
            store.rollbackDirectory() + u'/' + records.id.toString(QUuid::WithoutBraces).toUpper();
        ops->files.insert(stem + QLatin1String(suffix), input);
        // Journals are settled first, so that the loop below sees the manifests this wrote and the
        // final loadManifests() reads the folder in its settled state.
        store.recoverInterruptedRuns();
        // A settlement never leaves a record that the history cannot read.
        for (auto it = ops->written.cbegin(); it != ops->written.cend(); ++it)
            if (it.key().endsWith(QLatin1String(".json")) && !store.readManifestFile(it.key()))
                return QStringLiteral("a settled journal left a manifest that does not read");
        (void)store.loadManifests();
    }
    return {};
}

// ---- the photo catalogue ----

struct CatalogueFolder {
    QString root;      // the library folder
    QString storePath; // where the check puts each input
    QList<QByteArray> seeds;
};

// A memory file system where there is one: the check writes every input to a file.
QString quickFolder()
{
    // The folder /dev/shm is the usual memory file system on Linux; elsewhere the ordinary
    // temporary folder is used.
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                     : QDir::tempPath();
}

const CatalogueFolder& catalogueFolder()
{
    // Declared before folder because the lambda asks for its path. Being static, it lasts until
    // the program ends and then removes the directory, so storePath remains usable for every
    // check.
    static QTemporaryDir scratch(quickFolder() + QStringLiteral("/orvanta-fuzz-XXXXXX"));
    static const CatalogueFolder folder = [] {
        CatalogueFolder made;
        made.root = QDir::homePath() + QStringLiteral("/Pictures");
        made.storePath = scratch.path() + QStringLiteral("/catalogue");
        const QString written = QDir::homePath() + QStringLiteral("/catalogue-written");
        (void)writeJpeg(made.root + QStringLiteral("/2024/IMG_1.jpg"), patternImage(40, 30),
                        cameraExif());
        (void)writeJpeg(made.root + QStringLiteral("/2024/IMG_2.JPG"), patternImage(30, 40));
        (void)writeBytes(made.root + QStringLiteral("/2024/IMG_2.mov"), "movie");
        (void)writePng(made.root + QStringLiteral("/Screenshots/shot.png"), patternImage(20, 10));
        // The catalogue of the folder, then again once a photo has gone and another come.
        PhotoCatalogue catalogue(made.root, written, probePhotoFile);
        // Two seeds come from this loop, one for each state of the folder. In the second IMG_2.JPG
        // has gone while IMG_2.mov remains, and a file with an accent in its name has been added.
        // The same catalogue object is used, so round two is an update and not a first scan.
        for (int round = 0; round < 2; ++round) {
            if (round == 1) {
                QFile::remove(made.root + QStringLiteral("/2024/IMG_2.JPG"));
                (void)writeJpeg(made.root + QStringLiteral("/2025/née.jpeg"), patternImage(8, 8));
            }
            // The refresh must be flushed before the file is read, since the seed is taken from
            // the disk and not from the object.
            catalogue.refreshAll();
            (void)catalogue.flush();
            QFile file(written);
            if (file.open(QIODevice::ReadOnly))
                made.seeds.append(file.readAll());
        }
        return made;
    }();
    return folder;
}

QString checkCatalogue(const QByteArray& input)
{
    const CatalogueFolder& folder = catalogueFolder();
    {
        // The inner block closes the file, and so writes out its buffer, before the catalogue
        // loads it. Truncating removes the tail of a longer earlier input. All checks share this
        // one path, so they must not run at the same time.
        QFile file(folder.storePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(input) != input.size())
            return QStringLiteral("the input could not be put in place");
    }
    // The third argument, probePhotoFile when the seeds are made, is empty here: the check only
    // loads the stored entries and never refreshes them from the folder.
    PhotoCatalogue catalogue(folder.root, folder.storePath, {});
    catalogue.load();
    // What a damaged file lists must still lie inside the library: the library acts on these
    // paths, up to moving their files to the Trash.
    for (auto it = catalogue.entries().cbegin(); it != catalogue.entries().cend(); ++it)
        if (it.key() != it->relativePath || !PhotoCatalogue::isCataloguePath(it->relativePath))
            return QStringLiteral("the catalogue lists a path the folder's walk never could: ") +
                   it->relativePath;
    return {};
}

// ---- the analysis cache ----

QList<QByteArray> analysisCacheSeeds()
{
    using Storage = ComparisonAnalysisCache::Storage;
    // Both kinds of image feature key, a file hash and two blur values are filled in, so one seed
    // reaches each table of the storage. The bitmap value is 32 × 32 = 1024 bytes long.
    Storage full;
    full.imageFeatures.insert(QStringLiteral("image-feature-v2|bitmaps|32|/p/IMG_1.JPG|12.5"),
                              QByteArray(32 * 32, '\x7f'));
    full.imageFeatures.insert(QStringLiteral("image-feature-v2|histograms|/p/é.png|0.0"),
                              QByteArray::fromHex("00010203fffefd"));
    full.fileHashes.insert(
        QStringLiteral("file-hash-v2|source:/p/IMG_1.JPG|device:2049|inode:12|bytes:5|"
                       "modified:1|changed:2"),
        QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    full.blurVariances =
        QHash<QString, double>{{QStringLiteral("blur-v2|file|/p/IMG_1.JPG|5|12.25"), 1234.5},
                               {QStringLiteral("blur-v2|asset|UUID/L0/001|0.0"), 0.0}};
    // Resetting leaves the blur table absent, which is a different state from a table without
    // entries, and the encoding has to carry it.
    Storage noBlur = full;
    noBlur.blurVariances.reset();
    QList<QByteArray> seeds;
    // A storage that cannot be encoded gives no seed, so the list holds at most three.
    for (const Storage& storage : {Storage{}, full, noBlur})
        if (auto bytes = ComparisonAnalysisCache::encode(storage))
            seeds.append(*bytes);
    return seeds;
}

// The size estimate is called only to see that it copes with whatever decoded; its result has no
// rule to meet here.
QString checkAnalysisCache(const QByteArray& input)
{
    const auto read = ComparisonAnalysisCache::decode(input);
    if (!read)
        return {};
    (void)ComparisonAnalysisCache::estimatedBytes(*read);
    const auto bytes = ComparisonAnalysisCache::encode(*read);
    if (!bytes)
        return QStringLiteral("a cache that reads cannot be written again");
    const auto again = ComparisonAnalysisCache::decode(*bytes);
    if (!again)
        return QStringLiteral("a cache written again does not read back");
    // The decoded values are compared and not the bytes, so the order in which entries of the hash
    // tables are written does not matter.
    if (!(*again == *read))
        return QStringLiteral("a cache written again reads back otherwise");
    return {};
}

} // namespace

FuzzTarget sessionFuzzTarget()
{
    FuzzTarget target;
    target.name = QStringLiteral("session");
    // One seed for each shape built by sessionSnapshot(); a variant that cannot be encoded is left
    // out.
    for (int variant : {0, 1}) {
        if (auto bytes = encodeSession(SessionData::build(sessionSnapshot(variant))))
            target.seeds.append(*bytes);
    }
    target.dictionary = withKeys(jsonGrammar(), {"savedAt",
                                                 "photoFileURLs",
                                                 "photoAssetIdentifiers",
                                                 "leftPhotoFileURLs",
                                                 "rightPhotoFileURLs",
                                                 "markedPhotoIDs",
                                                 "markedFileURLs",
                                                 "lockedPhotoIDs",
                                                 "groups",
                                                 "photoIDs",
                                                 "similarityScore",
                                                 "comparisonMode",
                                                 "comparisonSettings",
                                                 "filterSettings",
                                                 "operatingMode",
                                                 "currentScreen",
                                                 "resultViewMode",
                                                 "autoMarkRules",
                                                 "fileSourceBookmarks",
                                                 "matchingLevel",
                                                 "bitmapSize",
                                                 "skippedFormats",
                                                 "priority"});
    target.check = checkSession;
    return target;
}

FuzzTarget historyFuzzTarget()
{
    FuzzTarget target;
    target.name = QStringLiteral("history");
    // The counts give an empty history, a single entry, a few, and 100, the largest count for
    // which the generated ids stay distinct.
    for (int count : {0, 1, 6, 100})
        target.seeds.append(CleanupHistoryStore::encode(historyEntries(count)));
    target.dictionary = withKeys(
        jsonGrammar(), {"id", "date", "category", "itemsRemoved", "spaceFreed", "details"});
    // Whole values are added beside the keys, as random changes would seldom form them: dates with
    // a fraction, with an offset and with second 60, and two category texts.
    target.dictionary += {"\"2025-03-01T10:15:30Z\"",
                          "\"2025-03-01T10:15:30.5Z\"",
                          "\"2025-03-01T10:15:30+01:00\"",
                          "\"9999-12-31T23:59:60Z\"",
                          "\"largeVideos\"",
                          "\"livePhotos\""};
    target.check = checkHistory;
    return target;
}

FuzzTarget manifestFuzzTarget()
{
    FuzzTarget target;
    target.name = QStringLiteral("manifest");
    const OrganiserRecords& records = organiserRecords();
    // The check uses each input both as a manifest and as an index, so the seeds of both kinds go
    // into one list.
    target.seeds = records.manifests + records.indexes;
    target.dictionary = withKeys(
        jsonGrammar(),
        {"id",          "timestamp",     "system",     "sourceFolder",   "destinationFolder",
         "moves",       "originalPath",  "newPath",    "createdFolders", "deletedDuplicates",
         "trashedPath", "operationMode", "sourceRoot", "sourceVolume",   "destinationVolume",
         "version",     "entries",       "name",       "size",           "mtime",
         "summary",     "moveCount"});
    // The shift gives 32768 bytes as the largest input. The journal target sets the same limit,
    // and the other targets keep the default of FuzzTarget.
    target.maxInput = 1 << 15;
    target.check = checkManifest;
    return target;
}

FuzzTarget journalFuzzTarget()
{
    FuzzTarget target;
    target.name = QStringLiteral("journal");
    const OrganiserRecords& records = organiserRecords();
    target.seeds = records.executionJournals + records.undoJournals;
    target.dictionary = withKeys(jsonGrammar(), {"k", "n", "path", "from", "to", "temp", "mode",
                                                 "size", "dev", "ino", "manifest"});
    // The last piece closes one object and opens another on a new line, which lets a mutation
    // split a journal line into two records.
    target.dictionary += {"\"transfer\"", "\"verified\"", "\"failed\"", "\"folder\"", "\"trash\"",
                          "\"trashed\"",  "\"move\"",     "\"copy\"",   "}\n{"};
    target.maxInput = 1 << 15;
    target.check = checkJournal;
    return target;
}

FuzzTarget settingsFuzzTarget()
{
    FuzzTarget target;
    target.name = QStringLiteral("settings");
    target.seeds = settingsSeeds();
    // The keys of all three record types are in one dictionary, because checkSettings tries an
    // object as each of them.
    target.dictionary = withKeys(
        jsonGrammar(), {"mode", "method", "bitmapSize", "blurRadius", "alignColors", "grayscale",
                        "timeGap", "matchingLevel", "minWidth", "minHeight", "skipVideos",
                        "skipScreenshots", "enableSidecarHandling", "skippedFormats", "id", "type",
                        "priority", "isEnabled", "preferHigher"});
    target.check = checkSettings;
    return target;
}

FuzzTarget catalogueFuzzTarget()
{
    FuzzTarget target;
    target.name = QStringLiteral("catalogue");
    // Asking for the seeds writes the photo folder and runs the catalogue over it on first use;
    // checkCatalogue later uses the same static folder.
    target.seeds = catalogueFolder().seeds;
    target.dictionary = {QByteArray(4, '\0'),   QByteArray(4, '\xff'),
                         QByteArray(8, '\0'),   QByteArray(8, '\xff'),
                         "\x00\x00\x00\x02",    "\x7f\xff\xff\xff",
                         "\x80\x00\x00\x00",    "\x00/\x00.\x00.",
                         "\x00.\x00.\x00/",     "\x00/",
                         "\x00.\x00j\x00p\x00g"};
    target.check = checkCatalogue;
    return target;
}

FuzzTarget analysisCacheFuzzTarget()
{
    FuzzTarget target;
    target.name = QStringLiteral("analysis_cache");
    target.seeds = analysisCacheSeeds();
    // The pieces start with the header of a binary property list, bplist00, and jsonGrammar() is
    // not used, as the seeds are not JSON text.
    target.dictionary = {"bplist00",
                         "\xd0",
                         "\xd1",
                         "\xd3",
                         "\xdf\x10\x20",
                         "\x5f\x10",
                         "\x4f\x10",
                         "\x6f\x10",
                         "\x10",
                         "\x13",
                         "\x23",
                         "\x08",
                         "\x09",
                         "\xa1",
                         "\x80",
                         "\x00\x00\x00\x00\x00\x00\x00\x00",
                         "\xff\xff\xff\xff\xff\xff\xff\xff",
                         "\x01\x01",
                         "\x08\x08"};
    target.check = checkAnalysisCache;
    return target;
}

QStringList appFuzzTargetNames()
{
    // Each name here must also be accepted by appFuzzTarget() and match the name set in the target
    // itself. A new target needs all three, or it is listed and not found, or found and not
    // listed.
    return {QStringLiteral("session"),       QStringLiteral("history"),
            QStringLiteral("manifest"),      QStringLiteral("journal"),
            QStringLiteral("settings"),      QStringLiteral("catalogue"),
            QStringLiteral("analysis_cache")};
}

std::optional<FuzzTarget> appFuzzTarget(const QString& name)
{
    // Only the target asked for is built, so the organiser runs and the photo folder are not set
    // up for the others. The comparison is exact, including case, and an unknown name gives an
    // empty optional instead of a default target.
    if (name == u"session")
        return sessionFuzzTarget();
    if (name == u"history")
        return historyFuzzTarget();
    if (name == u"manifest")
        return manifestFuzzTarget();
    if (name == u"journal")
        return journalFuzzTarget();
    if (name == u"settings")
        return settingsFuzzTarget();
    if (name == u"catalogue")
        return catalogueFuzzTarget();
    if (name == u"analysis_cache")
        return analysisCacheFuzzTarget();
    return std::nullopt;
}

} // namespace orvanta::test
