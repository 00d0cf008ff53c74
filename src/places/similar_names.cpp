/*
 * Groups contacts whose names lie within a few edits of each other, without measuring every pair
 * when the distance is small. Contacts with the same name are first folded into one entry, a
 * sequence of cluster ids. Each entry is hashed under its forms with elements left out, a radix
 * sort brings equal hashes together, and boundedDistance settles the resulting pairs, so a hash
 * clash costs time but does not change the result. A last pass over the contacts in list order
 * turns neighbour lists into groups. Larger distances go to a plain pairwise comparison with the
 * same grouping.
 */
#include "places/similar_names.h"

#include "places/contact_keys.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

namespace orvanta {

namespace {

// Names are indexed by their deletion forms up to this length; longer ones, rare in an address
// book, are compared directly with the names near their length.
constexpr std::size_t kIndexedLength = 64;
// With at most two elements left out, a name of three still leaves a form of one, so the slices
// below can start at form length 1.
constexpr std::size_t kShortestPairable = 3;
// Bounds what DeletionForms can produce and also sets the overlap between indexed and long names;
// raising it needs a further deletion case there and in formsOfSlice.
constexpr int kLargestIndexedDistance = 2;

// Spreads every input bit over the whole word. The polynomial hash needs this because only its
// upper half is kept as the form hash.
std::uint64_t mix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Hashes of the forms of a sequence with exactly `deletions` (0, 1 or 2) elements left out,
// from prefix hashes so that each form costs a few multiplications.
class DeletionForms {
public:
    // Appends to `out` without clearing it, so that one slice can collect the forms of many names.
    // Each entry carries the form hash in its upper 32 bits and the index `name` in its lower 32.
    void of(std::span<const std::uint32_t> sequence, int deletions, std::uint32_t name,
            std::vector<std::uint64_t>& out)
    {
        constexpr std::uint64_t base = 0x100000001b3ull;
        const std::size_t n = sequence.size();
        m_prefix.assign(n + 1, 0);
        m_power.assign(n + 1, 1);
        for (std::size_t i = 0; i < n; ++i) {
            // m_prefix[i] is the hash of the first i elements, modulo 2^64 by unsigned wraparound.
            // Adding 1 keeps an id of 0 from counting as nothing.
            m_prefix[i + 1] = m_prefix[i] * base + sequence[i] + 1;
            m_power[i + 1] = m_power[i] * base;
        }
        auto part = [&](std::size_t from, std::size_t to) {
            // Hash of the elements [from, to) alone. For a, b, c, part(1, 3) takes the hash of all
            // three less (a+1)·base², which leaves (b+1)·base + (c+1).
            return m_prefix[to] - m_prefix[from] * m_power[to - from];
        };
        // Hash of two pieces set side by side: the left one is shifted by the length of the right
        // one, as if the elements between them had never been there.
        auto join = [&](std::uint64_t left, std::uint64_t right, std::size_t rightLength) {
            return left * m_power[rightLength] + right;
        };
        auto emit = [&](std::uint64_t hash) { out.push_back((mix(hash) >> 32 << 32) | name); };
        if (deletions == 0)
            emit(part(0, n));
        if (deletions == 1)
            for (std::size_t p = 0; p < n; ++p)
                emit(join(part(0, p), part(p + 1, n), n - p - 1));
        // Taking q after p yields each pair of positions once: a name of 5 gives 10 forms.
        if (deletions == 2)
            for (std::size_t p = 0; p < n; ++p)
                for (std::size_t q = p + 1; q < n; ++q)
                    emit(join(join(part(0, p), part(p + 1, q), q - p - 1), part(q + 1, n),
                              n - q - 1));
    }

private:
    std::vector<std::uint64_t> m_prefix;
    std::vector<std::uint64_t> m_power;
};

// Sorts a span by the upper 32 bits (the form hash): three passes of a stable counting sort.
void radixSortByHighHalf(std::span<std::uint64_t> values, std::span<std::uint64_t> scratch)
{
    // Passes at shifts 32, 43 and 54 cover the upper half; the last sees only the ten bits that
    // remain. Stability lets each pass keep the order made by the ones before.
    constexpr int kBits = 11;
    constexpr std::size_t kBuckets = std::size_t(1) << kBits;
    std::size_t counts[kBuckets];
    std::span<std::uint64_t> from = values;
    std::span<std::uint64_t> to = scratch.first(values.size());
    for (int shift = 32; shift < 64; shift += kBits) {
        std::fill(std::begin(counts), std::end(counts), 0);
        for (const std::uint64_t v : from)
            ++counts[(v >> shift) & (kBuckets - 1)];
        // Turns counts into start positions: 2, 0, 3 becomes 0, 2, 2.
        std::size_t total = 0;
        for (std::size_t& count : counts)
            total += std::exchange(count, total);
        for (const std::uint64_t v : from)
            to[counts[(v >> shift) & (kBuckets - 1)]++] = v;
        std::swap(from, to);
    }
    // An odd number of passes leaves the result in the scratch span, so it is copied back to where
    // the caller expects it.
    if (from.data() != values.data())
        std::copy(from.begin(), from.end(), values.begin());
}

// Sorts by the upper 32 bits. A large array is first split by the top bits of the hash into
// parts that fit in the cache, each then sorted on its own: linear, with few cache misses.
void sortByHighHalf(std::vector<std::uint64_t>& values, std::vector<std::uint64_t>& scratch)
{
    constexpr std::size_t kPart = 1 << 15;
    scratch.resize(values.size());
    if (values.size() <= kPart) {
        radixSortByHighHalf(values, scratch);
        return;
    }
    // Picks the fewest top bits that bring the average part down to kPart, with 12 as the limit:
    // 100000 entries need 2 bits, for four parts of about 25000.
    int bits = 1;
    while ((values.size() >> bits) > kPart && bits < 12)
        ++bits;
    const int shift = 64 - bits;
    std::vector<std::size_t> starts((std::size_t(1) << bits) + 1, 0);
    // Counted one place further on, so that after the running sum starts[p] is where part p begins
    // and starts[p + 1] where it ends.
    for (const std::uint64_t v : values)
        ++starts[(v >> shift) + 1];
    for (std::size_t i = 1; i < starts.size(); ++i)
        starts[i] += starts[i - 1];
    // The write positions advance in a copy, since `starts` is still needed to delimit the parts.
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (const std::uint64_t v : values)
        scratch[next[v >> shift]++] = v;
    // The parts now lie in `scratch`, so the two arrays change roles: each part is sorted there
    // with the matching stretch of `values` as workspace, and the swap hands the result back.
    // Parts ascend by their top bits, so no merge is needed.
    for (std::size_t part = 0; part + 1 < starts.size(); ++part) {
        const std::size_t begin = starts[part];
        const std::size_t size = starts[part + 1] - begin;
        radixSortByHighHalf(std::span(scratch).subspan(begin, size),
                            std::span(values).subspan(begin, size));
    }
    values.swap(scratch);
}

// Each contact compared with every later one, for distances the index does not cover.
QList<QList<Contact>> compareAllPairs(const QList<Contact>& contacts, const QList<QString>& names,
                                      int maxDistance)
{
    // One table serves all the names, because their cluster ids are compared with each other.
    GraphemeTable table;
    QList<std::vector<std::uint32_t>> clusters;
    for (const QString& name : names)
        clusters.append(table.clusters(name));
    std::vector<bool> processed(static_cast<std::size_t>(contacts.size()), false);
    QList<QList<Contact>> groups;
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        if (processed[i] || names[i].isEmpty())
            continue;
        processed[i] = true;
        QList<Contact> group{contacts[i]};
        for (qsizetype j = i + 1; j < contacts.size(); ++j) {
            if (processed[j] || names[j].isEmpty())
                continue;
            if (clusters[i].size() < kShortestPairable || clusters[j].size() < kShortestPairable)
                continue;
            // Measured against the contact that opened the group, not against those that joined it
            // since.
            if (boundedDistance(clusters[i].data(), clusters[i].size(), clusters[j].data(),
                                clusters[j].size(), maxDistance) <= maxDistance) {
                group.append(contacts[j]);
                processed[j] = true;
            }
        }
        if (group.size() >= 2)
            groups.append(group);
    }
    return groups;
}

} // namespace

QList<QList<Contact>> findSimilarNameGroups(const QList<Contact>& contacts, int maxDistance)
{
    QList<QString> names;
    names.reserve(contacts.size());
    for (const Contact& contact : contacts)
        names.append(contactFullName(contact).value_or(QString()).toLower());
    return findSimilarNameGroups(contacts, names, maxDistance);
}

QList<QList<Contact>> findSimilarNameGroups(const QList<Contact>& contacts,
                                            const QList<QString>& lowerCaseNames, int maxDistance)
{
    // Names are matched to contacts by position, so lists of different sizes give no groups.
    if (maxDistance < 0 || lowerCaseNames.size() != contacts.size())
        return {};
    if (maxDistance > kLargestIndexedDistance)
        return compareAllPairs(contacts, lowerCaseNames, maxDistance);

    // Distinct names (as clusters) that can pair, with the contacts that bear each, in order.
    struct Name {
        std::vector<std::uint32_t> clusters;
        // Contact positions, ascending because they are added in list order; the cursor below
        // relies on that.
        std::vector<int> members;
        // Members before this are known to be processed. It only moves forward, which holds
        // because a processed contact is never released.
        std::size_t cursor = 0;
    };
    std::vector<Name> names;
    // Stays -1 for a contact without a name and for one whose name is too short; `named` tells the
    // two apart.
    std::vector<int> nameOf(static_cast<std::size_t>(contacts.size()), -1);
    std::vector<bool> named(static_cast<std::size_t>(contacts.size()), false);
    {
        GraphemeTable table;
        QHash<QString, int> byText;
        for (qsizetype i = 0; i < contacts.size(); ++i) {
            const QString& lower = lowerCaseNames[i];
            if (lower.isEmpty())
                continue;
            named[i] = true;
            std::vector<std::uint32_t> clusters = table.clusters(lower);
            if (clusters.size() < kShortestPairable)
                continue;
            // Canonically equivalent spellings are one name.
            QString key;
            // Each 32-bit id becomes two UTF-16 units, so three clusters make a key of six units
            // and different id sequences cannot share a key.
            key.reserve(static_cast<qsizetype>(clusters.size() * 2));
            for (const std::uint32_t id : clusters) {
                key += QChar(static_cast<char16_t>(id >> 16));
                key += QChar(static_cast<char16_t>(id & 0xffff));
            }
            auto found = byText.constFind(key);
            if (found == byText.cend()) {
                // The index is read before push_back, so it is that of the entry about to be
                // added.
                found = byText.insert(key, static_cast<int>(names.size()));
                names.push_back({std::move(clusters), {}, 0});
            }
            names[*found].members.push_back(static_cast<int>(i));
            nameOf[i] = *found;
        }
    }

    // Names that share a deletion form are candidates. Forms are grouped by hash one form
    // length at a time (a form of length m comes from a name of length m, m + 1 or m + 2), so
    // only a slice of the index is ever held.
    std::vector<std::vector<std::uint32_t>> byLength(kIndexedLength + 1);
    std::vector<int> longNames;
    for (std::size_t n = 0; n < names.size(); ++n) {
        const std::size_t length = names[n].clusters.size();
        // Lengths of 63 and 64 go into both lists. A name of 63 may pair with one of 65, which is
        // not indexed, while one of 62 reaches 64 at most and is fully served by the index.
        if (length + kLargestIndexedDistance > kIndexedLength)
            longNames.push_back(static_cast<int>(n));
        if (length <= kIndexedLength)
            byLength[length].push_back(static_cast<std::uint32_t>(n));
    }
    std::vector<std::uint64_t> candidates;
    auto candidate = [&](std::uint64_t x, std::uint64_t y) {
        // Equal indices are two forms of one name, such as "aab" without either a. The smaller
        // index goes in the upper half, so a pair has the same value whichever side it is met
        // from.
        if (x != y)
            candidates.push_back(x < y ? (x << 32) | y : (y << 32) | x);
    };
    // The largest slice, to allocate once: a name of length n has C(n, d) forms with d deleted.
    auto formsOfSlice = [&](std::size_t formLength) {
        std::size_t total = 0;
        for (int deletions = 0; deletions <= maxDistance; ++deletions) {
            const std::size_t length = formLength + static_cast<std::size_t>(deletions);
            if (length > kIndexedLength)
                break;
            const std::size_t each = deletions == 0   ? 1
                                     : deletions == 1 ? length
                                                      : length * (length - 1) / 2;
            total += byLength[length].size() * each;
        }
        return total;
    };
    std::size_t largestSlice = 0;
    for (std::size_t formLength = 1; formLength <= kIndexedLength; ++formLength)
        largestSlice = std::max(largestSlice, formsOfSlice(formLength));
    DeletionForms forms;
    std::vector<std::uint64_t> slice;
    std::vector<std::uint64_t> scratch;
    slice.reserve(largestSlice);
    scratch.reserve(largestSlice);
    // Two names meet in the slice of the form they share. With a distance of 1, "anna" whole and
    // "hanna" without its h meet at length 4, while "anna" and "anne" meet at length 3 as "ann".
    for (std::size_t formLength = 1; formLength <= kIndexedLength; ++formLength) {
        slice.clear();
        for (int deletions = 0; deletions <= maxDistance; ++deletions) {
            const std::size_t length = formLength + static_cast<std::size_t>(deletions);
            if (length > kIndexedLength)
                break;
            for (const std::uint32_t n : byLength[length])
                forms.of(names[n].clusters, deletions, n, slice);
        }
        if (slice.size() < 2)
            continue;
        sortByHighHalf(slice, scratch);
        // Each run of equal hashes is one form; every two entries in it become a candidate.
        for (std::size_t run = 0; run < slice.size();) {
            std::size_t end = run + 1;
            while (end < slice.size() && (slice[end] >> 32) == (slice[run] >> 32))
                ++end;
            for (std::size_t a = run; a + 1 < end; ++a)
                for (std::size_t b = a + 1; b < end; ++b)
                    candidate(slice[a] & 0xffffffffu, slice[b] & 0xffffffffu);
            run = end;
        }
    }
    // Swapping with an empty vector gives the memory back, which clear() would not, before the
    // neighbour lists are built.
    std::vector<std::uint64_t>().swap(slice);
    std::vector<std::uint64_t>().swap(scratch);
    std::sort(longNames.begin(), longNames.end(),
              [&](int x, int y) { return names[x].clusters.size() < names[y].clusters.size(); });
    for (std::size_t a = 0; a < longNames.size(); ++a) {
        const std::size_t length = names[longNames[a]].clusters.size();
        for (std::size_t b = a + 1; b < longNames.size(); ++b) {
            // Each edit changes the length by at most one, so names further apart cannot pair;
            // with lengths ascending, nor can the rest. At distance 2, a name of 63 stops at the
            // first of 66.
            if (names[longNames[b]].clusters.size() > length + std::size_t(maxDistance))
                break;
            candidate(std::uint64_t(longNames[a]), std::uint64_t(longNames[b]));
        }
    }
    // Names that share several forms were recorded once for each; sorting puts the repeats
    // together for unique.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    // Each candidate pair compared once: the names within the distance of each name.
    std::vector<std::vector<int>> neighbours(names.size());
    for (const std::uint64_t pair : candidates) {
        const int x = static_cast<int>(pair >> 32);
        const int y = static_cast<int>(pair & 0xffffffffu);
        const auto& a = names[x].clusters;
        const auto& b = names[y].clusters;
        if (boundedDistance(a.data(), a.size(), b.data(), b.size(), maxDistance) <= maxDistance) {
            // Recorded on both sides, because whichever name comes first in the contact list may
            // open the group.
            neighbours[x].push_back(y);
            neighbours[y].push_back(x);
        }
    }
    std::vector<std::uint64_t>().swap(candidates);

    std::vector<bool> processed(static_cast<std::size_t>(contacts.size()), false);
    QList<QList<Contact>> groups;
    std::vector<int> joining;
    // Groups do not chain. With a distance of 1, "ann" takes "anne" but not "annes", which is 2
    // away; since "anne" is then processed, "annes" cannot join through it.
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        if (processed[i] || !named[i])
            continue;
        processed[i] = true;
        if (nameOf[i] < 0)
            continue; // too short to pair: a group of one
        joining.clear();
        const int own = nameOf[i];
        // Round 0 is the name itself, for contacts that bear the same one; it is not among its own
        // neighbours, as pairs of equal indices were dropped.
        for (std::size_t k = 0; k <= neighbours[own].size(); ++k) {
            Name& name = names[k == 0 ? own : neighbours[own][k - 1]];
            // Every member before `i` is processed already.
            while (name.cursor < name.members.size() && processed[name.members[name.cursor]])
                ++name.cursor;
            for (std::size_t m = name.cursor; m < name.members.size(); ++m)
                if (const int j = name.members[m]; j > i && !processed[j])
                    joining.push_back(j);
        }
        if (joining.empty())
            continue;
        // Contacts were collected name by name; sorting restores list order within the group.
        std::sort(joining.begin(), joining.end());
        QList<Contact> group{contacts[i]};
        for (const int j : joining) {
            processed[j] = true;
            group.append(contacts[j]);
        }
        groups.append(group);
    }
    return groups;
}

} // namespace orvanta
