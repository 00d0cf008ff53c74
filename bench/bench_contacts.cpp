// Contact cleanup on a generated address book (5 % near duplicates, 3 % shared numbers, photos
// on 10 %): the duplicate search over 5,000 and 50,000 loaded contacts, loading 5,000 cards as
// 5,000 files and as one file, a merge that rewrites a 5,000-card file, and 5,000 one-card
// saves in memory (/dev/shm) with the disk figure beside. Removed cards go to a scratch folder,
// never to the user's Trash.
#include "contacts/contact_cleanup_service.h"
#include "platform/contacts/vcard_contact.h"
#include "platform/contacts/vcard_document.h"
#include "platform/contacts/vcard_folder_store.h"

#include "harness/measure.h"
#include "harness/run_benchmarks.h"
#include "support/contact_fixtures.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>

namespace orvanta {
namespace {

// Both sizes become part of the result keys: record() gets "search" plus the count, while
// summary() looks up the literal texts "search5000" and "search50000". A new value here needs the
// same change in those literals and in the printed labels.
constexpr int kBook = 5'000;
constexpr int kLargeBook = 50'000;
constexpr double kSearchTargetMs = 200;
// Ten times the contacts in n log n time cost 10 * ln(50,000) / ln(5,000), about 12.7 times as
// much, rounded up to 13. The large book's limit follows from it: 13 * 200 ms = 2,600 ms.
constexpr double kScaleTarget = 13;
constexpr double kLoadTargetMs = 1000;
constexpr double kMergeTargetMs = 1000;
constexpr double kSavesTargetMs = 1000;

// Lowest time per label, filled by record() while the benchmarks run and read by summary() at the
// end.
std::map<std::string, double> g_ms;
// Memory growth of one search, keyed by the size of the book.
std::map<int, double> g_peakMb;

void record(const std::string& name, double ms)
{
    // The first time under a name is stored as it is, later ones only when lower: 12, 9 and 11 ms
    // leave 9.
    auto found = g_ms.find(name);
    if (found == g_ms.end() || ms < found->second)
        g_ms[name] = ms;
}

using bench::processCpuMs;

double sinceMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Resident memory figures of this process, in MB.
double statusMb(const char* field)
{
    // The kernel writes lines such as "VmRSS:   204800 kB". The field is passed with its colon and
    // must start the line; stod skips the blanks and stops at the unit, so this line gives 204800
    // / 1024 = 200 MB.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::string(field).size())) / 1024.0;
    // A field that is not listed counts as 0 rather than as an error.
    return 0;
}

// Returns freed heap pages to the system and restarts the peak, so that the next peak is what
// the measured work itself adds.
void resetPeakMemory()
{
    malloc_trim(0);
    // Writing 5 makes Linux set VmHWM back to the present resident size. The stream is a
    // temporary, so it is flushed and closed at the end of this statement and the reset is in
    // force when the function returns.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A Trash for the benchmark: a scratch folder.
class ScratchTrash : public ContactTrash {
public:
    explicit ScratchTrash(QString folder)
        : m_folder(std::move(folder))
    {
        QDir().mkpath(m_folder);
    }
    std::expected<QString, QString> moveToTrash(const QString& path) override
    {
        // The number goes up before the move, so the names start at 1.vcf, and a failed move uses
        // up its number too.
        const QString target = m_folder + QStringLiteral("/%1.vcf").arg(++m_count);
        if (!QFile::rename(path, target))
            return std::unexpected(QStringLiteral("rename failed"));
        return target;
    }
    std::expected<void, QString> putBack(const QString& trashed, const QString& original) override
    {
        // A file that has reappeared at the original place is left alone, and the card then stays
        // in the scratch folder.
        if (QFile::exists(original) || !QFile::rename(trashed, original))
            return std::unexpected(QStringLiteral("rename failed"));
        return {};
    }

private:
    QString m_folder;
    int m_count = 0;
};

const test::GeneratedBook& book(int count)
{
    // Books are kept for the whole process, so benchmarks of the same size share one. A std::map
    // does not move its elements on insertion, which keeps returned references valid when another
    // size is added.
    static std::map<int, test::GeneratedBook> books;
    auto found = books.find(count);
    if (found == books.end())
        found = books.emplace(count, test::generateContactBook(count, 2024)).first;
    return found->second;
}

// Parses the book straight into a store in memory, so that the search benchmark has no file
// reading in its times. The ordinal of a card, as text, is handed over with it.
std::shared_ptr<test::FakeContactStore> loadedStore(int count)
{
    auto store = std::make_shared<test::FakeContactStore>();
    const VCardDocument doc = VCardDocument::parse(book(count).vcards, "book.vcf");
    for (const VCardCard& card : doc.cards)
        store->contacts.append(contactFromCard(card, QString::number(card.ordinal)));
    return store;
}

// Ends the process on a failed or short write, since figures from an incomplete book would mean
// nothing.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

QString freshFolder(const QString& root, const QString& name)
{
    const QString folder = root + '/' + name;
    // Deleting comes before creating: BM_OneCardSaves asks for the same name in every iteration
    // and must not find the cards it changed before.
    QDir(folder).removeRecursively(); // the benchmark's own scratch files
    QDir().mkpath(folder);
    return folder;
}

QString oneCardPerFile(const QString& root, const QString& name)
{
    const QString folder = freshFolder(root, name);
    const auto& cards = book(kBook).cards;
    // The index is padded to five digits, so card 7 becomes card-00007.vcf.
    for (int i = 0; i < cards.size(); ++i)
        writeFile(folder + QStringLiteral("/card-%1.vcf").arg(i, 5, 10, QChar('0')), cards[i]);
    return folder;
}

void BM_FindDuplicates(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // The store is filled before the loop, which leaves parsing out of both the wall time and the
    // processor time.
    const ContactCleanupService service(loadedStore(count));
    std::size_t groups = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = processCpuMs();
        groups = service.findDuplicates().size();
        record("search" + std::to_string(count), sinceMs(start));
        // Wall and processor time keep their minima separately, so the two figures in the summary
        // may come from different runs.
        record("search cpu" + std::to_string(count), processCpuMs() - cpu);
    }
    state.counters["groups"] = double(groups);
    // The memory a search adds, in a run of its own: emptying the heap first would slow the
    // timed runs down with page faults.
    resetPeakMemory();
    // The baseline is read after the trim and the peak after the search. With 300 MB before and a
    // peak of 340 MB, 40 MB are recorded.
    const double before = statusMb("VmRSS:");
    benchmark::DoNotOptimize(service.findDuplicates().size());
    g_peakMb[count] = statusMb("VmHWM:") - before;
}
// The best of several runs is compared; the small book's runs are short, so it takes more of
// them for its best to be as steady as the large one's.
BENCHMARK(BM_FindDuplicates)->Arg(kBook)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(BM_FindDuplicates)->Arg(kLargeBook)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_LoadFiles(benchmark::State& state)
{
    // Writing the 5,000 files happens before the loop; the timed part is fetchAll() alone.
    const QString folder = oneCardPerFile(bench::scratchFolder("contacts"), "files");
    VCardFolderStore store(folder);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(store.fetchAll().contacts.size());
        record("load files", sinceMs(start));
    }
}
BENCHMARK(BM_LoadFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadOneFile(benchmark::State& state)
{
    const QString folder = freshFolder(bench::scratchFolder("contacts"), "one");
    // The folder holds just this file, so the load differs from BM_LoadFiles in the number of
    // files, not in the book.
    writeFile(folder + "/book.vcf", book(kBook).vcards);
    VCardFolderStore store(folder);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(store.fetchAll().contacts.size());
        record("load one file", sinceMs(start));
    }
}
BENCHMARK(BM_LoadOneFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MergeInLargeFile(benchmark::State& state)
{
    const QString root = bench::scratchFolder("contacts");
    const QString folder = freshFolder(root, "merge");
    auto trash = std::make_shared<ScratchTrash>(root + "/trash-merge");
    auto store = std::make_shared<VCardFolderStore>(folder, trash);
    // Search and merge go through the same store, which writes to the folder and has the scratch
    // trash for removed cards.
    const ContactCleanupService service(store);
    for (auto _ : state) {
        state.PauseTiming();
        // A merge changes the file, so each iteration puts the full book back and searches it
        // again, with the benchmark's clock paused.
        writeFile(folder + "/book.vcf", book(kBook).vcards);
        const QList<ContactDuplicateGroup> groups = service.findDuplicates();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // The empty check must stay first, because front() needs at least one group. The group's
        // contacts are merged as they were found.
        if (groups.isEmpty() || !service.merge(groups.front().contacts)) {
            state.SkipWithError("the merge failed");
            break;
        }
        record("merge", sinceMs(start));
    }
}
BENCHMARK(BM_MergeInLargeFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OneCardSaves(benchmark::State& state)
{
    // Argument 1 selects /dev/shm and 0 the scratch folder on disk.
    const bool memory = state.range(0) == 1;
    // Created for both arguments, and removed with its contents when the function returns.
    QTemporaryDir shm(QStringLiteral("/dev/shm/orvanta-bench-contacts-XXXXXX"));
    const QString root = memory ? shm.path() : bench::scratchFolder("contacts");
    for (auto _ : state) {
        state.PauseTiming();
        // The cards are written anew with the clock paused. Over the old files, a second iteration
        // would set an organization name that is already there.
        const QString folder = oneCardPerFile(root, "saves");
        VCardFolderStore store(folder);
        const QList<Contact> contacts = store.fetchAll().contacts;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (const Contact& contact : contacts) {
            // The list is const, so the change is made on a copy, which then goes into a request
            // with a single update.
            Contact changed = contact;
            changed.organizationName = QStringLiteral("Orvanta Test Works");
            if (!store.execute({ContactUpdate{changed, {}}, {}})) {
                state.SkipWithError("a save failed");
                break;
            }
        }
        record(memory ? "saves memory" : "saves disk", sinceMs(start));
    }
}
BENCHMARK(BM_OneCardSaves)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

void printRow(const char* what, double ms, double targetMs)
{
    // The ratio is time over target, so below 1 meets it: 150 ms against 200 ms prints 0.75.
    std::printf("  %-44s %9.1f ms   target < %6.0f ms   ratio %.2f\n", what, ms, targetMs,
                ms / targetMs);
}

void summary()
{
    std::printf("\nContact cleanup (best run of each):\n");
    const double small = g_ms["search5000"];
    const double large = g_ms["search50000"];
    printRow("findDuplicates, 5,000 loaded contacts", small, kSearchTargetMs);
    printRow("findDuplicates, 50,000 loaded contacts", large, kScaleTarget * kSearchTargetMs);
    std::printf("  %-44s %9.1fx  (n log n: at most %.0fx)\n", "  50,000 against our 5,000 figure",
                large / small, kScaleTarget);
    const double smallCpu = g_ms["search cpu5000"];
    const double largeCpu = g_ms["search cpu50000"];
    std::printf("  %-44s %9.1f ms   %.1f ms for 50,000: %.1fx\n",
                "  processor time of the same, 5,000", smallCpu, largeCpu, largeCpu / smallCpu);
    std::printf("  %-44s %9.1f MB (5,000)   %.1f MB (50,000)\n", "peak memory a search adds",
                g_peakMb[kBook], g_peakMb[kLargeBook]);
    printRow("load 5,000 cards as 5,000 files", g_ms["load files"], kLoadTargetMs);
    printRow("load 5,000 cards as one file", g_ms["load one file"], kLoadTargetMs);
    printRow("merge rewriting a 5,000-card file", g_ms["merge"], kMergeTargetMs);
    printRow("5,000 one-card saves under /dev/shm", g_ms["saves memory"], kSavesTargetMs);
    std::printf("  %-44s %9.1f ms   (disk, beside)\n", "5,000 one-card saves on disk",
                g_ms["saves disk"]);
}

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    // The summary is passed as a function, so it reads the figures when it is called, not here.
    return orvanta::bench::runBenchmarks(argc, argv, orvanta::summary);
}
