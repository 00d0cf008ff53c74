/*
 * Checks Sha256 against known digests, then takes the one-shot Sha256::of as the reference for
 * feeding the same data through update and finish. Only the first test ties the results to the
 * standard; the second shows that the way the input is cut makes no difference.
 */
#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>

namespace orvanta {
namespace {

QByteArray hex(const Sha256::Digest& digest)
{
    return QByteArray(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size()))
        .toHex();
}

TEST(Sha256, MatchesTheStandardTestVectors)
{
    struct Case {
        QByteArray input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {QByteArray(1'000'000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        const auto digest = Sha256::of(c.input);
        ASSERT_TRUE(digest);
        EXPECT_EQ(hex(*digest), QByteArray(c.digest)) << c.input.left(20).constData();
    }
}

TEST(Sha256, PiecewiseFeedingGivesTheOneShotDigestAndFinishesOnce)
{
    QByteArray data(200'003, Qt::Uninitialized);
    // 131 is odd, so the bytes run through all 256 values before they repeat: 7, 138, 13 and so
    // on.
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char((i * 131 + 7) & 0xff);
    const auto whole = Sha256::of(data);
    ASSERT_TRUE(whole);

    // SHA-256 works on 64-byte blocks, so 63 and 65 leave a partial block to carry from one update
    // to the next, while 64 leaves none. The last size feeds everything in one call.
    for (qsizetype piece : {1, 63, 64, 65, 4096, 200'003}) {
        Sha256 hasher;
        // The last piece is shorter when the size does not divide the data: with 4096 it has 3395
        // bytes.
        for (qsizetype at = 0; at < data.size(); at += piece)
            hasher.update(QByteArrayView(data).sliced(at, std::min(piece, data.size() - at)));
        const auto digest = hasher.finish();
        ASSERT_TRUE(digest);
        EXPECT_EQ(*digest, *whole) << "piece " << piece;
        EXPECT_FALSE(hasher.finish()) << "a spent hasher must not give a second digest";
    }
}

} // namespace
} // namespace orvanta
