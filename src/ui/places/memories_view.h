#pragma once

#include "places/memories.h"

#include <QDateTime>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;
class QStackedWidget;
class QVBoxLayout;

namespace orvanta {

class AppState;
class PhotoStripView;
class ThumbnailSource;

// The "On This Day" screen: the photos of the list taken on today's month and day in earlier
// years, one strip per year, newest year first. The list is read once, when the screen is first
// shown, and sorted into years off the GUI thread.
class MemoriesView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTilesPerYear = 20;
    static constexpr int kTileSize = 120;

    struct Environment {
        std::function<QDateTime()> now; // the current time; the clock's by default
        std::optional<QTimeZone> zone;  // the system's by default
        std::shared_ptr<ThumbnailSource> thumbnails;
    };

    explicit MemoriesView(AppState& appState, Environment environment = {},
                          QWidget* parent = nullptr);
    ~MemoriesView() override;

    // Reads the photo list and sorts its memories into years (finished later, on this thread).
    void loadMemories();

    bool isLoading() const { return m_isLoading; }
    const QList<MemoryYear>& memories() const { return m_memories; }
    // The strips shown, one per year in order.
    const QList<PhotoStripView*>& strips() const { return m_strips; }
    // The context menu of a photo: "Keep", "Mark for Deletion", "Show in File Manager".
    QMenu* photoMenu(const QString& id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showMemories();
    QWidget* yearSection(const MemoryYear& year, int currentYear);

    AppState& m_appState;
    Environment m_environment;
    bool m_isLoading = false;
    bool m_loadedOnce = false;
    int m_loadGeneration = 0;
    QList<MemoryYear> m_memories;
    QStackedWidget* m_pages;
    QWidget* m_list;
    QVBoxLayout* m_sections;
    QList<PhotoStripView*> m_strips;
};

} // namespace orvanta
