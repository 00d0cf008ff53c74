#include "ui/browse/photo_menu.h"

#include "model/photo_item.h"

#include <QAction>
#include <QMenu>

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
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Entry& entry : entries(item)) {
        if (!entry.action) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        action->setEnabled(entry.enabled);
        QObject::connect(action, &QAction::triggered, menu,
                         [perform, chosen = *entry.action] { perform(chosen); });
    }
    return menu;
}

} // namespace orvanta
