#pragma once

#include <QStringList>

namespace orvanta::bench {

// Hashes the files the way a duplicate run does (HashingService::sha256OfFiles) and returns
// how many were hashed: the reference the duplicate figures are held to.
qsizetype hashAsADuplicateRun(const QStringList& paths);

// The same through sha256OfFile, HashingService::kFilesHashedAtOnce files at a time: the road
// without SIMD lanes.
qsizetype hashOneByOne(const QStringList& paths);

// The machine's SHA-256 rate in bytes per second on `cores` cores at once, without reading any
// file (`openssl speed -multi`); 0 when openssl is missing or prints something unexpected.
// Without SHA instructions this, not reading, bounds every full-content hashing run.
double opensslSha256RateAllCores(int cores);

} // namespace orvanta::bench
