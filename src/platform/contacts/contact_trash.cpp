#include "platform/contacts/contact_trash.h"

#include "platform/trash.h"

#include <QFile>

namespace orvanta {

std::expected<QString, QString> SystemContactTrash::moveToTrash(const QString& path)
{
    if (!QFile::exists(path))
        return std::unexpected(QStringLiteral("The file is no longer there."));
    return orvanta::moveToTrash(path);
}

std::shared_ptr<ContactTrash> SystemContactTrash::shared()
{
    static const auto trash = std::make_shared<SystemContactTrash>();
    return trash;
}

} // namespace orvanta
