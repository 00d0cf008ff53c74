/*
 * Hashes a kind, the library root and a relative path into a version 5 UUID, so equal input gives
 * equal identifiers with nothing stored. Changing kNamespace, a prefix or the separator changes
 * the identifiers made from it.
 */
#include "platform/photos/photo_identifier.h"

#include <QUuid>

namespace orvanta {

namespace {
// Name space of every identifier the folder library makes (a fixed random UUID).
const QUuid kNamespace{"{6f1c2a9e-4b7d-4f53-9a61-2d8e5c3b7f10}"};

QString uuidText(const QString& name)
{
    return QUuid::createUuidV5(kNamespace, name).toString(QUuid::WithoutBraces).toUpper();
}
} // namespace

QString PhotoIdentifier::asset(const QString& libraryRoot, const QString& relativePath)
{
    return uuidText(QStringLiteral("asset\n") + libraryRoot + u'\n' + relativePath) +
           QStringLiteral("/L0/001");
}

QString PhotoIdentifier::album(const QString& libraryRoot, const QString& relativeFolder)
{
    return uuidText(QStringLiteral("album\n") + libraryRoot + u'\n' + relativeFolder) +
           QStringLiteral("/L0/040");
}

QString PhotoIdentifier::smartAlbum(const QString& name)
{
    // No root goes in, so a smart album has the same identifier in every library.
    return uuidText(QStringLiteral("smart\n") + name) + QStringLiteral("/L0/040");
}

} // namespace orvanta
