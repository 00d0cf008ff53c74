#include "state/secure_vault_service.h"

#include "common/atomic_file.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

namespace orvanta {

using namespace Qt::StringLiterals;

template <>
Decoded<VaultItem> fromJson<VaultItem>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    VaultItem item;
    item.id = in.required(u"id"_s, json::readString);
    item.originalFileName = in.required(u"originalFileName"_s, json::readString);
    item.originalFileSize = in.required(u"originalFileSize"_s, json::readInt64);
    item.dateAdded = in.required(u"dateAdded"_s, json::readDouble);
    item.encryptedFileName = in.required(u"encryptedFileName"_s, json::readString);
    item.originalPhotoID = in.optional(u"originalPhotoID"_s, json::readString);
    if (!in.ok())
        return std::unexpected(in.error());
    return item;
}

SecureVaultService::SecureVaultService()
{
    QDir().mkpath(vaultDirectoryURL().toLocalFile());
}

QUrl SecureVaultService::vaultDirectoryURL() const
{
    return QUrl::fromLocalFile(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' +
        vaultDirectoryName);
}

QSet<QString> SecureVaultService::loadVaultedPhotoIDs() const
{
    const QString path = vaultDirectoryURL().toLocalFile() + u'/' + manifestFileName;
    const auto bytes = readRegularFile(path, maximumManifestSize);
    if (!bytes)
        return {};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        return {};
    const auto items = json::listOf(json::readRecord<VaultItem>)(document.array(), u"manifest"_s);
    if (!items)
        return {}; // one bad entry: the whole manifest counts as empty
    QSet<QString> ids;
    for (const VaultItem& item : *items)
        if (item.originalPhotoID)
            ids.insert(*item.originalPhotoID);
    return ids;
}

} // namespace orvanta
