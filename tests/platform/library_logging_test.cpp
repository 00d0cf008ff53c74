// The native libraries' messages: warnings stay quiet, criticals reach the log and fail a test.

#include "platform/library_logging.h"
#include "support/console_capture.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

// GLib's logging entry point and its two levels here, as glib.h declares them (its headers are
// not among the tests').
extern "C" void g_log(const char* domain, int level, const char* format, ...);
constexpr int kGlibCritical = 1 << 3;
constexpr int kGlibWarning = 1 << 4;

namespace orvanta {
namespace {

void unrefNothing()
{
    // What GObject says of an unref of something that is no object.
    g_log("GLib-GObject", kGlibCritical, "%s",
          "g_object_unref: assertion 'G_IS_OBJECT (object)' failed");
}

TEST(LibraryLogging, WarningsStayQuietAndCriticalsReachTheLogAndFailTheTest)
{
    LibraryLogging::install();
    {
        test::ConsoleCapture console;
        g_log("VIPS", kGlibWarning, "%s", "unknown EXIF resolution unit");
        EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join('\n').toStdString();
    }
    // The failure quotes the critical as the log got it, domain first.
    EXPECT_NONFATAL_FAILURE(unrefNothing(), "GLib-GObject g_object_unref: assertion");
}

} // namespace
} // namespace orvanta
