#pragma once

#include "model/photo_item.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace orvanta {

// The rule that joins the movie half of a Live Photo kept as files to its still: the movie
// beside the still with the still's name and the extension "mov" (see pairedMoviePath), unless
// both halves carry a Live Photo content identifier and the two differ (another phone's
// IMG_0001 copied into the same folder). A joined movie is part of its still's item: it is not
// listed on its own, and it goes to the Trash with the still.
namespace LivePhotoPair {

// The identifier in the still's maker note (Apple entry 17); read from the metadata only.
std::optional<QString> stillIdentifier(const QString& stillPath);
// The identifier in the movie's metadata, read from its own header (no video library); absent
// when the header does not say or cannot be read.
std::optional<QString> movieIdentifier(const QString& moviePath);
// Whether the movie at `moviePath` is the one joined to the still at `stillPath`.
bool joins(const QString& stillPath, const QString& moviePath);
// The movie joined to the still at `stillPath`; empty when there is none.
QString joinedMovie(const QString& stillPath);
// The positions in `items` of the movies joined to a still that `items` also holds. Reads only
// the files of pairs whose names match. Safe on any thread.
QSet<qsizetype> joinedMovies(const QList<PhotoItem>& items);

} // namespace LivePhotoPair

} // namespace orvanta
