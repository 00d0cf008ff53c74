#pragma once

#include "support/fixtures.h"

namespace orvanta::test {

// The movie half of a phone's Live Photo: a short video with the Live Photo content identifier
// in the movie's own key table ("com.apple.quicktime.content.identifier"), through the ffmpeg
// command; without an identifier, the video as writeVideo writes it.
[[nodiscard]] bool writeLiveMovie(const QString& path, const VideoFields& fields,
                                  const std::optional<QString>& contentIdentifier);

} // namespace orvanta::test
