// Fuzzes the vCard reader and writer with mutated fixtures: each input is parsed, written back
// (which must give the same bytes), turned into contacts, moved between versions and merged.
//   fuzz_vcard [inputs] [seed] [--seconds N] [--hang-ms M]
//   (a million inputs by default; one input over M ms, 1000 by default, is a hang)
#include "support/vcard_fuzz.h"

int main(int argc, char** argv)
{
    return orvanta::test::fuzzMain(argc, argv, [] { return orvanta::test::vcardFuzzTarget(); });
}
