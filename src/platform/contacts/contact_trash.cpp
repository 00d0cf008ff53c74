#include "platform/contacts/contact_trash.h"

#include <QFile>

namespace orvanta {

std::expected<QString, QString> SystemContactTrash::moveToTrash(const QString& path)
{
    QString pathInTrash;
    if (!QFile::exists(path))
        return std::unexpected(QStringLiteral("The file is no longer there."));
    if (!QFile::moveToTrash(path, &pathInTrash))
        return std::unexpected(QStringLiteral("The Trash refused the file."));
    return pathInTrash;
}

std::shared_ptr<ContactTrash> SystemContactTrash::shared()
{
    static const auto trash = std::make_shared<SystemContactTrash>();
    return trash;
}

} // namespace orvanta
