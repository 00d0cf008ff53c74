#pragma once

namespace orvanta::bench {

// The machine's SHA-256 rate in bytes per second on `cores` cores at once, without reading any
// file (`openssl speed -multi`); 0 when openssl is missing or prints something unexpected.
// Without SHA instructions this, not reading, bounds every full-content hashing run.
double opensslSha256RateAllCores(int cores);

} // namespace orvanta::bench
