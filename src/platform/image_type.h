#pragma once

#include <QByteArray>
#include <QString>

namespace orvanta {

// The family of an image file as its first bytes show it; it decides which reader decodes it.
enum class ImageKind { jpeg, png, gif, bmp, webp, heif, tiff, cameraRaw, other, unknown };

// `head`: the first 64 bytes or fewer; `suffix`: the lower-case file extension, or empty for data.
// Empty content is `unknown`; content no signature matches is `other` (left to the decoders).
ImageKind sniffImageKind(const QByteArray& head, const QString& suffix);

// The uniform type identifier of the content, empty when there is none to give.
QString typeIdentifierFor(ImageKind kind, const QByteArray& head, bool isDng,
                          const QString& suffix);

// Lower-case extensions of camera-raw files.
bool isCameraRawSuffix(const QString& suffix);

} // namespace orvanta
