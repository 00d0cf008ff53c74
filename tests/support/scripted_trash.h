#pragma once

#include "platform/trash/trash_service.h"

#include <QSet>
#include <QStringList>

namespace orvanta::test {

// A Trash that refuses every move, or passes it on to the system's (the test's own Trash
// folder), and records what it was asked to move. Paths in `deniedPaths` are refused as a
// folder without write permission refuses them (tests run as root, where chmod stops nothing).
class ScriptedTrash final : public TrashService {
public:
    explicit ScriptedTrash(bool refuses)
        : m_refuses(refuses)
    {
    }
    std::expected<QString, TrashFailure> moveToTrash(const QString& path) override
    {
        asked.append(path);
        if (m_refuses || deniedPaths.contains(path))
            return std::unexpected(TrashFailure(QStringLiteral("Permission denied"),
                                                TrashFailure::Reason::noPermission));
        return TrashService::system()->moveToTrash(path);
    }
    QStringList asked;
    QSet<QString> deniedPaths;

private:
    bool m_refuses;
};

} // namespace orvanta::test
