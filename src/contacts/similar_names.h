#pragma once

#include "contacts/contact_keys.h"
#include "platform/contacts/contact.h"

#include <QList>

#include <cstdint>
#include <span>
#include <vector>

namespace orvanta {

// The lower-case full names of a list of contacts as grapheme clusters, all in one flat array;
// an empty name stands for a contact without one.
class ClusteredNames {
public:
    explicit ClusteredNames(std::size_t count);

    // Sets the name of the contact at `position`; positions may come in any order.
    void assign(std::size_t position, const QString& lowerCaseName);
    // Puts the name at `order[p]` at position p.
    void reorder(std::span<const int> order);

    std::size_t size() const { return m_start.size(); }
    std::span<const std::uint32_t> clusters(std::size_t position) const
    {
        return std::span(m_clusters).subspan(m_start[position], m_length[position]);
    }
    // A hash of the clusters: equal names have equal hashes.
    std::uint64_t hash(std::size_t position) const { return m_hash[position]; }

private:
    GraphemeTable m_table;
    std::vector<std::uint32_t> m_clusters;
    std::vector<std::uint32_t> m_start;
    std::vector<std::uint32_t> m_length;
    std::vector<std::uint64_t> m_hash;
};

// The candidate groups of the similar-names rule, as positions in the list of names: each
// contact not yet in a group opens one and takes every later contact not yet in a group whose
// name is within `maxDistance` edits of its own (names of fewer than 3 characters never pair;
// contacts without a name take no part). Only groups of two or more are returned.
//
// For distances up to 2 this finds the pairs without comparing all of them: each name is
// indexed under every form it takes with up to `maxDistance` characters deleted, two names
// within the distance always share one such form, and only names that share one are compared.
// The result is the same as comparing each contact with every later one.
std::vector<std::vector<int>> similarNameCandidates(const ClusteredNames& names, int maxDistance);

// The same over the contacts' own full names.
QList<QList<Contact>> findSimilarNameGroups(const QList<Contact>& contacts, int maxDistance);

} // namespace orvanta
