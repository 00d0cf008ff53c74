#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace orvanta {

// Texts in the order people sort file names: runs of digits compare by their value ("IMG_2"
// before "IMG_10"), other characters without regard to letter case. Texts that tie so far
// compare by fewer leading zeros, then by their code units, so no two different texts tie.
// Negative, zero or positive as `a` comes before, equals or comes after `b`.
int naturalCompare(QStringView a, QStringView b);
inline bool naturalLess(QStringView a, QStringView b)
{
    return naturalCompare(a, b) < 0;
}

// What tells apart copies of one file that every other rule leaves tied.
struct KeeperKey {
    std::optional<std::int64_t> modifiedMSecs; // since 1970; an unknown time comes last
    QString name;                              // the file's own name
    QString path;                              // its whole path (or another stable identity)
};

// Whether `a` is the copy to keep before `b`: the earlier modification time, then the shorter
// name, then the path in natural order. A copy made later, or named after the original
// ("copy_of_X.jpg", "X (1).jpg"), so gives way to the original. A strict total order over
// different paths.
bool keepsBefore(const KeeperKey& a, const KeeperKey& b);

} // namespace orvanta
