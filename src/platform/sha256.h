#pragma once

#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace orvanta {

// Incremental SHA-256 (FIPS 180-4). Feed bytes with update(), then take the digest once with
// finish(). Any failure of the underlying library makes finish() give nothing, so a caller
// never mistakes a broken computation for a digest.
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, std::size_t size);
    void update(QByteArrayView data) { update(data.data(), static_cast<std::size_t>(data.size())); }

    // The digest of everything fed so far; nothing after a failure. The object is spent
    // afterwards: further updates are ignored and another finish() gives nothing.
    std::optional<Digest> finish();

    // One-shot digest of a buffer.
    static std::optional<Digest> of(QByteArrayView data);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace orvanta
