// Fuzzes the cleanup history's reader and writer with mutated histories the application wrote.
//   fuzz_history [inputs] [seed] [--seconds N] [--hang-ms M]
//   (a million inputs by default; one input over M ms, 1000 by default, is a hang)
#include "support/app_fuzz_targets.h"

int main(int argc, char** argv)
{
    return orvanta::test::fuzzMain(argc, argv, orvanta::test::historyFuzzTarget);
}
