#pragma once

#include <QStringList>

namespace orvanta::bench {

// Hashes the files the way a duplicate run does, HashingService with kHashingTasks files at
// a time, and returns how many were hashed: the reference the duplicate figures are held to.
qsizetype hashWithHashingTasks(const QStringList& paths);

// The machine's SHA-256 rate in bytes per second on `cores` cores at once, without reading any
// file (`openssl speed -multi`); 0 when openssl is missing or prints something unexpected.
// Without SHA instructions this, not reading, bounds every full-content hashing run.
double opensslSha256RateAllCores(int cores);

} // namespace orvanta::bench
