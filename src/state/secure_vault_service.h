#pragma once

#include "common/json_codec.h"

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace orvanta {

// One entry of the vault's manifest. The application only reads the manifest.
struct VaultItem {
    QString id;
    QString originalFileName;
    std::int64_t originalFileSize = 0;
    double dateAdded = 0; // seconds since 2001-01-01T00:00:00Z
    QString encryptedFileName;
    std::optional<QString> originalPhotoID;

    friend bool operator==(const VaultItem&, const VaultItem&) = default;
};

template <>
Decoded<VaultItem> fromJson<VaultItem>(const QJsonObject& object);

// Where a vault of photos would live, and which photos it holds, so that a smart-cleanup
// analysis leaves them out. Never writes the manifest or any file of the vault.
class SecureVaultService {
public:
    // Creates the vault folder (and the folders above it) when missing; a failure is ignored.
    SecureVaultService();

    const QString vaultDirectoryName = QStringLiteral("Orvanta/SecureVault");
    const QString manifestFileName = QStringLiteral("vault_manifest.json");
    const QString keyTagName = QStringLiteral("com.orvanta.securevault.key");
    const QString keychainService = QStringLiteral("com.orvanta.securevault");

    static constexpr std::int64_t maximumManifestSize = std::int64_t(64) << 20;

    // <user data folder>/Orvanta/SecureVault.
    QUrl vaultDirectoryURL() const;
    // The originalPhotoID of every manifest entry that has one. Empty when there is no
    // manifest, it cannot be read, or any entry of it is malformed.
    QSet<QString> loadVaultedPhotoIDs() const;
};

} // namespace orvanta
