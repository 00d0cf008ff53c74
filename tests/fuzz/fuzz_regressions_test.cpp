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
    // A manifest whose destination held an unpaired surrogate ("\ud800") read, and its summary
    // was written to the history's index as U+FFFD: the index named another folder than the
    // manifest did.
    {"manifest",
     "eyJjcmVhdGVkRm9sZGVycyI6W10sImRlbGV0ZWREdXBsaWNhdGVzIjpbXSwiZGVzdGluYXRpb25Gb2xkZXIiOiJmaWxl"
     "Oi8vL2QvXHVkODAwIiwiZGVzdGluYXRpb25Wb2x1bWUiOiIvIiwiaWQiOiI4OEJCQzQ4OS1CMTE5LTQ2MzEtODNCNy0z"
     "NTY2QjhFMjQ5OUEiLCJtb3ZlcyI6W3sibmV3UGF0aCI6ImZpbGU6Ly8vZC9hLmpwZyIsIm9yaWdpbmFsUGF0aCI6ImZp"
     "bGU6Ly8vcy9hLmpwZyJ9XSwib3BlcmF0aW9uTW9kZSI6ImNvcHkiLCJzb3VyY2VGb2xkZXIiOiJmaWxlOi8vL3MiLCJz"
     "b3VyY2VSb290IjoiZmlsZTovLy9zIiwic291cmNlVm9sdW1lIjoiLyIsInN5c3RlbSI6ImNocm9ub2xvZ2ljYWwiLCJ0"
     "aW1lc3RhbXAiOiIyMDI2LTEyLTE4VDEyOjA0OjE0WiJ9Cg==",
     "a URL with an unpaired surrogate"},
    // An empty list of rules: Auto Mark rightly left the group as it was, and the check took
    // that for a group with three photos kept.
    {"settings", "W10=", "an empty list of auto-mark rules"},
    // The binary property-list reader took a date beyond the 32-bit seconds that the XML form
    // is read with and every list is written with: such a list read, and could never be saved
    // again.
    {"property_list", "YnBsaXN0MDAzQgKgXyAAAAAIAAAAAAAAAQEAAAAAAAAAAQAAAAAAAAAAAAAAAAAAABE=",
     "a date beyond 32-bit seconds"},
    // ... and a text value holding NUL, which it refused only in keys.
    {"property_list",
     "YnBsaXN0MDBSYQAIAAAAAAAAAQEAAAAAAAAAAQAAAAAAAAAAAAAAAAAAAAs=", "a text value with NUL"},
    // The same through the XML form, whose reader took the NUL bytes of a text as they stood.
    {"property_list",
     "PD94bWwgdmVyc2lvbj0iMS4wIiBlbmNvZGluZz0iVVRGLTgiPz4KPHBsaXN0IHZlcnNpb249IjEuMCI+PHN0cmluZz5h"
     "AGI8L3N0cmluZz48L3BsaXN0Pgo=",
     "an XML text with NUL"},
    // A HEIC grid whose own description claims a canvas of 825 megapixels behind a size property
    // of 192 x 128: the library filled 2.4 GB for a thumbnail before it found the tiles wanting.
    {"heif",
     "AAAAGGZ0eXBoZWljAAAAAG1pZjFoZWljAAACVG1ldGEAAAAAAAAAIWhkbHIAAAAAAAAAAHBpY3QAAAAAAAAAAAAAAAAA"
     "AAAADnBpdG0AAAAAAAEAAAChaWluZgAAAAAABwAAABVpbmZlAgAAAAABAABncmlkAAAAABVpbmZlAgAAAQACAABodmMx"
     "AAAAABVpbmZlAgAAAQADAABodmMxAAAAABVpbmZlAgAAAQAEAABodmMxAAAAABVpbmZlAgAAAQAFAABodmMxAAAAABVp"
     "bmZlAgAAAQAGAABodmMxAAAAABVpbmZlAgAAAQAHAABodmMxAAAAAHJpbG9jAAAAAEQAAAcAAQAAAAEAAAJ0AAAACAAC"
     "AAAAAQAAAnwAAAHOAAMAAAABAAACfAAAAc4ABAAAAAEAAAJ8AAABzgAFAAAAAQAAAnwAAAHOAAYAAAABAAACfAAAAc4A"
     "BwAAAAEAAAJ8AAABzgAAACRpcmVmAAAAAAAAABhkaW1nAAEABgACAAMABAAFAAYABwAAAOJpcHJwAAAAqGlwY28AAAB4"
     "aHZjQwEDcAAAAAAAAAAAAB7wAPz9+PgAAA8DIAABABhAAQwB//8DcAAAAwCQAAADAAADAB66AkAhAAEAK0IBAQNwAAAD"
     "AJAAAAMAAAMAHqAggQWW6kkprm4EBAwIAAADAAgAAAMACEAiAAEAB0QBwXKwIkAAAAAUaXNwZQAAAAAAAABAAAAAQAAA"
     "ABRpc3BlAAAAAAAAAMAAAACAAAAAMmlwbWEAAAAAAAAABwABAQMAAgKBAgADAoECAAQCgQIABQKBAgAGAoECAAcCgQIA"
     "AAHebWRhdAAAAQJwcnAAAACoaXBjbwAAAHhodmNDAQNwAAAAAAAAAAAAHvAA/P34+AAADwMgAAEAGEABDAH//wNwAAAD"
     "AJAAAAMAAAMAHroCQCEAAQArQgEBA3AAAAMAkAAAAwAAAwAeoCCBBZbqSSmubgQEDAgAAAMACAAAAwAIQCIAAQAHRAHB"
     "crAiQAAAABRpc3BlAAAAAAAAAEAAAABAAAAAFGlzcGUAAAAAAAAAwAAAAIAAAAAyaXBtYQAAAAAAAAAHAAEBAwACAoEC"
     "AAMCgQIABAKBAgAFAoECAAYCgQIABwKBAgAAAd5tZGF0AAABAgDAAIAAAAHKKAGvE4DcIOAqPTcTlMLxZ3JpZOfXsJVs"
     "NBEJRcoSrWgxKVIpuufNrocv0LIfBEHYfTY2mCvPsUlBszha04mLJUbL8UvWxnSmLbThfFFLPNRUVGOma6OjarO/Kszu"
     "HwSgUCItrOnPh2UMUU/kGdZS+GLr4Ew3i3xmTbPm1Ia8T1OV+lMiUoIybbNQWC2NLoASjEsSQvkr+s3Y/k6E29LHpR8c"
     "jaaQ+pA24y97KCDeb0N4jnSuTdh03+fi5PInFdZOux9KZRBKzVSNZynwbYVNuc0zGBRhthbFtxJxl7DRjuWanK6yuNr4"
     "tpVEFtAW99yvCIFcxJz+iYlJKGJ1y7CGq6wHbv9qr8QYU2VEvUzhkSl3J73Rpp8CJcFjpqrz4S4hZcJ5dxFfATc2EcgI"
     "30Y4oM7PHCD+s2YfzqPx32+ukFueXxunjmDPZ8+ksFKVzV+iVaDCMWRSXO+pVCBKUmFk1pzTtxbjShvb1KyCUDrz72TU"
     "ouW/e8ZhzO3I7QIPbSWH8+AiVKUkZjEQriDqRf/4azoY7ZM0NRhTVyGdCKcUpeT9SVjerGIIqz4AOI/od14bB+oLCypP"
     "uppF5F4v4rnLqTuifiIr3kUppnB4mHDo",
     "a grid larger than its size property"},
    // A JPEG whose first block names the orientation twice (the second as a fraction): the
    // import's header reader took the first, the metadata library's reading kept the last, and
    // the photo turned one way in the list and another in its information.
    {"jpeg_header",
     "/9j/4QCyRXhpZgAATU0AKgAAAAgABgEPAAIAAAAGAAAAVgESAAMAAAABAAMAAAESAAUAAAABAAAAXAEbAAUAAAABAAAA"
     "ZAEoAAMAAAABAAIAAIdpAAQAAAABAAAAbAAAAABDYW5vbgAAAABIAAAAAQAAAEgAAAABAAOIJwADAAAAAgBkAMiQAAAH"
     "AAAABDAyMzKQAwACAAAAFAAAAJYAAAAAMjAyMzowNzoxNCAxODozMDowNQD/wAALCAAQABABAREA/9oACAEBAAA/AP/Z",
     "an orientation written twice"},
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
