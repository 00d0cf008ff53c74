#pragma once

#include "places/memories.h"

#include <QDateTime>
#include <QTimeZone>
#include <QTimer>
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
// shown, and sorted into years off the GUI thread; the year sections are then built a few per
// turn of the event loop, so that many years never hold up the window.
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
    // Loading lasts until every year's section is built.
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
    // What a year's section shows, worked out off the GUI thread.
    struct Section {
        int year = 0;
        QString yearsAgo;
        QString yearText;
        QString photoCount;
        QList<PhotoItem> tiles;
    };
    struct Loaded {
        QList<MemoryYear> years;
        QList<Section> sections;
    };
    static Loaded load(const QList<PhotoItem>& photos, const QDateTime& now, const QTimeZone& zone);

    void showMemories(QList<Section> sections);
    void buildSomeSections();
    QWidget* yearSection(const Section& section);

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
    QList<Section> m_pendingSections; // not built yet, in order
    qsizetype m_nextSection = 0;
    QTimer m_buildTimer;
};

} // namespace orvanta
