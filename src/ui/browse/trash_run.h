#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QSet>
#include <QString>

#include <functional>

class QObject;

namespace orvanta {

class AppState;

// The application's one move to the Trash, as the screens that start it see it. Only this file
// knows which AppState members do the work.
namespace trash_run {

// Moves the photos to the Trash; the future gives the number removed and finishes on the GUI
// thread once the state is up to date. While a move runs, starts nothing and gives 0.
QFuture<int> start(AppState& appState, const QSet<QString>& ids);
bool isRunning(const AppState& appState);
// Calls `changed` on `context`'s thread whenever a move starts or ends.
QMetaObject::Connection onRunningChanged(AppState& appState, QObject* context,
                                         std::function<void()> changed);

} // namespace trash_run
} // namespace orvanta
