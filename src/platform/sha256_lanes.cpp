/*
 * Advances several independent SHA-256 messages, one per lane, sharing vector kernels where enough
 * lanes have work. feed() records a piece and keeps a pointer to its whole blocks, hash()
 * compresses as many blocks as every busy lane can supply, and finish() compresses what is left,
 * pads and returns the digest. The state is stored as eight rows with one word per lane, the
 * layout the vector kernels load directly; compressLane() gathers and scatters one column when a
 * lane runs alone. A fed buffer must stay unchanged until its blocks are compressed.
 */
#include "platform/sha256_lanes.h"

#include "platform/sha256_lane_kernels.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orvanta {

namespace sha256_lanes {

const std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

const std::uint32_t kInitialHash[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

namespace {

// n must lie between 1 and 31, since a shift by 32 would be undefined; the callers here stay
// within 2 to 25.
constexpr std::uint32_t ror(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// Independent of the processor's byte order and of alignment: the bytes 00 00 01 00 give 256.
std::uint32_t loadBigEndian(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

} // namespace

void compressOne(std::uint32_t* state, const std::uint8_t* data, std::size_t blocks)
{
    for (std::size_t b = 0; b < blocks; ++b, data += 64) {
        std::uint32_t w[64];
        for (int t = 0; t < 16; ++t)
            w[t] = loadBigEndian(data + 4 * t);
        for (int t = 16; t < 64; ++t) {
            const std::uint32_t s0 = ror(w[t - 15], 7) ^ ror(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const std::uint32_t s1 = ror(w[t - 2], 17) ^ ror(w[t - 2], 19) ^ (w[t - 2] >> 10);
            // Additions wrap modulo 2^32, as the algorithm requires, which unsigned arithmetic
            // guarantees.
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        std::uint32_t a = state[0], bb = state[1], c = state[2], d = state[3], e = state[4],
                      f = state[5], g = state[6], h = state[7];
        for (int t = 0; t < 64; ++t) {
            const std::uint32_t t1 = h + (ror(e, 6) ^ ror(e, 11) ^ ror(e, 25)) +
                                     ((e & f) ^ (~e & g)) + kRoundConstants[t] + w[t];
            const std::uint32_t t2 =
                (ror(a, 2) ^ ror(a, 13) ^ ror(a, 22)) + ((a & bb) ^ (a & c) ^ (bb & c));
            // Moved from the back to the front so that each word is copied before it is
            // overwritten; e must take d before d becomes c.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = bb;
            bb = a;
            a = t1 + t2;
        }
        state[0] += a;
        state[1] += bb;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

} // namespace sha256_lanes

namespace {

// Asked once and remembered, as compressLane() needs the answer for each call. SSE4.1 is tested as
// well because compressShaNi() blends with it.
bool hasShaInstructions()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
    }();
    return has;
}

// With the SHA instructions one message runs faster alone than in lock-step with fewer than
// this many busy lanes of 16 (or of 8, which a processor with them is never given).
constexpr int kFewestBusyForLockStep = 8;

} // namespace

// AVX-512 needs both parts: the byte shuffle of the kernel belongs to avx512bw, the rest to
// avx512f.
bool Sha256Lanes::runs(Kernel kernel)
{
    __builtin_cpu_init();
    if (kernel == Kernel::avx512)
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return __builtin_cpu_supports("avx2");
}

std::optional<Sha256Lanes::Kernel> Sha256Lanes::widest()
{
    // Listed from the widest down, so the first that runs is the answer.
    for (Kernel kernel : {Kernel::avx512, Kernel::avx2})
        if (runs(kernel))
            return kernel;
    return std::nullopt;
}

// The two vectors are sized from m_laneCount, so that member must be declared before them.
Sha256Lanes::Sha256Lanes(Kernel kernel)
    : m_kernel(kernel)
    , m_laneCount(laneCount(kernel))
    , m_state(std::size_t(8 * m_laneCount))
    , m_lanes(std::size_t(m_laneCount))
{
    for (int lane = 0; lane < m_laneCount; ++lane)
        start(lane);
}

// Drops whatever the lane held, including blocks not compressed yet, and sets its column to the
// initial hash value. The other lanes are not touched.
void Sha256Lanes::start(int lane)
{
    m_lanes[std::size_t(lane)] = Lane{};
    for (int j = 0; j < 8; ++j)
        m_state[std::size_t(j * m_laneCount + lane)] = sha256_lanes::kInitialHash[j];
}

void Sha256Lanes::compressLane(int lane, const std::uint8_t* data, std::size_t blocks)
{
    std::uint32_t words[8];
    // Word j of a lane lies one row after word j - 1: with 8 lanes, lane 3 owns the entries 3, 11,
    // 19 and so on up to 59.
    for (int j = 0; j < 8; ++j)
        words[j] = m_state[std::size_t(j * m_laneCount + lane)];
    if (hasShaInstructions())
        sha256_lanes::compressShaNi(words, data, blocks);
    else
        sha256_lanes::compressOne(words, data, blocks);
    for (int j = 0; j < 8; ++j)
        m_state[std::size_t(j * m_laneCount + lane)] = words[j];
}

// Splits a piece into whole blocks, which stay in the caller's buffer, and a rest of up to 63
// bytes, which is copied. With 40 bytes kept from before, a piece of 100 gives 24 to complete that
// block, then one whole block and a rest of 12.
void Sha256Lanes::feed(int lane, const void* data, std::size_t size)
{
    Lane& l = m_lanes[std::size_t(lane)];
    auto* bytes = static_cast<const std::uint8_t*>(data);
    l.length += size;
    if (l.blocks != 0) { // fed before its piece was taken in: take it in now, alone
        compressLane(lane, l.next, l.blocks);
        l.blocks = 0;
    }
    // The kept rest comes before the new bytes in the message, so its block is completed and
    // compressed first.
    if (l.tailSize != 0) {
        const std::size_t take = std::min(size, 64 - l.tailSize);
        std::memcpy(l.tail.data() + l.tailSize, bytes, take);
        l.tailSize += take;
        bytes += take;
        size -= take;
        // The piece was too short to complete the block; it is wholly in the tail and nothing
        // points to the caller's buffer.
        if (l.tailSize < 64)
            return;
        compressLane(lane, l.tail.data(), 1);
        l.tailSize = 0;
    }
    l.next = bytes;
    l.blocks = size / 64;
    l.tailSize = size % 64;
    // Copied now, so that once the whole blocks are compressed the caller may reuse the buffer.
    std::memcpy(l.tail.data(), bytes + 64 * l.blocks, l.tailSize);
}

void Sha256Lanes::hash()
{
    std::uint32_t busy = 0;
    int busyCount = 0;
    int someBusy = 0;
    std::size_t blocks = std::numeric_limits<std::size_t>::max();
    for (int lane = 0; lane < m_laneCount; ++lane) {
        const Lane& l = m_lanes[std::size_t(lane)];
        if (l.blocks == 0)
            continue;
        busy |= 1u << lane;
        ++busyCount;
        someBusy = lane;
        // The lock-step can go no further than the shortest piece: with 2048, 2048 and 5 blocks
        // waiting it runs 5, and two lanes keep 2043 for the next call.
        blocks = std::min(blocks, l.blocks);
    }
    if (busyCount == 0)
        return;
    // The lock-step would spend most lanes' work on nothing: each busy lane alone, whole.
    if (busyCount == 1 || (busyCount < kFewestBusyForLockStep && hasShaInstructions())) {
        for (int lane = 0; lane < m_laneCount; ++lane) {
            Lane& l = m_lanes[std::size_t(lane)];
            if (l.blocks == 0)
                continue;
            compressLane(lane, l.next, l.blocks);
            l.blocks = 0;
        }
        return;
    }
    const std::uint8_t* data[16];
    for (int lane = 0; lane < m_laneCount; ++lane) {
        const Lane& l = m_lanes[std::size_t(lane)];
        // A lane without work borrows a busy lane's data, which is readable for `blocks` blocks
        // since that is the minimum over the busy lanes. The mask discards what is computed from
        // it.
        data[lane] = l.blocks != 0 ? l.next : m_lanes[std::size_t(someBusy)].next;
    }
    if (m_kernel == Kernel::avx512)
        sha256_lanes::compressAvx512(m_state.data(), data, blocks, busy);
    else
        sha256_lanes::compressAvx2(m_state.data(), data, blocks, busy);
    for (int lane = 0; lane < m_laneCount; ++lane) {
        Lane& l = m_lanes[std::size_t(lane)];
        if (l.blocks == 0)
            continue;
        // Lanes with blocks left keep pointing into their buffer, so they must not be given new
        // bytes in the same place yet.
        l.next += 64 * blocks;
        l.blocks -= blocks;
    }
}

Sha256::Digest Sha256Lanes::finish(int lane)
{
    Lane& l = m_lanes[std::size_t(lane)];
    // Blocks still waiting precede the tail in the message and must go first.
    if (l.blocks != 0)
        compressLane(lane, l.next, l.blocks);
    // The padding: a 1 bit, zeros, and the length in bits as a big-endian 64-bit number.
    std::uint8_t last[128] = {};
    std::memcpy(last, l.tail.data(), l.tailSize);
    last[l.tailSize] = 0x80;
    // The tail, the 0x80 byte and the 8 length bytes must fit: a tail of 55 makes exactly 64,
    // while 56 makes 65 and needs a second block.
    const std::size_t size = l.tailSize + 1 + 8 <= 64 ? 64 : 128;
    const std::uint64_t bits = l.length * 8;
    // Written from the end backwards, lowest byte last; the bytes between 0x80 and the length are
    // already zero.
    for (int i = 0; i < 8; ++i)
        last[size - 1 - std::size_t(i)] = std::uint8_t(bits >> (8 * i));
    compressLane(lane, last, size / 64);

    Sha256::Digest digest{};
    for (int j = 0; j < 8; ++j) {
        const std::uint32_t word = m_state[std::size_t(j * m_laneCount + lane)];
        // Each word goes out highest byte first, whatever the processor's byte order.
        for (int i = 0; i < 4; ++i)
            digest[std::size_t(4 * j + i)] = std::uint8_t(word >> (24 - 8 * i));
    }
    // Leaves the lane ready for a new message, with no length or tail carried over.
    start(lane);
    return digest;
}

} // namespace orvanta
