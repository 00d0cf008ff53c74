/*
 * Compares the fast wall-clock conversion with Qt's own local time under several time zones. A
 * scope object switches the TZ variable of the whole process, so the zone must be set before the
 * conversions that depend on it and these tests cannot share the process with threads that read
 * the zone. The instants jump back and forth on purpose, so an offset remembered from one of them
 * is wrong for a later one unless it is checked.
 */
#include "common/local_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace orvanta {
namespace {

// Holds a zone for the length of a block. The C library rereads TZ at tzset, so setenv alone would
// not be enough.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
    {
        // The text is copied because the pointer from getenv may stop being valid once setenv
        // changes the variable.
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope()
    {
        ::setenv("TZ", m_old.c_str(), 1);
        ::tzset();
    }

private:
    std::string m_old = "UTC";
};

QDateTime utc(const char* text)
{
    // The trailing Z in the text makes the result a UTC time; without it Qt would read local time.
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

// The cached offset must read every instant as the C library does, in any order: around both
// daylight-saving changes, exactly on them, and far from them.
TEST(LocalClock, ReadsAsTheSystemDoesAcrossTransitionsInAnyOrder)
{
    // Berlin changes at 01:00 UTC on both 26 March and 29 October 2023, hence the instants one
    // millisecond before and exactly on the change.
    const char* instants[] = {
        "2023-03-26T00:59:59.999Z", "2023-03-26T01:00:00.000Z", "2023-03-26T01:00:00.001Z",
        "2023-10-29T00:59:59.999Z", "2023-10-29T01:00:00.000Z", "2023-10-29T00:30:00.000Z",
        "2023-07-01T12:00:00.000Z", "2023-01-01T00:00:00.000Z", "1970-01-01T00:00:00.000Z",
        "1955-06-01T08:00:00.000Z", "2099-08-01T22:30:00.000Z", "2023-03-26T00:00:00.000Z",
        "2023-12-31T23:30:00.000Z",
    };
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe"}) {
        const ZoneScope scope(zone);
        // The second pass starts with whatever the last instant of the first one left in the
        // cache.
        for (int pass = 0; pass < 2; ++pass) {
            for (const char* text : instants) {
                const QDateTime instant = utc(text);
                ASSERT_TRUE(instant.isValid()) << text;
                const QDateTime expected = instant.toLocalTime();
                const QDateTime wall = localWallClock(instant);
                EXPECT_EQ(wall.date(), expected.date()) << zone << " " << text;
                EXPECT_EQ(wall.time(), expected.time()) << zone << " " << text;
            }
        }
    }
}

TEST(LocalClock, FollowsAChangeOfZone)
{
    // Berlin is two hours ahead in July, so 23:30 UTC on the 1st reads 01:30 on the 2nd there. An
    // offset kept from the UTC block would give the wrong day.
    const QDateTime instant = utc("2023-07-01T23:30:00.000Z");
    {
        const ZoneScope scope("UTC");
        EXPECT_EQ(localWallClock(instant).date(), QDate(2023, 7, 1));
    }
    {
        const ZoneScope scope("Europe/Berlin");
        EXPECT_EQ(localWallClock(instant).date(), QDate(2023, 7, 2));
        EXPECT_EQ(localWallClock(instant).time(), QTime(1, 30));
    }
}

} // namespace
} // namespace orvanta
