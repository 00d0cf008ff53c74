/*
 * Reads fixed-width fields and Exp-Golomb numbers from a borrowed buffer, which must outlive the
 * reader. The failure flag is never cleared, so a caller can read many fields and test failed()
 * once, but must not trust values before that test.
 */
#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace orvanta {

// Reads bits from the most significant down; past the end every read fails.
class BitReader {
public:
    explicit BitReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    bool failed() const { return m_failed; }

    std::uint32_t bits(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_at >= m_bytes.size() * 8) {
                m_failed = true;
                return 0;
            }
            const auto byte = uchar(m_bytes[m_at / 8]);
            value = value << 1 | ((byte >> (7 - m_at % 8)) & 1);
            ++m_at;
        }
        return value;
    }
    bool flag() { return bits(1) != 0; }
    void skip(int count) { bits(count); }

    // Exp-Golomb codes, as parameter sets write most numbers.
    std::uint32_t ue()
    {
        // With n leading zeros the value is 2^n - 1 plus the next n bits: 00101 gives 3 + 1 = 4.
        // At most 31 zeros keep the result within 32 bits.
        int zeros = 0;
        while (!m_failed && !flag())
            if (++zeros > 31) {
                m_failed = true;
                return 0;
            }
        if (m_failed)
            return 0;
        return std::uint32_t((std::uint64_t(1) << zeros) - 1 + bits(zeros));
    }
    std::int32_t se()
    {
        // Codes 1, 2, 3, 4 stand for 1, -1, 2, -2.
        const std::uint32_t code = ue();
        return code & 1 ? std::int32_t((code + 1) / 2) : -std::int32_t(code / 2);
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_failed = false;
};

} // namespace orvanta
