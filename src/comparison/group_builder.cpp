/*
 * Turns scored pairs into groups that share no photo, working on list positions until the last
 * step. buildIndexGroups reads the pairs into two structures: neighbour rows, from which a seed
 * draws its candidates, and an EdgeSet, which answers whether a candidate is linked to a given
 * member. It then goes through the seeds once, and the `used` marks keep a photo that has joined
 * one group out of the others. buildGroups swaps the positions for photos, so the pairs must index
 * the very list passed with them.
 */
#include "comparison/group_builder.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace orvanta {

namespace {

// The unordered pairs of the pair list, each packed into one 64-bit key. Open addressing
// keeps every link test to about one memory access; 0 marks an empty slot (no valid pair
// packs to 0, since a pair never joins a photo with itself).
class EdgeSet {
public:
    explicit EdgeSet(std::size_t expected)
    {
        // A power of two lets a mask wrap the slot number. Twice the expected keys leaves empty
        // slots, which the probe loops need in order to end on an absent key. 100 expected pairs
        // ask for 200 slots and get 256, with a shift of 56.
        const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, expected * 2));
        m_slots.assign(capacity, 0);
        m_mask = capacity - 1;
        m_shift = 64 - std::countr_zero(capacity);
    }

    static std::uint64_t key(std::int64_t a, std::int64_t b)
    {
        // Ordering the two positions gives (7, 3) and (3, 7) the same key, 3 in the upper half and
        // 7 in the lower. Positions must stay below 2^32, or the halves would overlap.
        const auto low = static_cast<std::uint64_t>(std::min(a, b));
        const auto high = static_cast<std::uint64_t>(std::max(a, b));
        return (low << 32) | high;
    }

    void insert(std::uint64_t key)
    {
        for (std::size_t slot = home(key);; slot = (slot + 1) & m_mask) {
            // A repeated pair meets its own key before an empty slot, so it takes no second slot.
            if (m_slots[slot] == key)
                return;
            if (m_slots[slot] == 0) {
                m_slots[slot] = key;
                return;
            }
        }
    }

    bool contains(std::uint64_t key) const
    {
        for (std::size_t slot = home(key);; slot = (slot + 1) & m_mask) {
            if (m_slots[slot] == key)
                return true;
            if (m_slots[slot] == 0)
                return false;
        }
    }

private:
    std::size_t home(std::uint64_t key) const
    {
        // The multiplication mixes best into the high bits, so the shift keeps just those: with
        // 256 slots the top 8 bits give 0 to 255.
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> m_shift) & m_mask;
    }

    std::vector<std::uint64_t> m_slots;
    std::size_t m_mask = 0;
    int m_shift = 0;
};

struct Neighbour {
    std::int64_t index;
    double similarity;
};

// NaN sorts last, so that a malformed score cannot break the ordering.
double sortableSimilarity(double similarity)
{
    return std::isnan(similarity) ? -INFINITY : similarity;
}

} // namespace

std::vector<IndexGroup> buildIndexGroups(std::span<const ScoredPair> pairs, std::int64_t photoCount)
{
    std::vector<IndexGroup> groups;
    if (photoCount < 2 || pairs.empty())
        return groups;
    const auto count = static_cast<std::size_t>(photoCount);
    auto valid = [&](const ScoredPair& pair) {
        return pair.i != pair.j && pair.i >= 0 && pair.j >= 0 && pair.i < photoCount &&
               pair.j < photoCount;
    };

    // Adjacency in compressed rows: each list in the order of the pair list.
    std::vector<std::size_t> offsets(count + 1, 0);
    std::size_t validPairs = 0;
    for (const ScoredPair& pair : pairs) {
        if (!valid(pair))
            continue;
        // Counts go one place to the right so that the running sum turns them into row starts.
        // Three photos with pairs (0,1) and (0,2) count as 0,2,1,1 and sum to 0,2,3,4: photo 0
        // owns entries 0 and 1, photo 1 entry 2, photo 2 entry 3.
        ++offsets[static_cast<std::size_t>(pair.i) + 1];
        ++offsets[static_cast<std::size_t>(pair.j) + 1];
        ++validPairs;
    }
    if (validPairs == 0)
        return groups;
    for (std::size_t k = 0; k < count; ++k)
        offsets[k + 1] += offsets[k];
    std::vector<Neighbour> adjacency(offsets[count]);
    // Write positions, one per row, kept apart so that `offsets` still holds the row starts. The
    // second pass must skip the same pairs as the first, or a row would run into the next.
    std::vector<std::size_t> fill(offsets.begin(), offsets.end() - 1);
    EdgeSet edges(validPairs);
    for (const ScoredPair& pair : pairs) {
        if (!valid(pair))
            continue;
        adjacency[fill[static_cast<std::size_t>(pair.i)]++] = {pair.j, pair.similarity};
        adjacency[fill[static_cast<std::size_t>(pair.j)]++] = {pair.i, pair.similarity};
        edges.insert(EdgeSet::key(pair.i, pair.j));
    }
    auto degree = [&](std::size_t index) { return offsets[index + 1] - offsets[index]; };

    std::vector<std::int64_t> seeds;
    for (std::size_t index = 0; index < count; ++index)
        if (degree(index) > 0)
            seeds.push_back(static_cast<std::int64_t>(index));
    std::sort(seeds.begin(), seeds.end(), [&](std::int64_t a, std::int64_t b) {
        const std::size_t da = degree(static_cast<std::size_t>(a));
        const std::size_t db = degree(static_cast<std::size_t>(b));
        // The tie on position leaves no two seeds equal, so the unstable sort still gives one
        // fixed order.
        return da != db ? da > db : a < b;
    });

    std::vector<char> used(count, 0);
    std::vector<Neighbour> candidates;
    for (const std::int64_t seed : seeds) {
        if (used[static_cast<std::size_t>(seed)])
            continue;
        candidates.clear();
        const auto seedIndex = static_cast<std::size_t>(seed);
        for (std::size_t k = offsets[seedIndex]; k < offsets[seedIndex + 1]; ++k)
            if (!used[static_cast<std::size_t>(adjacency[k].index)])
                candidates.push_back(adjacency[k]);
        used[seedIndex] = 1;
        if (candidates.empty())
            continue;
        std::stable_sort(
            candidates.begin(), candidates.end(), [](const Neighbour& a, const Neighbour& b) {
                return sortableSimilarity(a.similarity) > sortableSimilarity(b.similarity);
            });

        IndexGroup group;
        group.members.push_back(seed);
        double sum = 0;
        for (const Neighbour& candidate : candidates) {
            if (group.members.size() >= kMaximumGroupSize)
                break;
            if (used[static_cast<std::size_t>(candidate.index)])
                continue; // listed twice through a repeated pair, and already a member
            const std::size_t members = group.members.size();
            // Half of the members, rounded up: 1 or 2 members need one link, 3 or 4 need two, 5
            // need three. The link to the seed counts, so the second and third photos join on that
            // alone.
            const std::size_t needed = std::max<std::size_t>(1, (members + 1) / 2);
            std::size_t links = 0;
            for (std::size_t m = 0; m < members && links < needed; ++m) {
                // Stops once the untested members cannot make up the missing links. With 5 members
                // and 3 needed, a link to the seed followed by three misses leaves 1 + 1, so the
                // fifth is not looked up.
                if (links + (members - m) < needed)
                    break;
                if (edges.contains(EdgeSet::key(candidate.index, group.members[m])))
                    ++links;
            }
            // A refused candidate stays unmarked, so it can still seed or join a later group.
            if (links < needed)
                continue;
            group.members.push_back(candidate.index);
            used[static_cast<std::size_t>(candidate.index)] = 1;
            sum += candidate.similarity;
        }
        if (group.members.size() >= 2) {
            // The seed adds no similarity of its own, hence the minus one: members at 0.9 and 0.8
            // give 0.85.
            group.similarityScore = sum / static_cast<double>(group.members.size() - 1);
            groups.push_back(std::move(group));
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const IndexGroup& a, const IndexGroup& b) {
        return a.members.size() > b.members.size();
    });
    return groups;
}

QList<PhotoGroup> buildGroups(const ScoredPairs& pairs, const QList<PhotoItem>& photos,
                              ComparisonMode mode)
{
    // Passing the list's own size as the limit keeps each returned position a valid index into
    // `photos`.
    const std::vector<IndexGroup> indexGroups = buildIndexGroups(
        std::span(pairs.constData(), static_cast<std::size_t>(pairs.size())), photos.size());
    QList<PhotoGroup> groups;
    groups.reserve(static_cast<qsizetype>(indexGroups.size()));
    for (const IndexGroup& group : indexGroups) {
        QList<PhotoItem> members;
        members.reserve(static_cast<qsizetype>(group.members.size()));
        for (const std::int64_t index : group.members)
            members.append(photos[index]);
        groups.append(PhotoGroup(std::move(members), group.similarityScore, mode));
    }
    return groups;
}

} // namespace orvanta
