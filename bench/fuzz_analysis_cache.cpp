// Fuzzes the analysis cache's property list reader and writer with mutated caches.
//   fuzz_analysis_cache [inputs] [seed] [--seconds N] [--hang-ms M]
//   (a million inputs by default; one input over M ms, 1000 by default, is a hang)
#include "support/app_fuzz_targets.h"

int main(int argc, char** argv)
{
    return orvanta::test::fuzzMain(argc, argv, orvanta::test::analysisCacheFuzzTarget);
}
