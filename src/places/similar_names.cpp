#include "places/similar_names.h"

#include "places/contact_keys.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <span>

namespace orvanta {

namespace {

// Names are indexed by their deletion forms up to this length; longer ones, rare in an address
// book, are compared directly with the names near their length.
constexpr std::size_t kIndexedLength = 64;
constexpr std::size_t kShortestPairable = 3;
constexpr int kLargestIndexedDistance = 2;

std::uint64_t mix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Hashes of every form of a sequence with up to `deletions` elements left out, from prefix
// hashes so that each form costs a few multiplications.
class DeletionForms {
public:
    void of(std::span<const std::uint32_t> sequence, int deletions, std::vector<std::uint32_t>& out)
    {
        constexpr std::uint64_t base = 0x100000001b3ull;
        const std::size_t n = sequence.size();
        m_prefix.assign(n + 1, 0);
        m_power.assign(n + 1, 1);
        for (std::size_t i = 0; i < n; ++i) {
            m_prefix[i + 1] = m_prefix[i] * base + sequence[i] + 1;
            m_power[i + 1] = m_power[i] * base;
        }
        auto part = [&](std::size_t from, std::size_t to) {
            return m_prefix[to] - m_prefix[from] * m_power[to - from];
        };
        auto join = [&](std::uint64_t left, std::uint64_t right, std::size_t rightLength) {
            return left * m_power[rightLength] + right;
        };
        auto emit = [&](std::uint64_t hash, std::size_t length) {
            out.push_back(static_cast<std::uint32_t>(mix(hash ^ (length << 56)) >> 32));
        };
        emit(part(0, n), n);
        if (deletions >= 1)
            for (std::size_t p = 0; p < n; ++p)
                emit(join(part(0, p), part(p + 1, n), n - p - 1), n - 1);
        if (deletions >= 2)
            for (std::size_t p = 0; p < n; ++p)
                for (std::size_t q = p + 1; q < n; ++q)
                    emit(join(join(part(0, p), part(p + 1, q), q - p - 1), part(q + 1, n),
                              n - q - 1),
                         n - 2);
    }

private:
    std::vector<std::uint64_t> m_prefix;
    std::vector<std::uint64_t> m_power;
};

// Each contact compared with every later one, for distances the index does not cover.
QList<QList<Contact>> compareAllPairs(const QList<Contact>& contacts, int maxDistance)
{
    QList<QString> names;
    for (const Contact& contact : contacts)
        names.append(contactFullName(contact).value_or(QString()).toLower());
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
    if (maxDistance < 0)
        return {};
    if (maxDistance > kLargestIndexedDistance)
        return compareAllPairs(contacts, maxDistance);

    // Distinct names (as clusters) that can pair, with the contacts that bear each, in order.
    struct Name {
        std::vector<std::uint32_t> clusters;
        std::vector<int> members;
        std::size_t cursor = 0;
    };
    std::vector<Name> names;
    std::vector<int> nameOf(static_cast<std::size_t>(contacts.size()), -1);
    std::vector<bool> named(static_cast<std::size_t>(contacts.size()), false);
    {
        GraphemeTable table;
        QHash<QString, int> byText;
        for (qsizetype i = 0; i < contacts.size(); ++i) {
            const QString lower = contactFullName(contacts[i]).value_or(QString()).toLower();
            if (lower.isEmpty())
                continue;
            named[i] = true;
            std::vector<std::uint32_t> clusters = table.clusters(lower);
            if (clusters.size() < kShortestPairable)
                continue;
            // Canonically equivalent spellings are one name.
            QString key;
            key.reserve(static_cast<qsizetype>(clusters.size() * 2));
            for (const std::uint32_t id : clusters) {
                key += QChar(static_cast<char16_t>(id >> 16));
                key += QChar(static_cast<char16_t>(id & 0xffff));
            }
            auto found = byText.constFind(key);
            if (found == byText.cend()) {
                found = byText.insert(key, static_cast<int>(names.size()));
                names.push_back({std::move(clusters), {}, 0});
            }
            names[*found].members.push_back(static_cast<int>(i));
            nameOf[i] = *found;
        }
    }

    // The index: (form hash, name) for every deletion form of every short name, sorted.
    DeletionForms forms;
    std::vector<std::uint32_t> hashes;
    std::vector<std::uint64_t> index;
    std::vector<int> longNames;
    for (std::size_t n = 0; n < names.size(); ++n) {
        const auto& clusters = names[n].clusters;
        if (clusters.size() + kLargestIndexedDistance > kIndexedLength)
            longNames.push_back(static_cast<int>(n));
        if (clusters.size() > kIndexedLength)
            continue;
        hashes.clear();
        forms.of(clusters, maxDistance, hashes);
        for (const std::uint32_t hash : hashes)
            index.push_back((std::uint64_t(hash) << 32) | n);
    }
    std::sort(index.begin(), index.end());
    index.erase(std::unique(index.begin(), index.end()), index.end());
    std::sort(longNames.begin(), longNames.end(),
              [&](int x, int y) { return names[x].clusters.size() < names[y].clusters.size(); });

    std::vector<int> seenBy(names.size(), -1);
    auto within = [&](int x, int y) {
        const auto& a = names[x].clusters;
        const auto& b = names[y].clusters;
        return boundedDistance(a.data(), a.size(), b.data(), b.size(), maxDistance) <= maxDistance;
    };
    // Every name within the distance of name `n`, itself included.
    auto neighbours = [&](int n) {
        std::vector<int> found{n};
        seenBy[n] = n;
        const auto& clusters = names[n].clusters;
        if (clusters.size() <= kIndexedLength) {
            hashes.clear();
            forms.of(clusters, maxDistance, hashes);
            for (const std::uint32_t hash : hashes) {
                auto at = std::lower_bound(index.begin(), index.end(), std::uint64_t(hash) << 32);
                for (; at != index.end() && (*at >> 32) == hash; ++at) {
                    const int other = static_cast<int>(*at & 0xffffffffu);
                    if (seenBy[other] == n)
                        continue;
                    seenBy[other] = n;
                    if (within(n, other))
                        found.push_back(other);
                }
            }
        }
        if (clusters.size() + kLargestIndexedDistance > kIndexedLength) {
            for (const int other : longNames) {
                const auto length = names[other].clusters.size();
                if (length + maxDistance < clusters.size() ||
                    length > clusters.size() + maxDistance)
                    continue;
                if (seenBy[other] == n)
                    continue;
                seenBy[other] = n;
                if (within(n, other))
                    found.push_back(other);
            }
        }
        return found;
    };

    std::vector<bool> processed(static_cast<std::size_t>(contacts.size()), false);
    QList<QList<Contact>> groups;
    std::vector<int> joining;
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        if (processed[i] || !named[i])
            continue;
        processed[i] = true;
        if (nameOf[i] < 0)
            continue; // too short to pair: a group of one
        joining.clear();
        for (const int n : neighbours(nameOf[i])) {
            Name& name = names[n];
            // Every member before `i` is processed already.
            while (name.cursor < name.members.size() && processed[name.members[name.cursor]])
                ++name.cursor;
            for (std::size_t m = name.cursor; m < name.members.size(); ++m)
                if (const int j = name.members[m]; j > i && !processed[j])
                    joining.push_back(j);
        }
        if (joining.empty())
            continue;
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
