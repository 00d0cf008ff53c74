// Fuzzes the settling of organiser journals left by a crash, with mutated journals of real runs.
//   fuzz_journal [inputs] [seed] [--seconds N] [--hang-ms M]
//   (a million inputs by default; one input over M ms, 1000 by default, is a hang)
#include "support/app_fuzz_targets.h"

int main(int argc, char** argv)
{
    return orvanta::test::fuzzMain(argc, argv, orvanta::test::journalFuzzTarget);
}
