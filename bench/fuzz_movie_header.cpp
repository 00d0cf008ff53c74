// Fuzzes the MP4 and QuickTime header reader of the import with mutated movies as phones and
// cameras write them: each input is read twice, and what it answers must be the same and usable.
//   fuzz_movie_header [inputs] [seed] [--seconds N] [--hang-ms M]
//   (a million inputs by default; one input over M ms, 1000 by default, is a hang)
#include "support/movie_header_fuzz.h"

int main(int argc, char** argv)
{
    return orvanta::test::fuzzMain(argc, argv, orvanta::test::movieHeaderFuzzTarget);
}
