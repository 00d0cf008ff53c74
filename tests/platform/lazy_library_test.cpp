#include "platform/image_io.h"
#include "platform/lazy/lazy_library.h"
#include "platform/library_logging.h"
#include "platform/native_libraries.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <latch>
#include <string_view>
#include <thread>
#include <vector>

namespace orvanta {

namespace {

// Whether a library whose file name contains `fragment` is mapped into this process.
bool mapped(const char* fragment)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(fragment);
}

} // namespace

#ifdef ORVANTA_LAZY_PROBE

extern "C" {
double orvanta_probe_mix(int a, double b, long c, double d, int e, double f, long g, double h,
                         int i, double j, long k, double l, double m, double n, double o, double p,
                         long q, double r);
double orvanta_probe_sum(int count, ...);
const char* orvanta_probe_name();
__attribute__((visibility("hidden"))) extern OrvantaLazyGroup orvanta_lazy_probe_group;
}

namespace {
std::atomic<int> g_probeLoads = 0;
std::atomic<bool> g_probeCalledFromItsLoad = false;
} // namespace

// Runs as the probe library is loaded, and calls into it before the first call returns.
extern "C" __attribute__((visibility("hidden"))) void orvanta_probe_loaded()
{
    ++g_probeLoads;
    g_probeCalledFromItsLoad = std::string_view(orvanta_probe_name()) == "probe";
}

namespace {

double expectedMix(int seed)
{
    const double x = seed;
    return (x + 1) * 1.0 + (x + 0.5) * 2 + (x + 2) * 3.0 + (x + 0.25) * 4 + (x + 3) * 5.0 +
           (x + 0.125) * 6 + (x + 4) * 7.0 + (x + 1.5) * 8 + (x + 5) * 9.0 + (x + 2.5) * 10 +
           (x + 6) * 11.0 + (x + 3.5) * 12 + (x + 4.5) * 13 + (x + 5.5) * 14 + (x + 6.5) * 15 +
           (x + 7.5) * 16 + (x + 7) * 17.0 + (x + 8.5) * 18;
}

double callMix(int seed)
{
    const double x = seed;
    return orvanta_probe_mix(seed + 1, x + 0.5, seed + 2, x + 0.25, seed + 3, x + 0.125, seed + 4,
                             x + 1.5, seed + 5, x + 2.5, seed + 6, x + 3.5, x + 4.5, x + 5.5,
                             x + 6.5, x + 7.5, seed + 7, x + 8.5);
}

} // namespace

// Eight threads make the first calls at once, through arguments in every register that can
// carry one, on the stack, and through a variadic call: the library loads once, its load hook
// may call into it, and every call gets its own arguments back.
TEST(LazyLibrary, LoadsOnceAtTheFirstCallAndPassesEveryArgument)
{
    ASSERT_FALSE(orvanta_lazy_group_loaded(orvanta_lazy_probe_group));
    ASSERT_FALSE(mapped("liborvanta_lazy_probe.so"));

    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<double> results(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int index = 0; index < kThreads; ++index)
            threads.emplace_back([&, index] {
                start.arrive_and_wait();
                results[index] =
                    index % 2 ? callMix(index) : orvanta_probe_sum(3, 1.5, 2.25, double(index));
            });
    }
    for (int index = 0; index < kThreads; ++index)
        EXPECT_DOUBLE_EQ(results[index],
                         index % 2 ? expectedMix(index) : 1.5 + 2.25 * 2 + index * 3.0)
            << "thread " << index;

    EXPECT_EQ(g_probeLoads.load(), 1);
    EXPECT_TRUE(g_probeCalledFromItsLoad.load());
    EXPECT_TRUE(orvanta_lazy_group_loaded(orvanta_lazy_probe_group));
    EXPECT_TRUE(mapped("liborvanta_lazy_probe.so"));
    // Later calls go straight to the function.
    EXPECT_DOUBLE_EQ(callMix(-40), expectedMix(-40));
    EXPECT_DOUBLE_EQ(orvanta_probe_sum(2, 4.0, -1.0), 2.0);
}

// A library that is not there, or lacks a function the program calls, is told once with its
// package and never ends the program; its entries lead to a function that answers 0.
TEST(LazyLibrary, AGroupThatCannotBeUsedIsReportedOnceAndTheProgramGoesOn)
{
    QList<NativeLibraryFailure> reports;
    NativeLibraries::setFailureHandler(
        [&](const NativeLibraryFailure& failure) { reports.append(failure); });

    static const char* const absent[] = {"libnot-installed.so.7", nullptr};
    static const char* const someFunction[] = {"orvanta_probe_name"};
    static void* absentSlots[1] = {};
    static OrvantaLazyGroup missing = {"the missing library",
                                       absent,
                                       someFunction,
                                       absentSlots,
                                       1,
                                       nullptr,
                                       PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP,
                                       0,
                                       0,
                                       {},
                                       0};
    EXPECT_FALSE(NativeLibraries::available(missing));
    EXPECT_FALSE(NativeLibraries::available(missing));
    using Entry = long (*)();
    auto entry = reinterpret_cast<Entry>(orvanta_lazy_resolve(&missing, 0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(), 0);

    // The probe library is there, but not a function of another version.
    static const char* const probe[] = {orvanta_lazy_probe_group.sonames[0], nullptr};
    static const char* const lacking[] = {"orvanta_probe_name", "orvanta_probe_of_version_9"};
    static void* lackingSlots[2] = {};
    static OrvantaLazyGroup older = {"the older library",
                                     probe,
                                     lacking,
                                     lackingSlots,
                                     2,
                                     nullptr,
                                     PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP,
                                     0,
                                     0,
                                     {},
                                     0};
    EXPECT_FALSE(NativeLibraries::available(older));
    NativeLibraries::setFailureHandler({});

    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0].name, "the missing library");
    EXPECT_EQ(reports[0].packages, QStringList{"libnot-installed7"});
    EXPECT_TRUE(reports[0].reason.contains("libnot-installed.so.7"))
        << reports[0].reason.toStdString();
    EXPECT_TRUE(reports[1].reason.contains("orvanta_probe_of_version_9"))
        << reports[1].reason.toStdString();
}

#endif

TEST(LazyLibrary, EachLibraryFileIsNamedByItsDebianPackage)
{
    const std::pair<const char*, const char*> cases[] = {
        {"libvips.so.42", "libvips42"},
        {"/usr/lib/x86_64-linux-gnu/libavcodec.so.59", "libavcodec59"},
        {"libswresample.so.4", "libswresample4"},
        {"libnetcdf.so.19", "libnetcdf19"},
        {"libhdf5_serial.so.103", "libhdf5-103-1"},
        {"libx264.so.164", "libx264-164"},
        {"liborvanta_lazy_probe.so", "liborvanta_lazy_probe.so"},
    };
    for (const auto& [soname, package] : cases)
        EXPECT_EQ(NativeLibraries::packageOf(QString::fromUtf8(soname)), package) << soname;
}

// A process that has read no photo or video has not loaded libvips, FFmpeg or netCDF; the first
// decode loads libvips and decodes as before. Run in a process of its own, as fresh as the
// application's.
TEST(LazyLibrary, TheImageLibraryWaitsForTheFirstDecode)
{
    if (!nativeLibrariesLoadLazily())
        GTEST_SKIP() << "this build links the native libraries";
    if (qEnvironmentVariableIsSet("ORVANTA_LAZY_CHILD")) {
        LibraryLogging::install();
        for (const char* library : {"libvips.so", "libavformat.so", "libavcodec.so", "libavutil.so",
                                    "libnetcdf.so", "libhdf5"})
            EXPECT_FALSE(mapped(library)) << library;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(qRgb(200, 40, 90));
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
        }
        const QImage thumbnail = ImageIo::decodedThumbnail(png, 32);
        EXPECT_TRUE(mapped("libvips.so"));
        EXPECT_FALSE(mapped("libavformat.so"));
        ASSERT_FALSE(thumbnail.isNull());
        EXPECT_EQ(thumbnail.width(), 32);
        EXPECT_EQ(QColor(thumbnail.pixel(10, 10)), QColor(200, 40, 90));
        return;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVANTA_LAZY_CHILD"), QStringLiteral("1"));
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=LazyLibrary.TheImageLibraryWaitsForTheFirstDecode")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}

} // namespace orvanta
