#include "contacts/similar_names.h"

#include "contacts/equal_keys.h"

#include <QHashFunctions>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

namespace orvanta {

namespace {

// Names are indexed by their deletion forms up to this length; longer ones, rare in an address
// book, are compared directly with the names near their length.
constexpr std::size_t kIndexedLength = 64;
constexpr std::size_t kShortestPairable = 3;
constexpr int kLargestIndexedDistance = 2;
// Forms are grouped in parts of about this many, which stay in the processor's cache.
constexpr std::size_t kPartSize = 1 << 13;

// The forms of a sequence with exactly `deletions` (0, 1 or 2) elements left out whose first
// element is the sequence's element `lead` (0, 1 or 2: the ones before it left out), as 32-bit
// hashes. With the polynomial prefix hashes P of the sequence, leaving out p changes P[n] by
// (P[p] - P[p+1]) * B^(n-p-1), and leaving out p < q by (P[p] - P[p+1]) * B^(n-p-2) plus the
// change for q alone; so each form costs an addition and a multiplication that spreads it
// over the hash.
class DeletionForms {
public:
    // How many forms `of` gives for a sequence of `length`.
    static std::size_t count(std::size_t length, int deletions, std::size_t lead)
    {
        if (deletions == 0)
            return lead == 0 ? 1 : 0;
        if (deletions == 1)
            return lead == 0 ? length - 1 : lead == 1 ? 1 : 0;
        return lead == 0 ? (length - 1) * (length - 2) / 2 : lead == 1 ? length - 2 : 1;
    }

    template <typename Emit>
    void of(std::span<const std::uint32_t> sequence, int deletions, std::size_t lead, Emit emit)
    {
        constexpr std::uint64_t base = 0x100000001b3ull;
        const std::size_t n = sequence.size();
        m_prefix.resize(n + 1);
        m_power.resize(n + 1);
        m_prefix[0] = 0;
        m_power[0] = 1;
        for (std::size_t i = 0; i < n; ++i) {
            m_prefix[i + 1] = m_prefix[i] * base + sequence[i] + 1;
            m_power[i + 1] = m_power[i] * base;
        }
        const std::uint64_t whole = m_prefix[n];
        auto hash = [](std::uint64_t form) {
            return static_cast<std::uint32_t>(((form ^ (form >> 29)) * 0xbf58476d1ce4e5b9ull) >>
                                              32);
        };
        if (deletions == 0) {
            if (lead == 0)
                emit(hash(whole));
            return;
        }
        m_last.resize(n);
        for (std::size_t p = 0; p < n; ++p)
            m_last[p] = (m_prefix[p] - m_prefix[p + 1]) * m_power[n - p - 1] + whole;
        if (deletions == 1) {
            if (lead == 0)
                for (std::size_t p = 1; p < n; ++p)
                    emit(hash(m_last[p]));
            else if (lead == 1)
                emit(hash(m_last[0]));
            return;
        }
        auto leftOut = [&](std::size_t p) {
            return (m_prefix[p] - m_prefix[p + 1]) * m_power[n - p - 2];
        };
        if (lead == 0) {
            for (std::size_t p = 1; p + 1 < n; ++p) {
                const std::uint64_t first = leftOut(p);
                for (std::size_t q = p + 1; q < n; ++q)
                    emit(hash(first + m_last[q]));
            }
        } else if (lead == 1) {
            for (std::size_t q = 2; q < n; ++q)
                emit(hash(leftOut(0) + m_last[q]));
        } else {
            emit(hash(leftOut(0) + m_last[1]));
        }
    }

private:
    std::vector<std::uint64_t> m_prefix;
    std::vector<std::uint64_t> m_power;
    std::vector<std::uint64_t> m_last; // the whole hash with one element left out
};

// Calls `pair(x, y)` for every two entries of a part (form hash in the upper half, name in
// the lower) whose hashes are equal. A small open-addressing table holds the latest entry of
// each hash and each entry the one before it, so the part is read once while the table stays
// in the cache.
template <typename Pair>
void forEachSharedHash(std::span<const std::uint64_t> part, std::vector<std::uint32_t>& latest,
                       std::vector<std::uint32_t>& before, Pair pair)
{
    // Entry numbers start at 1: 0 is an empty slot or the end of a chain.
    latest.assign(std::bit_ceil(part.size() * 2), 0);
    before.resize(part.size() + 1);
    const std::size_t mask = latest.size() - 1;
    for (std::uint32_t i = 1; i <= part.size(); ++i) {
        const std::uint64_t entry = part[i - 1];
        const std::uint64_t hash = entry >> 32;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t last = latest[slot];
            if (last != 0 && (part[last - 1] >> 32) != hash)
                continue;
            for (std::uint32_t j = last; j != 0; j = before[j])
                pair(part[j - 1] & 0xffffffffu, entry & 0xffffffffu);
            before[i] = last;
            latest[slot] = i;
            break;
        }
    }
}

// Each contact compared with every later one, for distances the index does not cover.
std::vector<std::vector<int>> compareAllPairs(const ClusteredNames& names, int maxDistance)
{
    const std::size_t count = names.size();
    std::vector<bool> processed(count, false);
    std::vector<std::vector<int>> groups;
    for (std::size_t i = 0; i < count; ++i) {
        const auto a = names.clusters(i);
        if (processed[i] || a.empty())
            continue;
        processed[i] = true;
        std::vector<int> group{static_cast<int>(i)};
        for (std::size_t j = i + 1; j < count; ++j) {
            const auto b = names.clusters(j);
            if (processed[j] || b.empty())
                continue;
            if (a.size() < kShortestPairable || b.size() < kShortestPairable)
                continue;
            if (boundedDistance(a.data(), a.size(), b.data(), b.size(), maxDistance) <=
                maxDistance) {
                group.push_back(static_cast<int>(j));
                processed[j] = true;
            }
        }
        if (group.size() >= 2)
            groups.push_back(std::move(group));
    }
    return groups;
}

// The distinct names that can pair (canonically equivalent spellings are one name), numbered
// by their first contacts, with their clusters copied in that order and the contacts of each.
struct DistinctNames {
    std::vector<std::uint32_t> clusters;
    std::vector<std::uint32_t> start; // of each name's clusters; one more than there are names
    std::vector<int> members;         // contact positions, by name then position
    std::vector<std::uint32_t> firstMember;
    std::vector<int> nameOf; // of each contact; -1 when it has no name that can pair

    std::size_t count() const { return firstMember.size() - 1; }
    std::span<const std::uint32_t> of(std::size_t name) const
    {
        return std::span(clusters).subspan(start[name], start[name + 1] - start[name]);
    }
};

DistinctNames distinctNames(const ClusteredNames& all)
{
    std::vector<HashedKey> keys;
    keys.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        if (const auto clusters = all.clusters(i); clusters.size() >= kShortestPairable)
            keys.push_back({all.hash(i), static_cast<std::uint32_t>(i), 0});
    const std::vector<KeyClass> classes =
        classesOfEqualKeys(keys, [&](const HashedKey& a, const HashedKey& b) {
            return std::ranges::equal(all.clusters(a.position), all.clusters(b.position));
        });
    DistinctNames names;
    names.nameOf.assign(all.size(), -1);
    names.members.reserve(keys.size());
    names.start.reserve(classes.size() + 1);
    names.firstMember.reserve(classes.size() + 1);
    for (const KeyClass& c : classes) {
        const int name = static_cast<int>(names.start.size());
        names.start.push_back(static_cast<std::uint32_t>(names.clusters.size()));
        names.firstMember.push_back(static_cast<std::uint32_t>(names.members.size()));
        const auto clusters = all.clusters(keys[c.begin].position);
        names.clusters.insert(names.clusters.end(), clusters.begin(), clusters.end());
        for (std::uint32_t k = c.begin; k < c.end; ++k) {
            names.members.push_back(static_cast<int>(keys[k].position));
            names.nameOf[keys[k].position] = name;
        }
    }
    names.start.push_back(static_cast<std::uint32_t>(names.clusters.size()));
    names.firstMember.push_back(static_cast<std::uint32_t>(names.members.size()));
    return names;
}

// The pairs of distinct names (lower number first, in the upper half) that share a deletion
// form, or whose names are too long to be indexed and near in length. Pairs may repeat.
std::vector<std::uint64_t> candidatePairs(const DistinctNames& names, int maxDistance)
{
    // The names by length and by the group of the element a form starts with: the first, second
    // or third of the name, as none, one or two before it are left out. Each list holds a copy
    // of its names' elements, read in order rather than from all over the names.
    constexpr std::size_t kLeads = 64;
    auto leadOf = [](std::uint32_t element) { return (element * 0x9e3779b1u) >> 26; };
    struct Sources {
        std::vector<std::uint32_t> name;
        std::vector<std::uint32_t> lead;
        std::vector<std::uint32_t> elements; // the name's length for each
    };
    std::vector<Sources> byLead((kIndexedLength + 1) * kLeads);
    std::vector<int> longNames;
    for (std::size_t n = 0; n < names.count(); ++n) {
        const auto name = names.of(n);
        if (name.size() + kLargestIndexedDistance > kIndexedLength)
            longNames.push_back(static_cast<int>(n));
        if (name.size() > kIndexedLength)
            continue;
        for (std::uint32_t lead = 0; lead <= kLargestIndexedDistance; ++lead) {
            Sources& sources = byLead[name.size() * kLeads + leadOf(name[lead])];
            sources.name.push_back(static_cast<std::uint32_t>(n));
            sources.lead.push_back(lead);
            sources.elements.insert(sources.elements.end(), name.begin(), name.end());
        }
    }
    std::vector<std::uint64_t> candidates;
    auto candidate = [&](std::uint64_t x, std::uint64_t y) {
        if (x != y)
            candidates.push_back(x < y ? (x << 32) | y : (y << 32) | x);
    };

    // Equal forms have one length and one first element. So forms are grouped by hash a slice
    // at a time, of one form length (from names of that length, or one or two longer) and one
    // group of first elements; only a slice of the index is ever held, small enough for the
    // cache. A slice is counted first, then its forms are computed again straight into parts
    // by the top bits of their hash: the slice is written once and each part is grouped in the
    // cache.
    DeletionForms forms;
    std::vector<std::uint64_t> slice;
    std::vector<std::uint32_t> latest;
    std::vector<std::uint32_t> before;
    std::vector<std::uint32_t> partStart;
    auto eachSource = [&](std::size_t formLength, std::size_t group, auto visit) {
        for (int deletions = 0; deletions <= maxDistance; ++deletions) {
            const std::size_t length = formLength + static_cast<std::size_t>(deletions);
            if (length > kIndexedLength)
                break;
            const Sources& sources = byLead[length * kLeads + group];
            for (std::size_t k = 0; k < sources.name.size(); ++k)
                if (sources.lead[k] <= static_cast<std::uint32_t>(deletions))
                    visit(sources.name[k], sources.lead[k],
                          std::span(sources.elements).subspan(k * length, length), deletions);
        }
    };
    for (std::size_t formLength = 1; formLength <= kIndexedLength; ++formLength) {
        for (std::size_t group = 0; group < kLeads; ++group) {
            std::size_t total = 0;
            eachSource(formLength, group,
                       [&](std::uint32_t, std::uint32_t lead, std::span<const std::uint32_t> name,
                           int deletions) {
                           total += DeletionForms::count(name.size(), deletions, lead);
                       });
            if (total < 2)
                continue;
            const int partBits =
                static_cast<int>(std::bit_width(std::max<std::size_t>(total / kPartSize, 1)) - 1);
            const int partShift = 32 - partBits;
            auto partOf = [&](std::uint32_t hash) {
                return partBits == 0 ? 0u : static_cast<std::uint32_t>(hash >> partShift);
            };
            auto forEachForm = [&](auto emit) {
                eachSource(formLength, group,
                           [&](std::uint32_t n, std::uint32_t lead,
                               std::span<const std::uint32_t> name, int deletions) {
                               forms.of(name, deletions, lead,
                                        [&](std::uint32_t hash) { emit(hash, n); });
                           });
            };
            partStart.assign((std::size_t(1) << partBits) + 1, 0);
            forEachForm([&](std::uint32_t hash, std::uint32_t) { ++partStart[partOf(hash) + 1]; });
            for (std::size_t part = 1; part < partStart.size(); ++part)
                partStart[part] += partStart[part - 1];
            slice.resize(total);
            std::vector<std::uint32_t> next(partStart.begin(), partStart.end() - 1);
            forEachForm([&](std::uint32_t hash, std::uint32_t n) {
                slice[next[partOf(hash)]++] = std::uint64_t(hash) << 32 | n;
            });
            for (std::size_t part = 0; part + 1 < partStart.size(); ++part)
                forEachSharedHash(std::span(slice).subspan(partStart[part],
                                                           partStart[part + 1] - partStart[part]),
                                  latest, before, candidate);
        }
    }

    std::sort(longNames.begin(), longNames.end(),
              [&](int x, int y) { return names.of(x).size() < names.of(y).size(); });
    for (std::size_t a = 0; a < longNames.size(); ++a) {
        const std::size_t length = names.of(longNames[a]).size();
        for (std::size_t b = a + 1; b < longNames.size(); ++b) {
            if (names.of(longNames[b]).size() > length + std::size_t(maxDistance))
                break;
            candidate(std::uint64_t(longNames[a]), std::uint64_t(longNames[b]));
        }
    }
    return candidates;
}

} // namespace

ClusteredNames::ClusteredNames(std::size_t count)
    : m_start(count, 0)
    , m_length(count, 0)
    , m_hash(count, 0)
{
}

void ClusteredNames::assign(std::size_t position, const QString& lowerCaseName)
{
    const std::size_t start = m_clusters.size();
    m_table.appendClusters(lowerCaseName, m_clusters);
    m_start[position] = static_cast<std::uint32_t>(start);
    m_length[position] = static_cast<std::uint32_t>(m_clusters.size() - start);
    m_hash[position] =
        qHashBits(m_clusters.data() + start, m_length[position] * sizeof(std::uint32_t), 0);
}

void ClusteredNames::reorder(std::span<const int> order)
{
    auto permuted = [&](const auto& values) {
        std::remove_cvref_t<decltype(values)> result(values.size());
        for (std::size_t p = 0; p < order.size(); ++p)
            result[p] = values[static_cast<std::size_t>(order[p])];
        return result;
    };
    m_start = permuted(m_start);
    m_length = permuted(m_length);
    m_hash = permuted(m_hash);
}

std::vector<std::vector<int>> similarNameCandidates(const ClusteredNames& all, int maxDistance)
{
    if (maxDistance < 0)
        return {};
    if (maxDistance > kLargestIndexedDistance)
        return compareAllPairs(all, maxDistance);

    const DistinctNames names = distinctNames(all);
    std::vector<std::uint64_t> candidates = candidatePairs(names, maxDistance);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    // Each candidate pair compared once: the names within the distance of each name, chained
    // in one flat array.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> near;
    for (const std::uint64_t pair : candidates) {
        const auto x = static_cast<std::uint32_t>(pair >> 32);
        const auto y = static_cast<std::uint32_t>(pair & 0xffffffffu);
        const auto a = names.of(x);
        const auto b = names.of(y);
        if (boundedDistance(a.data(), a.size(), b.data(), b.size(), maxDistance) <= maxDistance)
            near.emplace_back(x, y);
    }
    std::vector<std::uint64_t>().swap(candidates);
    std::vector<std::uint32_t> firstNeighbour(names.count() + 1, 0);
    for (const auto& [x, y] : near) {
        ++firstNeighbour[x + 1];
        ++firstNeighbour[y + 1];
    }
    for (std::size_t n = 1; n < firstNeighbour.size(); ++n)
        firstNeighbour[n] += firstNeighbour[n - 1];
    std::vector<std::uint32_t> neighbours(firstNeighbour.back());
    {
        std::vector<std::uint32_t> next(firstNeighbour.begin(), firstNeighbour.end() - 1);
        for (const auto& [x, y] : near) {
            neighbours[next[x]++] = y;
            neighbours[next[y]++] = x;
        }
    }

    const std::size_t count = all.size();
    std::vector<bool> processed(count, false);
    // The first member of each name not yet known to be processed.
    std::vector<std::uint32_t> cursor(names.firstMember.begin(), names.firstMember.end() - 1);
    std::vector<std::vector<int>> groups;
    std::vector<int> joining;
    for (std::size_t i = 0; i < count; ++i) {
        if (processed[i] || all.clusters(i).empty())
            continue;
        processed[i] = true;
        const int own = names.nameOf[i];
        if (own < 0)
            continue; // too short to pair: a group of one
        joining.clear();
        const std::uint32_t nearCount = firstNeighbour[own + 1] - firstNeighbour[own];
        for (std::uint32_t k = 0; k <= nearCount; ++k) {
            const std::uint32_t name =
                k == 0 ? static_cast<std::uint32_t>(own) : neighbours[firstNeighbour[own] + k - 1];
            // Every member before `i` is processed already.
            std::uint32_t& from = cursor[name];
            const std::uint32_t end = names.firstMember[name + 1];
            while (from < end && processed[names.members[from]])
                ++from;
            for (std::uint32_t m = from; m < end; ++m)
                if (const int j = names.members[m]; j > static_cast<int>(i) && !processed[j])
                    joining.push_back(j);
        }
        if (joining.empty())
            continue;
        std::sort(joining.begin(), joining.end());
        std::vector<int> group{static_cast<int>(i)};
        for (const int j : joining) {
            processed[j] = true;
            group.push_back(j);
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

QList<QList<Contact>> findSimilarNameGroups(const QList<Contact>& contacts, int maxDistance)
{
    ClusteredNames names(static_cast<std::size_t>(contacts.size()));
    for (qsizetype i = 0; i < contacts.size(); ++i)
        names.assign(static_cast<std::size_t>(i),
                     contactComparableName(contactFullName(contacts[i]).value_or(QString())));
    QList<QList<Contact>> groups;
    for (const std::vector<int>& positions : similarNameCandidates(names, maxDistance)) {
        QList<Contact> group;
        group.reserve(static_cast<qsizetype>(positions.size()));
        for (const int i : positions)
            group.append(contacts[i]);
        groups.append(std::move(group));
    }
    return groups;
}

} // namespace orvanta
