/*
 * Checks the fallback values of the settings store and a write, read and remove of one key; the
 * first check needs a store without that launch key.
 */
#include "common/user_defaults.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(UserDefaults, AbsentKeysFallBackAndWrittenOnesPersist)
{
    EXPECT_FALSE(UserDefaults::contains("hasLaunchedBefore"));
    // The fallback is true so that a plain false for an absent key would be noticed.
    EXPECT_TRUE(UserDefaults::boolValue("restoreSessionOnLaunch", true));
    UserDefaults::setValue("ThumbnailCacheVersion", 3);
    EXPECT_TRUE(UserDefaults::contains("ThumbnailCacheVersion"));
    EXPECT_EQ(UserDefaults::intValue("ThumbnailCacheVersion", 0), 3);
    UserDefaults::remove("ThumbnailCacheVersion");
    EXPECT_EQ(UserDefaults::intValue("ThumbnailCacheVersion", 0), 0);
}

} // namespace
} // namespace orvanta
