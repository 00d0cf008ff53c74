#include "support/vcard_fuzz.h"

#include <gtest/gtest.h>

#include <QtGlobal>

using namespace orvanta::test;

// A thousand mutated inputs under the sanitizers of the test build; ORVANTA_FUZZ_INPUTS asks
// for more (CI: 10000). bench/fuzz_vcard runs a million in the release build.
TEST(VCardFuzz, MutatedFixturesReadWriteBackAndMergeWithoutHarm)
{
    bool set = false;
    const qint64 asked = qEnvironmentVariableIntValue("ORVANTA_FUZZ_INPUTS", &set);
    const qint64 inputs = set && asked > 0 ? asked : 1'000;
    const VCardFuzzOutcome outcome = fuzzVCards(inputs, 20240601);
    ASSERT_EQ(outcome.inputs, inputs) << outcome.failure.toStdString();
    EXPECT_FALSE(outcome.failingInput)
        << outcome.failure.toStdString() << "\n"
        << outcome.failingInput.value_or(QByteArray()).toBase64().toStdString();
    EXPECT_GT(outcome.cards, inputs);
    EXPECT_GT(outcome.malformedCards, inputs / 10);
}
