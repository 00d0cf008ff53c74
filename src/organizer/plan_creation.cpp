// OrganizationEngine::createPlan: a scan result and the settings become an organisation plan.

#include "organizer/folder_template_engine.h"

#include "common/local_clock.h"
#include "organizer/organization_engine.h"
#include "platform/heap_trim.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

// An empty folder means the destination itself, so the name comes back without a leading slash,
// which would make the path absolute.
QString joined(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? name : folder + u'/' + name;
}

// A file name split at its last dot; the extension is empty without one.
std::pair<QString, QString> splitExtension(const QString& name)
{
    // Only the last dot counts: "a.tar.gz" gives "a.tar" and "gz".
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot + 1)};
}

// "IMG", "jpg" and 2 give "IMG-2.jpg"; without an extension the result is "IMG-2", with no
// trailing dot.
QString numbered(const QString& base, const QString& extension, int number)
{
    const QString stem = base + u'-' + QString::number(number);
    return extension.isEmpty() ? stem : stem + u'.' + extension;
}

// Ordinary string order by Unicode code point: UTF-16 units of characters outside the basic
// plane sort after every unit of the basic plane.
bool lessByCodePoint(const QString& a, const QString& b)
{
    // Swaps two ranges without overlap: surrogates D800-DFFF go up to F800-FFFF, and E000-FFFF
    // goes down to D800-F7FF. So U+FF5E (rank F75E) sorts before U+1F600, whose first unit D83D
    // ranks F83D.
    auto rank = [](char16_t u) -> unsigned {
        if (u >= 0xD800 && u <= 0xDFFF)
            return unsigned(u) + 0x2000;
        if (u >= 0xE000)
            return unsigned(u) - 0x800;
        return u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x != y)
            return rank(x) < rank(y);
    }
    // With an equal beginning the shorter string comes first, so "2024" precedes "2024/05" and a
    // parent folder precedes its subfolders.
    return a.size() < b.size();
}

QString strategyText(NoDateStrategy strategy)
{
    switch (strategy) {
    case NoDateStrategy::useFileSystemDate:
        return u"Use file system date"_s;
    case NoDateStrategy::moveToNoDateFolder:
        return u"Move to _No-Date folder"_s;
    case NoDateStrategy::parseFromFilename:
        return u"Parse date from filename"_s;
    case NoDateStrategy::parseFromFolderName:
        return u"Parse date from folder name"_s;
    case NoDateStrategy::chainAllFallbacks:
        break;
    }
    // Reached by chainAllFallbacks, and it keeps the function returning a text for a value outside
    // the enum.
    return u"Try all fallbacks in order"_s;
}

// The counters of one plan: the next sequence number per key.
class SequenceCounters {
public:
    explicit SequenceCounters(SequenceScope scope)
        : m_scope(scope)
    {
    }

    // Each call uses up a number, so it must be called once per file and in the sorted order of
    // the plan.
    int next(const FileAnalysis& file, const std::optional<QDateTime>& best,
             const DetectedEvent* event)
    {
        switch (m_scope) {
        case SequenceScope::perDay: {
            // The calendar day in the user's time zone; files without a date share one key.
            const qint64 day = best ? localWallClock(*best).date().toJulianDay()
                                    : std::numeric_limits<qint64>::min();
            // The hash creates a missing counter as 0, so the first file of each day gets 1.
            return ++m_byDay[day];
        }
        case SequenceScope::perEvent:
            // Files that belong to no event count together under one shared key.
            return ++m_byEvent[event ? event->id.toString() : u"no-event"_s];
        case SequenceScope::global:
            break;
        }
        Q_UNUSED(file);
        return ++m_global;
    }

private:
    SequenceScope m_scope;
    QHash<qint64, int> m_byDay;
    QHash<QString, int> m_byEvent;
    int m_global = 0;
};

// The relative paths planned so far, compared in lower case, with the next number to try for
// each numbered name, so that k files of one name cost O(k) in all.
class TakenPaths {
public:
    // The set does not fold case itself: callers must pass the path already in lower case, here
    // and to take().
    bool contains(const QString& lowerPath) const { return m_taken.contains(lowerPath); }
    void take(const QString& lowerPath) { m_taken.insert(lowerPath); }

    // The first free "base-N.extension" in `folder`, N from 2.
    QString freeNumberedName(const QString& folder, const QString& base, const QString& extension)
    {
        // The control character keeps base and extension apart, so that base "ab" with extension
        // "c" and base "a" with "bc" do not share a counter.
        const QString key = joined(folder, base).toLower() + u'\x01' + extension.toLower();
        // A reference into the hash, so the increments below are remembered for the next call. A
        // new entry is 0 and is raised to 2, because the file without a number counts as the
        // first.
        int& number = m_nextNumber[key];
        if (number < 2)
            number = 2;
        QString candidate;
        // A candidate can be taken already by a file whose own name is "IMG-2.jpg"; the loop then
        // moves on to 3.
        for (;; ++number) {
            candidate = numbered(base, extension, number);
            if (!contains(joined(folder, candidate).toLower()))
                break;
        }
        // The next clash on this name starts after the number given out now. The name is not
        // reserved here; the caller has to take() it.
        ++number;
        return candidate;
    }

private:
    QSet<QString> m_taken;
    QHash<QString, int> m_nextNumber;
};

// A sidecar's move carries the analysis of its main file, so its source differs from
// analysis.sourceURL. Execution tells sidecars from main files by exactly that difference.
PlannedMove moveOf(const QUrl& source, const QString& folder, const QString& name,
                   const FileAnalysis& analysis)
{
    return PlannedMove{QUuid::createUuid(), source, folder, name, analysis, true};
}

} // namespace

// Sorts the files by date, then gives each one its folder, number and free name in a single pass,
// since every name depends on those taken before it. Duplicate removals, warnings and the sorted
// folder list follow.
OrganizationPlan OrganizationEngine::createPlan(const ScanResult& scan,
                                                const OrganizationConfig& config) const
{
    OrganizationPlan plan;
    // The plan keeps its own settings, and execution reads the mode and the duplicate option from
    // there.
    plan.config = config;

    // The pointers refer into scan.detectedEvents and hold only while the scan lives. A photo
    // listed in two events ends up with the later one.
    QHash<QUuid, const DetectedEvent*> eventOf;
    for (const DetectedEvent& event : scan.detectedEvents)
        for (const FileAnalysis& photo : event.photos)
            eventOf.insert(photo.id, &event);

    // Ascending by best date, undated files first, equal dates in scan order.
    struct Entry {
        qint64 key;
        const FileAnalysis* file;
        std::optional<QDateTime> best;
    };
    std::vector<Entry> files;
    files.reserve(std::size_t(scan.files.size()));
    for (const FileAnalysis& file : scan.files) {
        // Such a file gets neither a move nor a sequence number; the duplicate sets are dealt with
        // further down.
        if (config.removeDuplicatesDuringOrganize && file.isDuplicate)
            continue;
        std::optional<QDateTime> best = file.bestDate();
        // The smallest key puts undated files even before dates earlier than 1970, whose
        // milliseconds are negative.
        const qint64 key = best ? best->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        files.push_back(Entry{key, &file, std::move(best)});
    }
    // The sort must be stable: the order decides both the sequence numbers and which of two
    // clashing files keeps the plain name.
    std::stable_sort(files.begin(), files.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });

    const QString folderPattern =
        FolderTemplateEngine::convertUnderscores(config.folderTemplate.pattern, config);
    SequenceCounters counters(config.sequenceScope);
    TakenPaths taken;
    QSet<QString> folders;
    QList<PlanWarning> skipWarnings;
    // Room for the main files only; sidecar moves can still make the list grow.
    plan.moves.reserve(qsizetype(files.size()));
    preferHugePages(plan.moves.constData(),
                    std::size_t(plan.moves.capacity()) * sizeof(PlannedMove));

    for (const Entry& entry : files) {
        const FileAnalysis& file = *entry.file;
        const DetectedEvent* event = eventOf.value(file.id, nullptr);
        // The video prefix is added after sanitising: "2024/05" becomes "_Videos/2024/05", and an
        // empty folder becomes "_Videos".
        QString folder = FolderTemplateEngine::sanitizeFolderPath(
            FolderTemplateEngine::applyFolderTokens(folderPattern, file, event), config);
        if (config.separateVideos && file.isVideo)
            folder = folder.isEmpty() ? u"_Videos"_s : u"_Videos/"_s + folder;

        // Taken before any clash is looked at: a skipped file still uses up its number.
        const int sequence = counters.next(file, entry.best, event);
        const QString name = FolderTemplateEngine::generateFilename(config.fileTemplate.pattern,
                                                                    file, sequence, config);
        const QString path = joined(folder, name);
        QString finalName = name;
        // Compared in lower case, so "IMG.JPG" and "img.jpg" clash even where the disk would keep
        // both.
        if (taken.contains(path.toLower())) {
            if (config.conflictResolution == ConflictResolution::skip) {
                skipWarnings.append(
                    PlanWarning{QUuid::createUuid(),
                                u"Skipped "_s + file.filename + u": destination conflict"_s,
                                WarningSeverity::warning});
                // The file's sidecars stay behind with it, and its folder is not added on its
                // account.
                continue;
            }
            const auto [base, extension] = splitExtension(name);
            // Every setting other than skip ends in a numbered name; the conflict entry records
            // the setting along with the path that was wanted.
            finalName = taken.freeNumberedName(folder, base, extension);
            plan.conflicts.append(PlanConflict{QUuid::createUuid(),
                                               u"Destination conflict for "_s + file.filename +
                                                   u": "_s + path + u" already taken"_s,
                                               {file.sourceURL},
                                               config.conflictResolution});
        }
        taken.take(joined(folder, finalName).toLower());
        folders.insert(folder);
        plan.moves.append(moveOf(file.sourceURL, folder, finalName, file));

        if (!config.handleSidecars)
            continue;
        // Taken from the final name, so that the sidecar of "IMG-2.jpg" becomes "IMG-2.xmp" and
        // still matches its photo.
        const QString finalBase = splitExtension(finalName).first;
        for (const QUrl& sidecar : file.sidecarURLs) {
            const QString sidecarName =
                finalBase + u'.' + splitExtension(sidecar.fileName()).second.toLower();
            const QString lower = joined(folder, sidecarName).toLower();
            if (taken.contains(lower))
                continue; // it stays where it is
            taken.take(lower);
            plan.moves.append(moveOf(sidecar, folder, sidecarName, file));
        }
    }

    if (config.removeDuplicatesDuringOrganize) {
        for (const QList<FileAnalysis>& set : scan.duplicateSets) {
            // The first file of a set is kept and the others go, so a set of one has nothing to
            // remove.
            if (set.size() < 2)
                continue;
            PlannedDuplicateRemoval removal;
            removal.id = QUuid::createUuid();
            removal.keeping = set.first().sourceURL;
            removal.fileSize = set.first().fileSize;
            // The stamps let execution check that neither the kept copy nor the others have
            // changed since the scan.
            removal.keepingStamp = FileStamp::of(set.first());
            for (qsizetype i = 1; i < set.size(); ++i) {
                // The two lists run in parallel: entry i of one belongs to entry i of the other.
                removal.removing.append(set[i].sourceURL);
                removal.removingStamps.append(FileStamp::of(set[i]));
            }
            plan.duplicatesToRemove.append(std::move(removal));
        }
    }

    plan.warnings = std::move(skipWarnings);
    if (!scan.filesWithNoDate.isEmpty())
        plan.warnings.append(
            PlanWarning{QUuid::createUuid(),
                        QString::number(scan.filesWithNoDate.size()) +
                            u" file(s) have no EXIF date. Using fallback strategy: "_s +
                            strategyText(config.noDateStrategy),
                        WarningSeverity::warning});

    plan.foldersToCreate = QStringList(folders.begin(), folders.end());
    // A set has no fixed order; sorting makes the list the same for the same folders.
    std::sort(plan.foldersToCreate.begin(), plan.foldersToCreate.end(), lessByCodePoint);
    return plan;
}

} // namespace orvanta
