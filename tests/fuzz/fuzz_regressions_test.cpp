#include "support/app_fuzz_targets.h"
#include "support/reader_fuzz.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvanta::test {
namespace {

// An input that once broke a check of a fuzz program: its target, the input in base64, and
// what it broke. Inputs that name the program's own temporary folders (a catalogue records the
// library's path) cannot be kept as bytes; their faults have unit tests of their own
// (PhotoCatalogue.AStoredPathTheWalkCouldNeverListDiscardsTheFile).
struct Regression {
    const char* target;
    const char* base64;
    const char* broke;
};

// The application's own files and the readers of photos' bytes, by the name of their program.
std::optional<FuzzTarget> fuzzTarget(const QString& name)
{
    if (auto target = appFuzzTarget(name))
        return target;
    return readerFuzzTarget(name);
}

void expectEachPasses(const std::vector<Regression>& table)
{
    for (const Regression& r : table) {
        SCOPED_TRACE(std::string(r.target) + ": " + r.broke);
        const auto target = fuzzTarget(QString::fromLatin1(r.target));
        ASSERT_TRUE(target);
        EXPECT_EQ(target->check(QByteArray::fromBase64(r.base64)).toStdString(), "");
    }
}

// Mended: each stays mended.
const std::vector<Regression> kMended = {
    // The session reader took the text of a list entry it had refused ("\x", a cut "\u"
    // escape) without looking: a damaged session.json corrupted memory at every launch.
    {"session", "eyJwaG90b0ZpbGVVUkxzIjpbIlx4Il19", "a refused text in photoFileURLs"},
    {"session", "eyJtYXJrZWRQaG90b0lEcyI6WyJhXHUxMiJdfQ==", "a cut escape in markedPhotoIDs"},
    // Settling an execution journal whose Trash line lost its path recorded the duplicate as
    // trashed under an empty path: the manifest it wrote never read again, and the
    // organisation's undo record was lost with it.
    {"journal",
     "eyJrIjoiZXhlY3V0ZSIsIm1hbmlmZXN0Ijp7ImNyZWF0ZWRGb2xkZXJzIjpbXSwiZGVsZXRlZER1cGxpY2F0ZXMiOl"
     "tdLCJkZXN0aW5hdGlvbkZvbGRlciI6ImZpbGU6Ly8vZCIsImlkIjoiNjIwMkZDRDAtMjMyQy00MzM2LTkzQzEtQjg1"
     "MjQyRkREM0FFIiwibW92ZXMiOltdLCJzb3VyY2VGb2xkZXIiOiJmaWxlOi8vL3MiLCJzeXN0ZW0iOiJjaHJvbm9sb2"
     "dpY2FsIiwidGltZXN0YW1wIjoiMjAyNi0xMi0xN1QxMjozMTozM1oifX0KeyJrIjoidHJhc2gifQo=",
     "a Trash line without its path"},
    // The binary property-list reader took a date beyond the 32-bit seconds that the XML form
    // is read with and every list is written with: such a list read, and could never be saved
    // again.
    {"property_list", "YnBsaXN0MDAzQgKgXyAAAAAIAAAAAAAAAQEAAAAAAAAAAQAAAAAAAAAAAAAAAAAAABE=",
     "a date beyond 32-bit seconds"},
    // ... and a text value holding NUL, which it refused only in keys.
    {"property_list",
     "YnBsaXN0MDBSYQAIAAAAAAAAAQEAAAAAAAAAAQAAAAAAAAAAAAAAAAAAAAs=", "a text value with NUL"},
};

TEST(FuzzRegressions, InputsThatOnceBrokeAReaderStayMended)
{
    expectEachPasses(kMended);
}

// The files the application writes, and photos as devices write them, read back through every
// check: the seeds of the fuzz programs are themselves the first test of each reader.
TEST(FuzzRegressions, TheFilesTheApplicationWritesPassEveryCheck)
{
    for (const QString& name : appFuzzTargetNames() + readerFuzzTargetNames()) {
        SCOPED_TRACE(name.toStdString());
        const auto target = fuzzTarget(name);
        ASSERT_TRUE(target);
        EXPECT_FALSE(target->seeds.isEmpty());
        for (const QByteArray& seed : target->seeds)
            EXPECT_EQ(target->check(seed).toStdString(), "");
    }
}

} // namespace
} // namespace orvanta::test
