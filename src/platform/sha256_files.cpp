/*
 * Hashes a list of files on a pool of threads and delivers the digests on the calling thread.
 * hash() sorts the indexes, starts the workers and then waits on the Outbox, while each worker
 * claims indexes from Shared, opens the files and drives its own Sha256Lanes until no index is
 * left. A claimed file leads to one posted result, unless a stop request drops it in flight.
 * Shared and the Outbox live in hash()'s frame, so the workers are joined before it returns.
 */
#include "platform/sha256_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>

#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {

namespace {

// Repeats a read that a signal interrupted before it delivered anything. The result may be short
// of `size`, and 0 means the end of the file.
ssize_t readSome(int fd, void* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Results travel from the workers to the calling thread.
struct Outbox {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::pair<std::size_t, std::optional<Sha256::Digest>>> results;
    // Guarded by the mutex like the results, and set before the first worker starts; a later start
    // value could let the reader see zero too early.
    int workersLeft = 0;

    void post(std::size_t i, std::optional<Sha256::Digest> digest)
    {
        {
            std::lock_guard lock(mutex);
            results.emplace_back(i, digest);
        }
        // Notified after the lock is released, so the woken reader does not run straight into a
        // held mutex. One notification is enough because a single thread waits.
        ready.notify_one();
    }
    void workerDone()
    {
        {
            std::lock_guard lock(mutex);
            --workersLeft;
        }
        ready.notify_one();
    }
};

// Holds references to hash()'s arguments and locals, valid because the workers end before that
// call does.
struct Shared {
    const std::vector<QByteArray>& paths;
    const std::vector<std::size_t>& order; // indexes, larger files first
    const Sha256Files::Calls& calls;
    std::stop_token stop;
    std::atomic<std::size_t> next{0};
    Outbox outbox;

    std::optional<std::size_t> claim()
    {
        if (stop.stop_requested())
            return std::nullopt;
        // Relaxed order is enough: the counter must only give each k once, and the data it indexes
        // was complete before the threads started.
        const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
        if (k >= order.size())
            return std::nullopt;
        return order[k];
    }
};

// The read buffers of one worker, in one block on huge pages where the system grants them. Every
// run starts in a fresh process, and a megabyte of fresh small pages per worker costs a page
// fault for each 4 KiB, which on a virtual machine weighs more than the hashing of those bytes.
struct PieceBuffers {
    static constexpr std::size_t kHugePage = 2 * 1024 * 1024;
    std::uint8_t* bytes = nullptr;

    explicit PieceBuffers(std::size_t size)
    {
        // Rounded up because aligned_alloc expects a multiple of the alignment. Sixteen lanes of
        // 128 KiB are exactly 2 MiB; three lanes, 384 KiB, are rounded up to 2 MiB as well.
        const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
        bytes = static_cast<std::uint8_t*>(std::aligned_alloc(kHugePage, rounded));
        // Advice only: if it is refused, the block still works on ordinary pages, so the result is
        // ignored.
        if (bytes)
            ::madvise(bytes, rounded, MADV_HUGEPAGE);
    }
    ~PieceBuffers() { std::free(bytes); }
    PieceBuffers(const PieceBuffers&) = delete;
    PieceBuffers& operator=(const PieceBuffers&) = delete;
};

// One worker's loop. Each pass refills the free lanes, reads a piece for every lane that wants
// one, then lets lanes.hash() advance them together. It returns when no file is left or a stop is
// requested.
void work(Shared& shared, Sha256Lanes::Kernel kernel, int laneCount)
{
    Sha256Lanes lanes(kernel);
    laneCount = std::min(laneCount, lanes.lanes());
    const PieceBuffers buffers(std::size_t(laneCount) * Sha256Files::kPieceSize);
    if (!buffers.bytes) {
        // Without memory no file of this worker's share is read; each is handed over unhashed.
        while (const std::optional<std::size_t> i = shared.claim()) {
            if (shared.calls.opening)
                shared.calls.opening(*i);
            shared.outbox.post(*i, std::nullopt);
        }
        return;
    }
    struct Lane {
        int fd = -1;
        std::size_t index = 0;
    };
    std::vector<Lane> files(static_cast<std::size_t>(laneCount));
    // Closes the lane's file, marks the lane free and posts the result. The lane takes its next
    // file on the following pass.
    const auto end = [&](int lane, std::optional<Sha256::Digest> digest) {
        Lane& l = files[std::size_t(lane)];
        ::close(l.fd);
        l.fd = -1;
        shared.outbox.post(l.index, digest);
    };

    bool claiming = true;
    for (;;) {
        int busy = 0;
        for (int lane = 0; lane < laneCount; ++lane) {
            Lane& l = files[std::size_t(lane)];
            // A loop, not a single test: a file that cannot be opened gets its empty result at
            // once and the lane tries the next index.
            while (l.fd < 0 && claiming) {
                const std::optional<std::size_t> i = shared.claim();
                if (!i) {
                    claiming = false;
                    break;
                }
                // Called from several workers at once, so the callback must cope with concurrent
                // calls.
                if (shared.calls.opening)
                    shared.calls.opening(*i);
                l.index = *i;
                l.fd = Sha256Files::openRegularFile(shared.paths[*i]);
                if (l.fd < 0)
                    shared.outbox.post(*i, std::nullopt);
                else
                    lanes.start(lane);
            }
            // A lane that is not hungry still has blocks pointing into its buffer; reading now
            // would overwrite bytes not hashed yet. It counts as busy so that the loop goes on.
            if (l.fd < 0 || !lanes.hungry(lane)) {
                busy += l.fd >= 0;
                continue;
            }
            std::uint8_t* buffer = buffers.bytes + std::size_t(lane) * Sha256Files::kPieceSize;
            const ssize_t n = readSome(l.fd, buffer, Sha256Files::kPieceSize);
            if (n < 0) {
                end(lane, std::nullopt); // a partial read must not pass for the file's content
            } else if (n == 0) {
                end(lane, lanes.finish(lane));
            } else {
                lanes.feed(lane, buffer, std::size_t(n));
                ++busy;
            }
        }
        // busy may be 0 while claiming is still true, when every open file ended in this pass;
        // another pass then refills the lanes.
        if (shared.stop.stop_requested() || (busy == 0 && !claiming))
            break;
        lanes.hash();
    }
    // Files are still open here only after a stop request; they are closed without a result.
    for (Lane& l : files)
        if (l.fd >= 0)
            ::close(l.fd);
}

} // namespace

int Sha256Files::openRegularFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat info {};
    // Checked on the descriptor, not the path, so the file tested is the very one that will be
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Non-blocking mode was needed for the open alone; the reads go back to blocking.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

std::optional<Sha256Lanes::Kernel> Sha256Files::worthwhileKernel()
{
    if (Sha256Lanes::runs(Sha256Lanes::Kernel::avx512))
        return Sha256Lanes::Kernel::avx512;
    __builtin_cpu_init();
    if (Sha256Lanes::runs(Sha256Lanes::Kernel::avx2) && !__builtin_cpu_supports("sha"))
        return Sha256Lanes::Kernel::avx2;
    return std::nullopt;
}

bool Sha256Files::hash(const std::vector<QByteArray>& paths, const std::vector<std::int64_t>& sizes,
                       Sha256Lanes::Kernel kernel, int threads, const Calls& calls,
                       std::stop_token stop)
{
    const std::size_t count = paths.size();
    if (count == 0)
        return !stop.stop_requested();
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Sizes that do not match the paths in number are ignored and the files keep their given
    // order. Equal sizes keep it too, as the sort is stable.
    if (sizes.size() == count)
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });

    // Few files are spread over the workers rather than packed into the lanes of one.
    const int lanes = Sha256Lanes::laneCount(kernel);
    const int workers = int(std::clamp<std::size_t>(count, 1, std::size_t(std::max(threads, 1))));
    // The files per worker, rounded up and capped at the kernel's lanes: 20 files on 8 workers
    // give (20 + 7) / 8 = 3 lanes each, while 100 files on 4 workers give 25, cut to 16 for a
    // sixteen-lane kernel.
    const int lanesEach = int(std::min<std::size_t>(lanes, (count + workers - 1) / workers));

    Shared shared{paths, order, calls, stop};
    shared.outbox.workersLeft = workers;
    std::vector<std::jthread> pool;
    pool.reserve(std::size_t(workers));
    for (int w = 0; w < workers; ++w)
        pool.emplace_back([&shared, kernel, lanesEach] {
            work(shared, kernel, lanesEach);
            shared.outbox.workerDone();
        });

    std::size_t handed = 0;
    std::unique_lock lock(shared.outbox.mutex);
    for (;;) {
        // Results come before the worker count: the last worker may finish with results still
        // queued, so the loop ends only once the queue is empty too.
        shared.outbox.ready.wait(
            lock, [&] { return !shared.outbox.results.empty() || shared.outbox.workersLeft == 0; });
        if (shared.outbox.results.empty())
            break;
        auto [i, digest] = shared.outbox.results.front();
        shared.outbox.results.pop_front();
        if (stop.stop_requested())
            continue; // drained, never handed over
        // The callback runs unlocked, so a slow one does not keep the workers from posting.
        lock.unlock();
        if (calls.hashed)
            calls.hashed(i, digest);
        ++handed;
        lock.lock();
    }
    lock.unlock();
    // Joins the workers. The count can reach zero while the last one is still inside notify_one()
    // on the outbox.
    pool.clear();
    // A stop that arrives after the last result was handed over still counts as a complete run.
    return handed == count;
}

} // namespace orvanta
