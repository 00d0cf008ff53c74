#pragma once

#include "platform/trash/trash_service.h"

#include <QStringList>

namespace orvanta::test {

// A Trash that refuses every move, or passes it on to the system's (the test's own Trash
// folder), and records what it was asked to move.
class ScriptedTrash final : public TrashService {
public:
    explicit ScriptedTrash(bool refuses)
        : m_refuses(refuses)
    {
    }
    std::expected<QString, QString> moveToTrash(const QString& path) override
    {
        asked.append(path);
        if (m_refuses)
            return std::unexpected(QStringLiteral("Permission denied"));
        return TrashService::system()->moveToTrash(path);
    }
    QStringList asked;

private:
    bool m_refuses;
};

} // namespace orvanta::test
