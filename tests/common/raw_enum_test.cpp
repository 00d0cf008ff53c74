#include "common/app_paths.h"
#include "common/observable.h"
#include "common/post_to.h"
#include "common/raw_enum.h"
#include "common/reference_date.h"
#include "common/user_defaults.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cmath>
#include <limits>

namespace orvanta {

enum class Fruit { apple, pear, quince };
constexpr EnumText<Fruit> kFruitTexts[] = {
    {Fruit::apple, u"apple"}, {Fruit::pear, u"pear"}, {Fruit::quince, u"quince"}};
constexpr std::span<const EnumText<Fruit>> enumTexts(Fruit)
{
    return kFruitTexts;
}

namespace {

TEST(RawEnum, RoundTripsExactlyAndCaseSensitively)
{
    for (Fruit f : allCases<Fruit>())
        EXPECT_EQ(fromRaw<Fruit>(toRaw(f)), f);
    EXPECT_EQ(allRawTexts<Fruit>(), QStringList({"apple", "pear", "quince"}));
    EXPECT_EQ(fromRaw<Fruit>(u"Apple"), std::nullopt);
    EXPECT_EQ(fromRaw<Fruit>(u"apple "), std::nullopt);
    EXPECT_EQ(fromRaw<Fruit>(u""), std::nullopt);
}

// Equality that looks at the name only, as some records compare a subset of their fields.
struct Tagged {
    QString name;
    int revision = 0;
};
bool sameName(const Tagged& a, const Tagged& b)
{
    return a.name == b.name;
}

TEST(Observable, StoresAlwaysAndReportsOnlyUnequalValues)
{
    int plain = 1;
    EXPECT_FALSE(setObservable(plain, 1));
    EXPECT_TRUE(setObservable(plain, 2));
    EXPECT_EQ(plain, 2);

    Tagged field{"a", 1};
    EXPECT_FALSE(setObservable(field, Tagged{"a", 2}, sameName));
    EXPECT_EQ(field.revision, 2) << "an equal value is still stored";
    EXPECT_TRUE(setObservable(field, Tagged{"b", 3}, sameName));
    EXPECT_EQ(field.name, "b");
}

TEST(PostTo, RunsQueuedOnTheContextThreadAndIsDroppedWithTheContext)
{
    QObject context;
    bool ran = false;
    QThread worker;
    worker.start();
    QObject* onWorker = new QObject;
    onWorker->moveToThread(&worker);
    QMetaObject::invokeMethod(
        onWorker, [&] { postTo(&context, [&] { ran = true; }); }, Qt::BlockingQueuedConnection);
    EXPECT_FALSE(ran) << "queued, not run inline";
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
    QMetaObject::invokeMethod(
        onWorker, [onWorker] { delete onWorker; }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();

    bool dropped = true;
    auto* gone = new QObject;
    postTo(gone, [&] { dropped = false; });
    delete gone;
    QCoreApplication::processEvents();
    EXPECT_TRUE(dropped);
}

TEST(AppPaths, DataRootIsUnderTheUserDataFolderAndCreatedOnDemand)
{
    const QString root = AppPaths::dataRoot();
    EXPECT_EQ(root, QDir::fromNativeSeparators(qEnvironmentVariable("XDG_DATA_HOME")) + "/Orvanta");
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_EQ(AppPaths::dataFile("session.json"), root + "/session.json");
    const QString folder = AppPaths::dataFolder("ThumbnailCache");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(UserDefaults, AbsentKeysFallBackAndWrittenOnesPersist)
{
    EXPECT_FALSE(UserDefaults::contains("hasLaunchedBefore"));
    EXPECT_TRUE(UserDefaults::boolValue("restoreSessionOnLaunch", true));
    UserDefaults::setValue("ThumbnailCacheVersion", 3);
    EXPECT_TRUE(UserDefaults::contains("ThumbnailCacheVersion"));
    EXPECT_EQ(UserDefaults::intValue("ThumbnailCacheVersion", 0), 3);
    UserDefaults::remove("ThumbnailCacheVersion");
    EXPECT_EQ(UserDefaults::intValue("ThumbnailCacheVersion", 0), 0);
}

TEST(ReferenceDate, KeyTextIsShortestRoundTripWithAFraction)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1.5, "1.5"},     {12.0, "12.0"},  {0.0, "0.0"},
        {-3.25, "-3.25"}, {0.1, "0.1"},    {1234567890.125, "1234567890.125"},
        {1e16, "1e+16"},  {1e-5, "1e-05"}, {722.1234567, "722.1234567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortestDecimalText(c.value), QString::fromLatin1(c.text)) << c.text;

    EXPECT_EQ(referenceSecondsText(std::nullopt), "0.0");
    const QDateTime date(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC);
    EXPECT_EQ(referenceSecondsText(date), "1.5");
    EXPECT_EQ(referenceSecondsText(QDateTime(QDate(2001, 1, 1), QTime(0, 0, 12), Qt::UTC)), "12.0");
    EXPECT_EQ(dateFromReferenceSeconds(1.5), date);
    EXPECT_FALSE(dateFromReferenceSeconds(std::numeric_limits<double>::infinity()).isValid());
    EXPECT_FALSE(dateFromReferenceSeconds(1e300).isValid());
}

} // namespace
} // namespace orvanta
