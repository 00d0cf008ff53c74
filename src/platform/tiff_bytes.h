#pragma once

#include <QByteArray>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace orvanta {

// Bounds-checked reading of TIFF-structured bytes (IFD entries of 12 bytes: tag, type, count,
// value or offset). Offsets count from the start of the buffer. Reads past the end give
// absent values, never a read outside the buffer.
class TiffBytes {
public:
    enum class Order { little, big };

    TiffBytes(QByteArray data, Order order)
        : data_(std::move(data))
        , order_(order)
    {
    }

    std::optional<std::uint16_t> u16(qint64 offset) const;
    std::optional<std::uint32_t> u32(qint64 offset) const;

    // The value of the IFD entry that starts at `entryOffset`: text for ASCII (up to the first
    // NUL), qint64 for whole numbers, double for rationals and floats, a QVariantList when the
    // count is above one, QByteArray for undefined bytes. Invalid for unknown types or values
    // that lie outside the buffer.
    QVariant entryValue(qint64 entryOffset) const;

private:
    std::optional<QByteArray> bytes(qint64 offset, qint64 length) const;

    QByteArray data_;
    Order order_;
};

} // namespace orvanta
