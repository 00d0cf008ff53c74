#pragma once

// A deterministic mutation fuzzer for the MP4 and QuickTime header reader, which every imported
// video passes through: inputs are movies as phones and cameras write them (their media cut
// short, which the reader never reads), mutated by the engine with the boxes and parameter-set
// bytes of the format. Each input is read twice as the import reads it; the answer must be the
// same both times and hold only values the import can take.

#include "support/fuzz_engine.h"

#include <QByteArray>
#include <QString>

namespace orvanta::test {

// One input through the reader; an empty text when it holds, else what broke.
QString checkMovieHeaderInput(const QByteArray& input);

// The seeds are written through the ffmpeg command (none without it); the summary counts the
// inputs answered and the most frequent boxes that declined the others.
FuzzTarget movieHeaderFuzzTarget();

} // namespace orvanta::test
