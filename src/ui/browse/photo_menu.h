#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace orvanta {

struct PhotoItem;

// The menu of one photo in the browser's grid and table: mark, lock, show in the file manager,
// show info, remove from the list.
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
};

} // namespace orvanta
