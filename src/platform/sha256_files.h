#pragma once

#include "platform/sha256.h"
#include "platform/sha256_lanes.h"

#include <QByteArray>

#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

namespace orvanta {

// SHA-256 of many files, several at once on every core: each worker keeps one file in each SIMD
// lane of a Sha256Lanes, reads the next piece of whichever file its lane has taken in, and starts
// the next file in a lane as soon as one ends.
class Sha256Files {
public:
    // The kernel that beats hashing files one at a time through OpenSSL on this processor:
    // AVX-512 always; AVX2 only without SHA instructions, which OpenSSL uses and which run one
    // message faster than eight AVX2 lanes. Nothing when neither holds.
    static std::optional<Sha256Lanes::Kernel> worthwhileKernel();

    // `path` opened for reading to its end, only when it is a regular file; -1 for anything
    // else. Opening without blocking keeps a FIFO from stalling the reader, and refusing devices
    // keeps /dev/zero from being hashed forever.
    static int openRegularFile(const QByteArray& path);

    // Bytes read from a file at a time, into one buffer per lane reused from file to file: the
    // sixteen lanes of a worker fill one 2 MiB huge page.
    static constexpr std::size_t kPieceSize = 128 * 1024;

    struct Calls {
        // On a worker, just before file i is opened.
        std::function<void(std::size_t i)> opening;
        // On the calling thread, one call at a time, in the order the files end: the digest of
        // file i, or nothing when it is no regular file, cannot be opened or a read failed.
        std::function<void(std::size_t i, std::optional<Sha256::Digest>)> hashed;
    };

    // Hashes the files at `paths` (native encoding) with `kernel` on `threads` workers, larger
    // files first where `sizes` tells them (a long file started last would end alone). Once
    // `stop` is requested no file starts, files in flight are dropped, and no further result is
    // handed over; returns false then.
    static bool hash(const std::vector<QByteArray>& paths, const std::vector<std::int64_t>& sizes,
                     Sha256Lanes::Kernel kernel, int threads, const Calls& calls,
                     std::stop_token stop = {});
};

} // namespace orvanta
