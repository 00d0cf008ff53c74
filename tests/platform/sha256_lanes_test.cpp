/*
 * Compares the multi-lane SHA-256 code with the digests of Sha256::of, at three levels: the
 * one-message compressions on blocks padded by hand, the lanes of Sha256Lanes, and whole files
 * through Sha256Files. A lane is fed while it is hungry, hash() works on what the lanes hold, and
 * finish() gives the digest and leaves the lane ready for its next message. The lane and file
 * tests run once per kernel and are skipped where the processor lacks it.
 */
#include "platform/sha256_files.h"
#include "platform/sha256_lane_kernels.h"
#include "platform/sha256_lanes.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <mutex>
#include <random>
#include <set>

#include <sys/stat.h>

namespace orvanta {
namespace {

using Kernel = Sha256Lanes::Kernel;

// The same size and seed give the same bytes in every run, so a failure can be repeated.
QByteArray laneNoise(qsizetype size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

// Gives an empty text if hashing fails, which can never equal the 64 hex digits of a real digest.
QByteArray openSslHex(const QByteArray& message)
{
    const auto digest = Sha256::of(message);
    return digest ? QByteArray(reinterpret_cast<const char*>(digest->data()), 32).toHex()
                  : QByteArray();
}

QByteArray digestHex(const Sha256::Digest& digest)
{
    return QByteArray(reinterpret_cast<const char*>(digest.data()), 32).toHex();
}

// The one-message compressions that take a lane's tail and its last blocks, and busy lanes alone
// when few are busy: the plain one everywhere, the SHA instructions where the processor has them.
TEST(Sha256OneMessage, PlainAndShaInstructionCompressionsGiveOpenSslsDigest)
{
    using Compress = void (*)(std::uint32_t*, const std::uint8_t*, std::size_t);
    std::vector<Compress> compressions = {sha256_lanes::compressOne};
    __builtin_cpu_init();
    // Calling the SHA version on a processor without these instructions would end the program, so
    // it joins the list only after both checks.
    if (__builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1"))
        compressions.push_back(sha256_lanes::compressShaNi);
    // 55 bytes are the most that fit in one block with their padding, as 55 + 1 + 8 = 64; 56 bytes
    // already need a second block.
    for (const qsizetype length : {0, 55, 56, 64, 1000, 100'000}) {
        const QByteArray message = laneNoise(length, unsigned(length));
        // The compressions take whole blocks only, so the padding is added here: one 0x80 byte,
        // zeros until 8 bytes of the block are left, then the length in bits. For 56 bytes that is
        // 448, ending in 01 c0.
        QByteArray padded = message + char(0x80);
        while (padded.size() % 64 != 56)
            padded.append(char(0));
        for (int i = 7; i >= 0; --i)
            padded.append(char(std::uint64_t(length) * 8 >> (8 * i)));
        for (const Compress compress : compressions) {
            std::uint32_t state[8];
            // The compression updates the state in place, so each one needs its own copy of the
            // starting values.
            std::copy(std::begin(sha256_lanes::kInitialHash), std::end(sha256_lanes::kInitialHash),
                      state);
            compress(state, reinterpret_cast<const std::uint8_t*>(padded.constData()),
                     std::size_t(padded.size() / 64));
            Sha256::Digest digest{};
            // The digest lists each word with its high byte first: byte 5 is state[1] shifted
            // right by 16.
            for (int j = 0; j < 32; ++j)
                digest[std::size_t(j)] = std::uint8_t(state[j / 4] >> (24 - 8 * (j % 4)));
            EXPECT_EQ(digestHex(digest), openSslHex(message))
                << length << " bytes, " << (compress == compressions[0] ? "plain" : "SHA-NI");
        }
    }
}

class LaneKernel : public testing::TestWithParam<Kernel> {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so no test reaches instructions the
        // processor lacks.
        if (!Sha256Lanes::runs(GetParam()))
            GTEST_SKIP() << "this processor does not run the kernel";
    }
};

// Lengths around the block and padding edges, a long one and an empty one, in every lane at
// once; each lane hashes several messages in turn, so lanes end and start again at different
// times, and the pieces they are fed in split blocks unevenly.
TEST_P(LaneKernel, EveryLaneGivesOpenSslsDigestWhateverTheLengthsAndPieces)
{
    const qsizetype lengths[] = {0,   55,  56,  63, 64,   65,     1'048'577, 119,
                                 120, 127, 128, 1,  4095, 70'000, 3,         64 * 9};
    const qsizetype pieces[] = {1, 63, 64, 100, 4096 + 5, 65'536, 1 << 30};
    // The smallest piece feeds single bytes, and the largest exceeds the longest message and so
    // hands it over in one call.
    for (const qsizetype piece : pieces) {
        Sha256Lanes lanes(GetParam());
        const int count = lanes.lanes();
        // Lane l hashes the messages l, l + 5, l + 10 of the table, one after the other.
        struct Lane {
            int round = 0;
            QByteArray message;
            qsizetype at = 0;
        };
        std::vector<Lane> state(static_cast<std::size_t>(count));
        const auto messageOf = [&](int lane, int round) {
            // Wraps around the 16 lengths: lane 15 in round 2 takes entry 25 % 16 = 9, which is
            // 127 bytes.
            const qsizetype length = lengths[(lane + 5 * round) % std::size(lengths)];
            return laneNoise(length, unsigned(lane * 7 + round));
        };
        for (int l = 0; l < count; ++l)
            state[std::size_t(l)].message = messageOf(l, 0);
        // Counts the lanes that still have messages to finish; a lane leaves after its third.
        int open = count;
        while (open > 0) {
            for (int l = 0; l < count; ++l) {
                Lane& s = state[std::size_t(l)];
                if (s.round == 3 || !lanes.hungry(l))
                    continue;
                // Tested only once the lane is hungry again, so earlier bytes have been taken. An
                // empty message comes here at once and is finished without any feed.
                if (s.at == s.message.size()) {
                    EXPECT_EQ(digestHex(lanes.finish(l)), openSslHex(s.message))
                        << "lane " << l << ", " << s.message.size() << " bytes, pieces of "
                        << piece;
                    s.message = messageOf(l, ++s.round);
                    s.at = 0;
                    // Subtracts 1 when the third message ends and 0 before that.
                    open -= s.round == 3;
                    continue;
                }
                const qsizetype n = std::min(piece, s.message.size() - s.at);
                lanes.feed(l, s.message.constData() + s.at, std::size_t(n));
                s.at += n;
            }
            lanes.hash();
        }
    }
}

TEST_P(LaneKernel, AStartedLaneDropsWhatItHeldAndOthersCarryOn)
{
    Sha256Lanes lanes(GetParam());
    const QByteArray dropped = laneNoise(10'000, 1);
    const QByteArray kept = laneNoise(20'000, 2);
    const QByteArray fresh = laneNoise(130, 3);
    lanes.feed(0, dropped.constData(), std::size_t(dropped.size()));
    // 5,000 bytes are 78 blocks and 8 bytes over, so lane 1 holds part of a block while lane 0 is
    // started anew.
    lanes.feed(1, kept.constData(), 5000);
    lanes.hash();
    lanes.start(0);
    lanes.feed(0, fresh.constData(), std::size_t(fresh.size()));
    lanes.feed(1, kept.constData() + 5000, std::size_t(kept.size() - 5000));
    lanes.hash();
    lanes.hash();
    EXPECT_EQ(digestHex(lanes.finish(0)), openSslHex(fresh));
    EXPECT_EQ(digestHex(lanes.finish(1)), openSslHex(kept));
    // Lane 2 was never fed, and finishing it gives the digest of the empty message.
    EXPECT_EQ(digestHex(lanes.finish(2)), openSslHex(QByteArray()));
}

INSTANTIATE_TEST_SUITE_P(Sha256Lanes, LaneKernel, testing::Values(Kernel::avx2, Kernel::avx512),
                         [](const testing::TestParamInfo<Kernel>& info) {
                             return info.param == Kernel::avx512 ? "Avx512" : "Avx2";
                         });

// A class of its own gives the file tests their own parameter list while they keep the skip from
// LaneKernel.
class FileLanes : public LaneKernel {};

// Files of mixed sizes with some that give no digest among them: a missing file, a folder, a
// regular file whose read fails (/proc/self/mem at address 0) and a FIFO that nobody writes.
TEST_P(FileLanes, HashEveryFileAsOpenSslAndNothingForWhatCannotBeRead)
{
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("fifo"));
    // An ordinary open for reading waits until a writer appears, so code that opened this FIFO
    // that way would hang here.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // The keys are positions in the list, which puts the unreadable entries between readable ones.
    const std::map<int, QByteArray> unreadable = {
        {3, QFile::encodeName(dir.filePath("missing.jpg"))},
        {10, QFile::encodeName(dir.path())},
        {20, "/proc/self/mem"},
        {30, fifo}};
    const qsizetype lengths[] = {0, 65, 1'048'577, 300'000, 64, 5, 2'000'001, 4096};
    std::vector<QByteArray> paths;
    std::vector<std::int64_t> sizes;
    std::map<std::size_t, QByteArray> expected; // empty: no digest
    for (int i = 0; i < 44; ++i) {
        if (unreadable.contains(i)) {
            expected[paths.size()] = QByteArray();
            paths.push_back(unreadable.at(i));
            sizes.push_back(0);
            continue;
        }
        const QByteArray content = laneNoise(lengths[i % std::size(lengths)], unsigned(i));
        const QString path = dir.filePath(QString("f%1.jpg").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
        file.close();
        expected[paths.size()] = openSslHex(content);
        paths.push_back(QFile::encodeName(path));
        sizes.push_back(content.size());
    }

    for (const int threads : {1, 3}) {
        std::mutex mutex;
        // A multiset keeps repeats. Comparing both its size and its number of distinct indexes
        // with the number of paths proves that each file was opened exactly once.
        std::multiset<std::size_t> opened;
        std::map<std::size_t, QByteArray> hashed;
        int calls = 0;
        Sha256Files::Calls handlers;
        handlers.opening = [&](std::size_t i) {
            std::lock_guard lock(mutex);
            opened.insert(i);
        };
        // Unlike `opening`, this handler takes no lock, so it relies on digests being handed over
        // one at a time even with three threads.
        handlers.hashed = [&](std::size_t i, std::optional<Sha256::Digest> digest) {
            ++calls;
            hashed[i] = digest ? digestHex(*digest) : QByteArray();
        };
        // Files without a digest do not make the call fail; they arrive as an empty optional.
        EXPECT_TRUE(Sha256Files::hash(paths, sizes, GetParam(), threads, handlers));
        EXPECT_EQ(calls, int(paths.size()));
        EXPECT_EQ(hashed, expected) << threads << " threads";
        EXPECT_EQ(opened.size(), paths.size());
        EXPECT_EQ(std::set<std::size_t>(opened.begin(), opened.end()).size(), paths.size());
    }
}

TEST_P(FileLanes, AStopHandsOverNothingMore)
{
    QTemporaryDir dir;
    std::vector<QByteArray> paths;
    for (int i = 0; i < 200; ++i) {
        const QString path = dir.filePath(QString("f%1").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(laneNoise(20'000, unsigned(i)));
        paths.push_back(QFile::encodeName(path));
    }
    std::stop_source stop;
    int handed = 0;
    Sha256Files::Calls handlers;
    handlers.hashed = [&](std::size_t, std::optional<Sha256::Digest>) {
        // The stop is asked for from inside the fifth handover. Whatever the two threads have
        // under way by then must not be delivered, so the count stays at 5.
        if (++handed == 5)
            stop.request_stop();
    };
    // The sizes and the `opening` handler are left out here, and the hashing must work without
    // them. False tells the caller that the run was stopped early.
    EXPECT_FALSE(Sha256Files::hash(paths, {}, GetParam(), 2, handlers, stop.get_token()));
    EXPECT_EQ(handed, 5);
}

INSTANTIATE_TEST_SUITE_P(Sha256Files, FileLanes, testing::Values(Kernel::avx2, Kernel::avx512),
                         [](const testing::TestParamInfo<Kernel>& info) {
                             return info.param == Kernel::avx512 ? "Avx512" : "Avx2";
                         });

} // namespace
} // namespace orvanta
