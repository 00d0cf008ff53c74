/*
 * Describes the menu of a single photo as data, turns that into a QMenu and carries out the chosen
 * action. The entries reflect the photo when the menu is built, while the action works by id on
 * the app state when an entry is chosen. The menu may outlive changes to the list, so it holds the
 * id and no pointer to the photo.
 */
#include "ui/browse/photo_menu.h"

#include "model/photo_item.h"
#include "state/app_state.h"
#include "ui/kit/desktop_launch.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace orvanta {

QList<PhotoMenu::Entry> PhotoMenu::entries(const PhotoItem& item)
{
    return {
        {Action::toggleMark, item.isMarked ? QStringLiteral("Unmark") : QStringLiteral("Mark")},
        {Action::toggleLock, item.isLocked ? QStringLiteral("Unlock") : QStringLiteral("Lock")},
        {std::nullopt, {}},
        {Action::showInFileManager, QStringLiteral("Show in File Manager"),
         item.fileURL.has_value() && item.fileURL->isLocalFile()},
        {Action::showInfo, QStringLiteral("Show Info")},
        {std::nullopt, {}},
        {Action::removeFromList, QStringLiteral("Remove from List")},
    };
}

QMenu* PhotoMenu::build(const PhotoItem& item, std::function<void(Action)> perform, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The menu deletes itself once closed, so callers show it and must not keep the pointer
    // afterwards.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Entry& entry : entries(item)) {
        if (!entry.action) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        action->setEnabled(entry.enabled);
        // The menu is the context object, so the connection ends with it. The lambda holds its own
        // copies of the callback and the action, as the entry list is gone by the time of the
        // click.
        QObject::connect(action, &QAction::triggered, menu,
                         [perform, chosen = *entry.action] { perform(chosen); });
    }
    return menu;
}

QMenu* PhotoMenu::build(AppState& appState, const QString& id, QWidget* parent)
{
    const PhotoItem* item = appState.photoWithID(id);
    if (!item)
        return nullptr;
    // The menu can still be open when the app state is destroyed; the pointer is then null and the
    // choice does nothing.
    QPointer<AppState> state = &appState;
    return build(
        *item,
        [state, id](Action action) {
            if (state)
                perform(*state, action, id);
        },
        parent);
}

void PhotoMenu::perform(AppState& appState, Action action, const QString& id)
{
    switch (action) {
    case Action::toggleMark:
        appState.toggleMark(id);
        break;
    case Action::toggleLock:
        appState.toggleLock(id);
        break;
    case Action::showInFileManager:
        // Looks the photo up again, since it may have left the list or lost its local file since
        // the menu was built.
        if (const PhotoItem* item = appState.photoWithID(id);
            item && item->fileURL && item->fileURL->isLocalFile())
            DesktopLaunch::showInFileManager({item->fileURL->toLocalFile()});
        break;
    case Action::showInfo:
        appState.setSelectedPhotoIDs({id});
        appState.setShowInfoPanel(true);
        break;
    case Action::removeFromList:
        appState.removePhotos({id});
        break;
    }
}

} // namespace orvanta
