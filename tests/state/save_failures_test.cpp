// What the window says when the application's own files cannot be saved or read.

#include "state/save_failures.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// The system's reason is a sentence of its own, ended once, before the line that follows it.
TEST(SaveFailures, EachReasonEndsItsSentenceOnce)
{
    const struct {
        QString reason;
        QString line;
    } cases[] = {
        {"No space left on device", "No space left on device.\n"},
        {"The data could not be read: the value \"id\" is missing.",
         "the value \"id\" is missing.\n"},
        {"Permission denied ", "Permission denied.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        for (const QString& text :
             {SaveFailures::sessionSaveText(c.reason), SaveFailures::historySaveText(c.reason),
              SaveFailures::historyLoadText(c.reason)}) {
            EXPECT_TRUE(text.contains(c.line)) << text.toStdString();
            EXPECT_FALSE(text.contains("..")) << text.toStdString();
        }
    }
}

} // namespace
} // namespace orvanta
