#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace orvanta {

// An item to be grouped with the items of an equal key: the hash of its key, its position and a
// tie-break among items of one position (which of the item's values gave the key).
struct HashedKey {
    std::uint64_t hash = 0;
    std::uint32_t position = 0;
    std::uint32_t tag = 0;
};

// The items of one key: `keys[begin]` to `keys[end - 1]` after grouping.
struct KeyClass {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
};

// Groups items by equal key without a table of key texts: the hashes are sorted, and items of
// equal hash are confirmed with `sameKey(HashedKey, HashedKey)`, so a collision never joins two
// keys. Within a class the items come by position, then tag; the classes of at least
// `smallest` items come in the order of their first items. `keys` is reordered.
template <typename SameKey>
std::vector<KeyClass> classesOfEqualKeys(std::vector<HashedKey>& keys, SameKey sameKey,
                                         std::size_t smallest = 1)
{
    auto before = [](const HashedKey& a, const HashedKey& b) {
        if (a.hash != b.hash)
            return a.hash < b.hash;
        return a.position != b.position ? a.position < b.position : a.tag < b.tag;
    };
    std::sort(keys.begin(), keys.end(), before);
    std::vector<KeyClass> classes;
    for (std::size_t begin = 0; begin < keys.size();) {
        std::size_t end = begin + 1;
        while (end < keys.size() && keys[end].hash == keys[begin].hash)
            ++end;
        // Almost always one key per hash; a collision is split off in order, key by key.
        const auto oneKey = [&] {
            for (std::size_t i = begin + 1; i < end; ++i)
                if (!sameKey(keys[begin], keys[i]))
                    return false;
            return true;
        };
        if (end - begin < smallest) {
            begin = end;
            continue;
        }
        if (oneKey()) {
            classes.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
            begin = end;
            continue;
        }
        for (std::size_t from = begin; from < end;) {
            const HashedKey first = keys[from];
            const auto rest =
                std::stable_partition(keys.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                                      keys.begin() + static_cast<std::ptrdiff_t>(end),
                                      [&](const HashedKey& k) { return sameKey(first, k); });
            const auto to = static_cast<std::size_t>(rest - keys.begin());
            if (to - from >= smallest)
                classes.push_back(
                    {static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to)});
            from = to;
        }
        begin = end;
    }
    std::vector<std::pair<std::uint64_t, KeyClass>> byFirst;
    byFirst.reserve(classes.size());
    for (const KeyClass& c : classes)
        byFirst.emplace_back(std::uint64_t(keys[c.begin].position) << 32 | keys[c.begin].tag, c);
    std::sort(byFirst.begin(), byFirst.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < classes.size(); ++i)
        classes[i] = byFirst[i].second;
    return classes;
}

} // namespace orvanta
