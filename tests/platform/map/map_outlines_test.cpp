/*
 * Checks that outlines are read on request, shared between callers and kept for later lookups, and
 * that a folder without data yields a null set and is remembered as unavailable.
 */
#include "platform/map/map_outlines.h"

#include "platform/map/gshhg_reader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace orvanta {
namespace {

TEST(MapOutlines, ReadsEachResolutionOnceAndReportsMissingData)
{
    MapOutlines outlines(GshhgReader::defaultFolder());
    EXPECT_EQ(outlines.cached(OutlineResolution::crude), nullptr) << "nothing read before asked";
    QFuture<MapOutlines::SetPtr> first = outlines.load(OutlineResolution::crude);
    QFuture<MapOutlines::SetPtr> second = outlines.load(OutlineResolution::crude);
    const MapOutlines::SetPtr set = first.result();
    ASSERT_NE(set, nullptr);
    // Pointers are compared, so an equal set from a second read would fail here.
    EXPECT_EQ(second.result(), set);
    EXPECT_EQ(outlines.cached(OutlineResolution::crude), set);
    EXPECT_FALSE(outlines.isUnavailable(OutlineResolution::crude));

    QTemporaryDir empty;
    MapOutlines missing(empty.path());
    // Taking the result waits for the load to finish, so the flag is checked after it.
    EXPECT_EQ(missing.load(OutlineResolution::low).result(), nullptr);
    EXPECT_TRUE(missing.isUnavailable(OutlineResolution::low));
}

} // namespace
} // namespace orvanta
