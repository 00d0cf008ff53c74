#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace orvanta {

class AppState;
struct PhotoItem;

// The menu of one photo wherever a photo is shown on its own (the browser's grid and table, the
// tiles of the results): mark, lock, show in the file manager, show info, remove from the list.
class PhotoMenu {
public:
    enum class Action { toggleMark, toggleLock, showInFileManager, showInfo, removeFromList };

    struct Entry {
        std::optional<Action> action; // absent: a separator
        QString text;
        bool enabled = true;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // Top to bottom, for the photo as it is now.
    static QList<Entry> entries(const PhotoItem& item);

    // A menu of those entries (deleted when closed); a chosen entry calls `perform`.
    static QMenu* build(const PhotoItem& item, std::function<void(Action)> perform,
                        QWidget* parent = nullptr);
    // The menu of the listed photo `id`, its entries carried out on `appState`; null when the
    // photo is not listed.
    static QMenu* build(AppState& appState, const QString& id, QWidget* parent = nullptr);

    // Carries out `action` on the photo `id`: marks and locks through AppState (never marking a
    // locked photo), Show Info selects the photo and opens the information panel, Remove from
    // List takes it out of the list and leaves the file alone.
    static void perform(AppState& appState, Action action, const QString& id);
};

} // namespace orvanta
