// The organisation history screen: how long it takes to show its rows for 1,000 manifests and
// for 10 manifests of 100,000 moves (index warm; cold, with the index to build, printed too),
// and an undo of 10,000 moves started from the screen beside RollbackService::performRollback
// alone on another copy, both in turns over several rounds (medians printed).
#include "common/dialog_service.h"
#include "organizer/organization_history_state.h"
#include "organizer/rollback_service.h"
#include "ui/kit/theme.h"
#include "ui/organizer/rollback_view.h"

#include "harness/measure.h"
#include "harness/run_benchmarks.h"
#include "harness/run_gui_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QListView>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace orvanta {
namespace {

using namespace Qt::StringLiterals;

constexpr int kManyManifests = 1'000;
constexpr int kLargeManifests = 10;
constexpr int kLargeMoves = 100'000;
constexpr int kUndoMoves = 10'000;

double g_manyWarmMs = 0;
double g_manyColdMs = 0;
double g_largeWarmMs = 0;
double g_largeColdMs = 0;

double best(double current, double value)
{
    return current == 0 ? value : std::min(current, value);
}

QString scratch()
{
    static const QString folder = [] {
        const QString f = bench::scratchFolder("organize-history");
        qputenv("XDG_DATA_HOME", QFile::encodeName(f + u"/data"_s));
        Theme::apply(*qApp);
        return f;
    }();
    return folder;
}

// Leaves every question open: the benchmark answers through the state.
class OpenDialogs final : public DialogService {
public:
    void chooseFolders(const FolderChoiceRequest&, std::function<void(QStringList)> done) override
    {
        done({});
    }
    void ask(const QuestionRequest&, std::function<void(int)>) override {}
};

RollbackManifest manifestOf(const QString& source, const QString& destination, int moves,
                            const QDateTime& when)
{
    RollbackManifest m;
    m.id = QUuid::createUuid();
    m.timestamp = when;
    m.system = OrganizationSystem::chronological;
    m.sourceFolder = QUrl::fromLocalFile(source);
    m.destinationFolder = QUrl::fromLocalFile(destination);
    m.sourceRoot = QUrl::fromLocalFile(source);
    m.operationMode = OrganizationConfig::OperationMode::move;
    m.moves.reserve(moves);
    for (int i = 0; i < moves; ++i) {
        const QString name = u"IMG_%1.JPG"_s.arg(i, 6, 10, QLatin1Char('0'));
        m.moves.append({QUrl::fromLocalFile(source + u'/' + name),
                        QUrl::fromLocalFile(destination + u"/2024/"_s + name)});
    }
    return m;
}

// Writes manifests straight into the store (a save would prune them to ten).
void writeManifest(const RollbackService& store, const RollbackManifest& m)
{
    QFile file(store.manifestPath(m.id));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(toJson(m)).toJson(QJsonDocument::Indented)) < 0) {
        std::fprintf(stderr, "could not write a manifest\n");
        std::exit(1);
    }
}

void freshStore()
{
    QDir(RollbackService().rollbackDirectory()).removeRecursively();
}

void removeIndex()
{
    QFile::remove(RollbackService().rollbackDirectory() + u'/' +
                  QString::fromLatin1(ManifestSummaryIndex::kFileName));
}

// A new screen over a new state, shown; the time until its rows are listed and painted.
double showRows(int expected)
{
    OpenDialogs dialogs;
    OrganizationHistoryState state;
    RollbackView view(state, dialogs);
    view.resize(1280, 900);
    QElapsedTimer timer;
    timer.start();
    view.show();
    while (!state.hasLoaded())
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    view.list()->viewport()->repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (state.entries().size() != expected) {
        std::fprintf(stderr, "listed %lld of %d rows\n", qlonglong(state.entries().size()),
                     expected);
        std::exit(1);
    }
    return ms;
}

void measureRows(benchmark::State& state, int count, int moves, double& warm, double& cold)
{
    const QString dir = scratch();
    freshStore();
    const RollbackService store;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i)
        writeManifest(store, manifestOf(dir + u"/src%1"_s.arg(i), dir, moves, now.addSecs(-i)));
    removeIndex();
    cold = showRows(count);
    for (auto _ : state) {
        const double ms = showRows(count);
        warm = best(warm, ms);
        state.SetIterationTime(ms / 1000);
    }
}

void BM_HistoryRows1000Manifests(benchmark::State& state)
{
    measureRows(state, kManyManifests, 20, g_manyWarmMs, g_manyColdMs);
}

void BM_HistoryRows10LargeManifests(benchmark::State& state)
{
    measureRows(state, kLargeManifests, kLargeMoves, g_largeWarmMs, g_largeColdMs);
}

// An organisation of 10,000 small files into `destination`, its files in place and its
// manifest stored.
RollbackManifest organised(const QString& name)
{
    const QString source = scratch() + u'/' + name + u"/src"_s;
    const QString destination = scratch() + u'/' + name + u"/dest"_s;
    QDir(scratch() + u'/' + name).removeRecursively();
    QDir().mkpath(source);
    QDir().mkpath(destination + u"/2024"_s);
    RollbackManifest m =
        manifestOf(source, destination, kUndoMoves, QDateTime::currentDateTimeUtc());
    const QByteArray bytes(2048, 'x');
    for (const RollbackMove& move : std::as_const(m.moves)) {
        QFile file(move.newPath.toLocalFile());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "could not write the files\n");
            std::exit(1);
        }
    }
    m.createdFolders = {QUrl::fromLocalFile(destination + u"/2024"_s)};
    writeManifest(RollbackService(), m);
    return m;
}

// How long the benchmark leaves the undo's confirmation open: far less than a person takes to
// read it and press "Undo", and the time the screen has to read the manifest meanwhile.
constexpr int kReadingMs = 300;

struct UndoTimes {
    double aloneSeconds = 0;
    double screenSeconds = 0;
    double guiCpuMs = 0; // the GUI thread's, during the undo from the screen
};
std::vector<UndoTimes> g_undo;

// The undo alone and from the screen in turns, each on its own fresh organisation, the order
// swapped every round so that neither always runs on the caches the other left; the summary
// prints medians.
void BM_Undo10kFromTheScreen(benchmark::State& state)
{
    freshStore();
    int round = 0;
    for (auto _ : state) {
        const RollbackManifest alone = organised(u"alone"_s);
        const RollbackManifest screen = organised(u"screen"_s);
        UndoTimes times;
        const auto runAlone = [&] {
            QElapsedTimer timer;
            timer.start();
            auto undone = RollbackService().performRollback(alone);
            times.aloneSeconds = timer.nsecsElapsed() / 1e9;
            if (!undone || undone->succeeded != kUndoMoves)
                state.SkipWithError("the undo alone did not bring every file back");
        };
        const auto runScreen = [&] {
            // The same from the screen, its progress shown: from the answer to the result.
            OpenDialogs dialogs;
            OrganizationHistoryState history;
            RollbackView view(history, dialogs);
            view.resize(1280, 900);
            view.show();
            while (!history.hasLoaded())
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            history.requestUndo(screen.id);
            while (!history.alert())
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            QElapsedTimer reading;
            reading.start();
            while (reading.elapsed() < kReadingMs)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            QElapsedTimer timer;
            timer.start();
            const double cpu = bench::threadCpuMs();
            // The GUI thread waits in its event loop, as in the application.
            QEventLoop loop;
            QObject::connect(&history, &OrganizationHistoryState::rollingBackChanged, &loop, [&] {
                if (!history.isRollingBack())
                    loop.quit();
            });
            history.answerAlert(1);
            if (history.isRollingBack())
                loop.exec();
            times.screenSeconds = timer.nsecsElapsed() / 1e9;
            times.guiCpuMs = bench::threadCpuMs() - cpu;
            if (!history.rollbackReport() ||
                history.rollbackReport()->result.succeeded != kUndoMoves)
                state.SkipWithError("the undo from the screen did not bring every file back");
        };
        if (++round % 2 == 1) {
            runAlone();
            runScreen();
        } else {
            runScreen();
            runAlone();
        }
        g_undo.push_back(times);
        state.SetIterationTime(times.aloneSeconds + times.screenSeconds);
    }
}

BENCHMARK(BM_HistoryRows1000Manifests)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();
BENCHMARK(BM_HistoryRows10LargeManifests)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();
BENCHMARK(BM_Undo10kFromTheScreen)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

template <class F>
double median(F figure)
{
    std::vector<double> values;
    for (const UndoTimes& times : g_undo)
        values.push_back(figure(times));
    return bench::percentile(std::move(values), 0.5);
}

} // namespace
} // namespace orvanta

int main(int argc, char** argv)
{
    return orvanta::bench::runGuiBenchmarks(argc, argv, [] {
        using namespace orvanta;
        if (g_manyWarmMs > 0)
            std::printf("history of %d manifests shows its rows in %.1f ms with the index warm "
                        "(target under 100 ms); cold, building the index: %.0f ms\n",
                        kManyManifests, g_manyWarmMs, g_manyColdMs);
        if (g_largeWarmMs > 0)
            std::printf("history of %d manifests of %d moves shows its rows in %.1f ms with the "
                        "index warm (target under 100 ms); cold, building the index: %.0f ms\n",
                        kLargeManifests, kLargeMoves, g_largeWarmMs, g_largeColdMs);
        if (!g_undo.empty()) {
            const double screen = median([](const UndoTimes& t) { return t.screenSeconds; });
            const double alone = median([](const UndoTimes& t) { return t.aloneSeconds; });
            std::vector<double> ratios;
            for (const UndoTimes& t : g_undo)
                ratios.push_back(t.screenSeconds / t.aloneSeconds);
            std::printf("undo of %d moves from the screen (confirmation open %d ms), median of %zu "
                        "rounds in turns: %.2f s; performRollback alone: %.2f s; ratio %.3f, "
                        "median of the rounds' ratios %.3f (%.3f to %.3f) (target at most 1.05); "
                        "GUI-thread CPU during the undo %.0f ms (median)\n",
                        kUndoMoves, kReadingMs, ratios.size(), screen, alone, screen / alone,
                        bench::percentile(ratios, 0.5),
                        *std::min_element(ratios.begin(), ratios.end()),
                        *std::max_element(ratios.begin(), ratios.end()),
                        median([](const UndoTimes& t) { return t.guiCpuMs; }));
        }
    });
}
