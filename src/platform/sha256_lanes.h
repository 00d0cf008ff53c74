#pragma once

#include "platform/sha256.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvanta {

// SHA-256 of several independent messages at once, one per SIMD lane: 16 with AVX-512, 8 with
// AVX2. Without SHA instructions a processor hashes one message at a fraction of the speed its
// vector units allow; lanes in lock-step use them whole.
//
// Each lane holds one message at a time. Feed a lane its next piece, let hash() take in whole
// blocks of every lane in lock-step until one of them has none left, and feed that lane again
// or finish it. A lane is fed only while it is hungry (its piece taken in).
class Sha256Lanes {
public:
    enum class Kernel { avx2, avx512 };

    // Whether this processor (and the system, for the wider registers) runs `kernel`.
    static bool runs(Kernel kernel);
    // The widest kernel this processor runs; nothing when it runs neither.
    static std::optional<Kernel> widest();
    static int laneCount(Kernel kernel) { return kernel == Kernel::avx512 ? 16 : 8; }

    explicit Sha256Lanes(Kernel kernel);

    Kernel kernel() const { return m_kernel; }
    int lanes() const { return m_laneCount; }

    // Starts a new message in `lane`; whatever it held is dropped.
    void start(int lane);
    // The lane's next bytes. Whole blocks are read from `data` by the following hash() calls, so
    // they stay valid until the lane is hungry again; the rest is copied now.
    void feed(int lane, const void* data, std::size_t size);
    bool hungry(int lane) const { return m_lanes[std::size_t(lane)].blocks == 0; }
    // Takes in whole blocks of every lane that has some, in lock-step, until at least one of them
    // is hungry. Does nothing when every lane is hungry.
    void hash();
    // The digest of everything fed to `lane` since start(); the lane is then free.
    Sha256::Digest finish(int lane);

private:
    struct Lane {
        const std::uint8_t* next = nullptr; // whole blocks not yet taken in
        std::size_t blocks = 0;
        std::array<std::uint8_t, 64> tail{}; // a partial block, copied
        std::size_t tailSize = 0;
        std::uint64_t length = 0; // bytes fed since start()
    };

    // One lane's blocks through the one-message compression (its words sit in a column).
    void compressLane(int lane, const std::uint8_t* data, std::size_t blocks);

    Kernel m_kernel;
    int m_laneCount;
    std::vector<std::uint32_t> m_state; // 8 rows of one word per lane
    std::vector<Lane> m_lanes;
};

} // namespace orvanta
