#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace orvanta {

// The names of the copies of one run. Names are handed out in the run's order; a name is taken
// when an earlier copy of the run holds it or a listed photo is the file of that name, and then
// the copy gets the first free "<stem>_compressed-2.<ext>", "-3", …
class CopyNames {
public:
    // `listedPaths`: the files of every photo in the list.
    explicit CopyNames(const QList<QString>& listedPaths);

    // The path a copy of `originalPath` gets, reserved from now on.
    QString reserve(const QString& originalPath, const QString& extension);

    // "<folder>/<stem>_compressed.<ext>" for an original: its name without the extension,
    // "_compressed." and the copy's extension.
    static QString plainName(const QString& originalPath, const QString& extension);

private:
    bool isTaken(const QString& path) const;

    QSet<QString> m_taken; // folded for comparison: a name differing only in case is taken too
};

} // namespace orvanta
