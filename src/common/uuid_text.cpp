#include "common/uuid_text.h"

#include <QRandomGenerator>

#include <array>
#include <cstdint>
#include <random>

namespace orvanta {

namespace {

// Ids only need to be unique, not unguessable: each thread draws them from its own fast
// generator, seeded once from the system's. (A system draw per id took about 3 µs, which a
// search that makes thousands of groups, or an import of thousands of photos, paid per record.)
std::mt19937_64& idGenerator()
{
    thread_local std::mt19937_64 generator = [] {
        std::array<std::uint32_t, 8> entropy{};
        QRandomGenerator::system()->fillRange(entropy.data(), entropy.size());
        std::seed_seq seed(entropy.begin(), entropy.end());
        return std::mt19937_64(seed);
    }();
    return generator;
}

} // namespace

QString newUuidText()
{
    std::mt19937_64& generator = idGenerator();
    std::uint64_t high = generator();
    std::uint64_t low = generator();
    // Version 4 (random), variant 1.
    high = (high & ~0xf000ull) | 0x4000ull;
    low = (low & ~(0xc0ull << 56)) | (0x80ull << 56);
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString text(36, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    int at = 0;
    auto put = [&](std::uint64_t value, int nibbles) {
        for (int k = nibbles - 1; k >= 0; --k)
            out[at++] = digits[(value >> (4 * k)) & 0xf];
    };
    put(high >> 32, 8);
    out[at++] = u'-';
    put(high >> 16, 4);
    out[at++] = u'-';
    put(high, 4);
    out[at++] = u'-';
    put(low >> 48, 4);
    out[at++] = u'-';
    put(low, 12);
    return text;
}

} // namespace orvanta
