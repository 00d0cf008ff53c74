#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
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

// Groups items by equal key without a table of key texts: a table of hashes finds the class of
// each item, and an equal hash is confirmed with `sameKey(HashedKey, HashedKey)` against the
// class's first item, so a collision never joins two keys. `keys` come in the order that
// counts (position, then tag) and are regrouped class by class, each in that order; the
// classes of at least `smallest` items are returned in the order of their first items.
template <typename SameKey>
std::vector<KeyClass> classesOfEqualKeys(std::vector<HashedKey>& keys, SameKey sameKey,
                                         std::size_t smallest = 1)
{
    // Class numbers start at 1 in the table: 0 is an empty slot.
    std::vector<std::uint32_t> table(std::bit_ceil(keys.size() * 2 + 2), 0);
    const std::size_t mask = table.size() - 1;
    std::vector<std::uint32_t> firstOf; // the first item of each class
    std::vector<std::uint32_t> size;
    std::vector<std::uint32_t> classOf(keys.size());
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
        const HashedKey& key = keys[i];
        for (std::size_t slot = (key.hash ^ (key.hash >> 32)) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t c = table[slot];
            if (c == 0) {
                firstOf.push_back(i);
                size.push_back(1);
                table[slot] = static_cast<std::uint32_t>(firstOf.size());
                classOf[i] = table[slot] - 1;
                break;
            }
            const HashedKey& first = keys[firstOf[c - 1]];
            if (first.hash == key.hash && sameKey(first, key)) {
                ++size[c - 1];
                classOf[i] = c - 1;
                break;
            }
        }
    }
    // The classes laid out one after the other, each item after the earlier ones of its class.
    std::vector<KeyClass> classes;
    std::vector<std::uint32_t> next(firstOf.size());
    std::uint32_t total = 0;
    for (std::size_t c = 0; c < firstOf.size(); ++c) {
        next[c] = total;
        if (size[c] >= smallest)
            classes.push_back({total, total + size[c]});
        total += size[c];
    }
    std::vector<HashedKey> grouped(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        grouped[next[classOf[i]]++] = keys[i];
    keys.swap(grouped);
    return classes;
}

} // namespace orvanta
