#include "ui/browse/trash_run.h"

#include "state/app_state.h"

namespace orvanta::trash_run {

QFuture<int> start(AppState& appState, const QSet<QString>& ids)
{
    return appState.trashMarked(ids);
}

bool isRunning(const AppState& appState)
{
    return appState.isTrashing();
}

QMetaObject::Connection onRunningChanged(AppState& appState, QObject* context,
                                         std::function<void()> changed)
{
    return QObject::connect(&appState, &AppState::isTrashingChanged, context, std::move(changed));
}

} // namespace orvanta::trash_run
