#pragma once

// A deterministic mutation fuzzer for the vCard reader and writer: inputs are the committed
// fixtures mutated by bit flips, splices, cuts, repeats and injected delimiters. Each input is
// parsed, written back (which must give the same bytes), turned into contacts, and its cards'
// lines are moved between versions and merged into each other.

#include "support/fuzz_engine.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvanta::test {

struct VCardFuzzOutcome {
    std::int64_t inputs = 0;
    std::int64_t cards = 0;          // valid cards read in all inputs
    std::int64_t malformedCards = 0; // skipped ones
    std::int64_t slowestMicros = 0;  // the longest single input
    QByteArray slowestInput;
    std::optional<QByteArray> failingInput; // an input that broke a property
    QString failure;
};

// `progress` hears of every input done.
VCardFuzzOutcome fuzzVCards(std::int64_t count, std::uint32_t seed,
                            const std::function<void(std::int64_t done)>& progress = {});

// One input through every step; an empty text when it holds, else what broke.
QString checkVCardInput(const QByteArray& input, std::int64_t* cards = nullptr,
                        std::int64_t* malformed = nullptr);

// The fixtures, a generated address book and the vCard grammar, for bench/fuzz_vcard; its
// summary counts the cards read and the malformed ones skipped.
FuzzTarget vcardFuzzTarget(std::uint32_t seed = 1);

} // namespace orvanta::test
