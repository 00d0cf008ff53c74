/*
 * Checks how dated photos are grouped into events by time and place, and how the events get their
 * names. The tests build file analyses with photo() and pass them through detect(), which runs the
 * real detection and location grouping services over a scripted geocoder. Geocoder and grouping
 * service share one fake clock, so the spacing between lookups can be measured without real
 * waiting. Tests that need other place texts replace the answer function before they call
 * detect().
 */
#include "organizer/event_detection_service.h"
#include "organizer_records.h"
#include "sources/location_grouping_service.h"
#include "support/fake_lookup_clock.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using test::FakeLookupClock;
using test::local;
using test::ScriptedGeocoder;

// Sydney's Bondi Beach and a point 100 m north of it; Manly is about 12 km away.
constexpr std::pair<double, double> kBondi{-33.8908, 151.2743};
constexpr std::pair<double, double> kNearBondi{-33.8899, 151.2743};
constexpr std::pair<double, double> kManly{-33.7969, 151.2840};

// The counter gives each photo a path of its own, so two photos of one time and place still
// differ.
FileAnalysis photo(const QDateTime& date, std::optional<std::pair<double, double>> at = {})
{
    static int counter = 0;
    FileAnalysis a = test::analysisOf(QString("/in/IMG_%1.jpg").arg(++counter));
    a.exifDateTimeOriginal = date;
    if (at) {
        a.gpsLatitude = at->first;
        a.gpsLongitude = at->second;
    }
    return a;
}

class EventDetectionTest : public ::testing::Test {
protected:
    QList<DetectedEvent> detect(const QList<FileAnalysis>& files, std::stop_token stop = {})
    {
        // Two hours and 500 m: the times and distances in the tests are chosen around these
        // limits.
        return m_service.detectEvents(files, 2.0, 500.0, stop);
    }
    static QStringList names(const QList<DetectedEvent>& events)
    {
        QStringList out;
        for (const auto& e : events)
            out << e.suggestedName;
        return out;
    }

    std::shared_ptr<FakeLookupClock> m_clock = std::make_shared<FakeLookupClock>();
    std::function<ScriptedGeocoder::Answer(double, double)> m_answer = [](double lat, double) {
        Placemark p;
        // Tells the two test places apart by latitude: -33.8908 lies south of the line, -33.7969
        // north of it.
        p.name = lat < -33.85 ? QString("Bondi Beach, Sydney") : QString("Manly");
        return ScriptedGeocoder::Answer(QList{p});
    };
    // The lambda reads m_answer at the time of the lookup, so a test can replace it after the
    // service is built. Members are initialised in order of declaration: the clock has to stand
    // before the geocoder, and both before the service.
    std::shared_ptr<ScriptedGeocoder> m_geocoder = std::make_shared<ScriptedGeocoder>(
        m_clock, 1300ms, [this](double lat, double lon) { return m_answer(lat, lon); });
    EventDetectionService m_service{std::make_shared<LocationGroupingService>(m_geocoder, m_clock)};
};

TEST_F(EventDetectionTest, DatesAndNames)
{
    EXPECT_TRUE(detect({}).isEmpty());
    EXPECT_TRUE(detect({test::analysisOf("/in/undated.jpg")}).isEmpty());

    test::inEachZone([&](const char* zone) {
        SCOPED_TRACE(zone);
        const FileAnalysis one = photo(local(2019, 7, 15, 12));
        auto events = detect({test::analysisOf("/in/undated.jpg"), one});
        // The undated file is dropped and makes no event of its own.
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0].startDate, events[0].endDate);
        EXPECT_FALSE(events[0].isMultiDay);
        EXPECT_EQ(events[0].suggestedName, "2019-07-15");
        EXPECT_EQ(events[0].photos, QList{one});
        EXPECT_FALSE(events[0].userEditedName.has_value());

        // A gap of exactly two hours keeps one event; a second more starts another. The input
        // order does not matter.
        const QDateTime t = local(2019, 7, 15, 10);
        events = detect({photo(t.addSecs(7200)), photo(t), photo(t.addSecs(4 * 3600 + 1))});
        ASSERT_EQ(events.size(), 2);
        EXPECT_EQ(events[0].photos.size(), 2);
        EXPECT_EQ(events[0].startDate, t);
        EXPECT_EQ(events[0].endDate, t.addSecs(7200));

        // Late evening into the next morning at one place: one event over two days.
        events = detect({photo(local(2019, 7, 15, 23, 30), kBondi),
                         photo(local(2019, 7, 16, 9, 0), kNearBondi)});
        // The 9.5 hours between the photos exceed the time limit, but 100 m apart and on adjoining
        // days they still end up together.
        ASSERT_EQ(events.size(), 1);
        EXPECT_TRUE(events[0].isMultiDay);
        // The name takes the place text up to the comma, with a hyphen for the blank; the location
        // name keeps the whole text.
        EXPECT_EQ(events[0].suggestedName, "2019-07-15_to_2019-07-16_Bondi-Beach");
        EXPECT_EQ(events[0].locationName, "Bondi Beach, Sydney");
    });
}

TEST_F(EventDetectionTest, SplitsAndMerges)
{
    const QDateTime t = local(2019, 7, 15, 9);
    // A gap over two hours or a distance over 500 m splits. Groups that both have positions are
    // joined again when they are close and no more than a day apart. In the last row the middle
    // group has no position and keeps the two Bondi groups apart, although these lie at one spot.
    const struct {
        const char* name;
        QList<FileAnalysis> files;
        int events;
    } cases[] = {
        {"split by time, joined again at one place",
         {photo(t, kBondi), photo(t.addSecs(3 * 3600), kNearBondi)},
         1},
        {"split by time without positions stays split", {photo(t), photo(t.addSecs(3 * 3600))}, 2},
        {"next day at the same place", {photo(t, kBondi), photo(t.addDays(1), kBondi)}, 1},
        {"next day without positions", {photo(t), photo(t.addDays(1))}, 2},
        {"two days apart at one place", {photo(t, kBondi), photo(t.addDays(2), kBondi)}, 2},
        {"12 km apart within minutes", {photo(t, kBondi), photo(t.addSecs(300), kManly)}, 2},
        {"one of them without a position", {photo(t, kBondi), photo(t.addSecs(300))}, 1},
        {"a group without positions is never joined",
         {photo(t, kBondi), photo(t.addSecs(3 * 3600)), photo(t.addSecs(6 * 3600), kBondi)},
         3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detect(c.files).size(), c.events) << c.name;

    // The same two photos without positions give two events of one name.
    const auto events = detect({photo(t), photo(t.addSecs(3 * 3600))});
    EXPECT_EQ(names(events), (QStringList{"2019-07-15", "2019-07-15"}));
}

TEST_F(EventDetectionTest, MergingUsesTheCentreOfEverythingJoinedSoFar)
{
    // Each step is 400 m from the one before, within the 500 m gap; but once the first two are
    // joined their centre lies 600 m from the third, which therefore stays apart.
    const QDateTime t = local(2019, 7, 15, 6);
    const std::pair<double, double> a{-33.8908, 151.2743};
    const std::pair<double, double> b{-33.8872, 151.2743}; // 400 m north
    const std::pair<double, double> c{-33.8836, 151.2743}; // 800 m north of a
    // Three hours between photos exceed the time limit, so place alone can join them. The centre
    // of a and b is at -33.8890, and c lies 0.0054 degrees of latitude, about 600 m, north of it.
    const auto events = detect({photo(t, a), photo(t.addSecs(3 * 3600), b),
                                photo(t.addSecs(6 * 3600), c), photo(t.addSecs(9 * 3600), kManly)});
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].photos.size(), 2);
    EXPECT_EQ(events[1].photos.size(), 1);
}

TEST_F(EventDetectionTest, AtMostFortyLookupsSpacedWithoutSleeping)
{
    QList<FileAnalysis> files;
    // Steps of two days, since photos at one place on following days would be joined. This makes
    // 41 events with a position, one more than may be looked up.
    for (int day = 0; day < 41; ++day)
        files << photo(local(2019, 1, 1, 12).addDays(2 * day), kBondi);
    files << photo(local(2019, 12, 1)); // no position: no lookup, not counted
    QElapsedTimer timer;
    timer.start();
    const auto events = detect(files);
    // The 39 waits of 1.3 s would take about 51 s of real time, so this limit fails if anything
    // really sleeps.
    EXPECT_LT(timer.elapsed(), 5000);
    ASSERT_EQ(events.size(), 42);
    EXPECT_EQ(m_geocoder->requests().size(), 40);
    EXPECT_EQ(events[39].locationName, "Bondi Beach, Sydney");
    EXPECT_FALSE(events[40].locationName.has_value());
    // The 41st event starts 80 days after 1 January. Past the limit an event is still returned,
    // named by its date alone.
    EXPECT_EQ(events[40].suggestedName, "2019-03-22");
    // Every lookup after the first waited out the spacing.
    const auto times = m_geocoder->times();
    for (qsizetype i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], std::chrono::steady_clock::duration(1300ms));
    EXPECT_EQ(m_clock->waits().size(), 39);
}

TEST_F(EventDetectionTest, PlaceTextsAndStops)
{
    const QDateTime t = local(2019, 7, 15, 9);
    m_answer = [](double, double) {
        Placemark p;
        p.name = QString(", Somewhere");
        return ScriptedGeocoder::Answer(QList{p});
    };
    // Nothing stands before the comma, so the place part is empty and the underscore before it
    // remains.
    EXPECT_EQ(names(detect({photo(t, kBondi)})), QStringList{"2019-07-15_"});
    m_answer = [](double, double) { return ScriptedGeocoder::Answer(std::unexpected("offline")); };
    // A failed lookup costs the event its place, while the date still names it.
    EXPECT_EQ(names(detect({photo(t, kBondi)})), QStringList{"2019-07-15"});

    std::stop_source stop;
    stop.request_stop();
    // The lookups made above are already recorded, so the check below compares with this count and
    // not with zero.
    const auto before = m_geocoder->requests().size();
    const auto events = detect({photo(t, kBondi), photo(t.addDays(3), kManly)}, stop.get_token());
    // A stop requested beforehand suppresses the lookups; the grouping itself still runs to its
    // end.
    EXPECT_EQ(events.size(), 2);
    EXPECT_EQ(m_geocoder->requests().size(), before);
}

TEST_F(EventDetectionTest, Centroid)
{
    EXPECT_EQ(EventDetectionService::gpsCentroid({photo(local(2020, 1, 1))}), std::nullopt);
    // The photo without a position is left out of the mean, not counted as zero: (10 + 20) / 2 =
    // 15 and (20 + 40) / 2 = 30.
    const auto centre = EventDetectionService::gpsCentroid(
        {photo(local(2020, 1, 1), std::pair{10.0, 20.0}), photo(local(2020, 1, 1)),
         photo(local(2020, 1, 1), std::pair{20.0, 40.0})});
    EXPECT_EQ(centre, (std::pair{15.0, 30.0}));
}

} // namespace
} // namespace orvanta
