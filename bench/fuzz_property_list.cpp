// Fuzzes the property-list reader, binary and XML, with mutated files as devices and this program
// write them.
//   fuzz_property_list [inputs] [seed] [--seconds N] [--hang-ms M]
//   (a million inputs by default; one input over M ms, 1000 by default, is a hang)
#include "support/reader_fuzz.h"

int main(int argc, char** argv)
{
    return orvanta::test::fuzzMain(argc, argv, orvanta::test::propertyListFuzzTarget);
}
