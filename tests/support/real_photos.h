#pragma once

// Real pictures for tests that need photographic content (texture, light, subjects) rather than
// generated patterns. They come from Debian wallpaper packages that scripts/install-deps.sh
// installs for the tests; nothing is fetched.

#include <QImage>
#include <QString>
#include <QStringList>

namespace orvanta::test {

// Photographs of lomiri-wallpapers-16.04 (landscapes, plants, animals, objects), as paths.
QStringList realPhotographs();

// Rendered artwork of ukui-wallpapers (smooth gradients, ribbons, illustrations), as paths.
QStringList renderedArtwork();

// Both sets, photographs first.
QStringList realPictures();

// Why realPictures() is short: the names of the missing files and how to install them.
// Empty when everything is there.
QString missingRealPicturesNote();

// The picture decoded with its longer side at most maxPixelSize (orientation applied).
QImage loadRealPicture(const QString& path, int maxPixelSize);

} // namespace orvanta::test
