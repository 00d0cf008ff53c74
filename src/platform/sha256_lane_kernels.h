#pragma once

// The SHA-256 compression function (FIPS 180-4, section 6.2.2) over several messages at once.
// Each vector kernel lives in a file of its own, compiled for its instruction set; the caller
// picks one the processor runs. This header holds plain declarations only, so that nothing
// compiled for one instruction set leaks into code that runs on a processor without it.

#include <cstddef>
#include <cstdint>

namespace orvanta::sha256_lanes {

// The round constants K0 … K63 and the initial hash value H(0).
extern const std::uint32_t kRoundConstants[64];
extern const std::uint32_t kInitialHash[8];

// One message: `state` (8 words) takes `blocks` consecutive 64-byte blocks from `data`.
void compressOne(std::uint32_t* state, const std::uint8_t* data, std::size_t blocks);

// The same with the SHA instructions (SHA-NI), for a processor that has them.
void compressShaNi(std::uint32_t* state, const std::uint8_t* data, std::size_t blocks);

// L messages in lock-step, L = 8 (AVX2) or 16 (AVX-512). `state` holds 8 rows of L words: row j
// is word j of every lane. Lane l takes `blocks` consecutive blocks from data[l]. Lanes whose bit
// in `lanes` is clear keep their state; their data pointer must still be readable for `blocks`
// blocks (point it at a busy lane's data).
void compressAvx2(std::uint32_t* state, const std::uint8_t* const* data, std::size_t blocks,
                  std::uint32_t lanes);
void compressAvx512(std::uint32_t* state, const std::uint8_t* const* data, std::size_t blocks,
                    std::uint32_t lanes);

} // namespace orvanta::sha256_lanes
