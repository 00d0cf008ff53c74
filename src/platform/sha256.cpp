/*
 * Computes SHA-256 through OpenSSL's EVP interface, with a single flag carrying the health of the
 * computation. A successful initialisation sets Context::ok, and a failed update or the call to
 * finish() clears it. Both update() and finish() test it first, so an error in the middle surfaces
 * as a missing digest at the end.
 */
#include "platform/sha256.h"

#include <openssl/evp.h>

namespace orvanta {

namespace {

// Fetched once: an explicit fetch avoids the provider lookup that EVP_sha256() costs on every
// initialisation, which matters when thousands of small files are hashed.
const EVP_MD* sha256Algorithm()
{
    // Initialised once even with several threads, and kept for the life of the process. A failed
    // fetch is kept too: each later Context then starts with ok false.
    static EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return algorithm;
}

} // namespace

struct Sha256::Context {
    EVP_MD_CTX* ctx = nullptr;
    bool ok = false;

    Context()
    {
        ctx = EVP_MD_CTX_new();
        const EVP_MD* md = sha256Algorithm();
        ok = ctx && md && EVP_DigestInit_ex(ctx, md, nullptr) == 1;
    }
    ~Context() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256()
    : m_context(std::make_unique<Context>())
{
}
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(const void* data, std::size_t size)
{
    // m_context is null in an object that was moved from, so using one is harmless and yields no
    // digest.
    if (!m_context || !m_context->ok || size == 0)
        return;
    if (EVP_DigestUpdate(m_context->ctx, data, size) != 1)
        m_context->ok = false;
}

std::optional<Sha256::Digest> Sha256::finish()
{
    if (!m_context || !m_context->ok)
        return std::nullopt;
    // Cleared before finalising, so the object is spent whether or not the final step succeeds.
    m_context->ok = false;
    Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context->ctx, digest.data(), &length) != 1 || length != digest.size())
        return std::nullopt;
    return digest;
}

std::optional<Sha256::Digest> Sha256::of(QByteArrayView data)
{
    Sha256 hasher;
    hasher.update(data);
    return hasher.finish();
}

} // namespace orvanta
