/*
 * Shows photos taken around this date in earlier years, one section per year. loadMemories copies
 * the photo list and sorts it on a worker thread; the result comes back to showMemories, which
 * clears the old sections, and buildSomeSections then creates the new ones over several turns of
 * the event loop. A generation number ties each result to its request, so an outdated one is
 * dropped. Widgets are touched on the window's thread only, while load works on copies.
 */
#include "ui/places/memories_view.h"

#include "common/when_finished.h"
#include "state/app_state.h"
#include "ui/kit/activity_spinner.h"
#include "ui/kit/desktop_launch.h"
#include "ui/kit/divider.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/places/location_cleanup_content.h"
#include "ui/places/photo_strip_view.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace orvanta {

namespace {

// The values are the indices in the stack, so the constructor has to insert the pages in this
// order.
enum Page { loadingPage, listPage, emptyPage };

// How long one turn of the event loop may spend building year sections; at least one is built.
constexpr qint64 kBuildBudgetNs = 3'000'000;

// A year's rounded plate.
class YearSection : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(white(0.07));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

} // namespace

MemoriesView::MemoriesView(AppState& appState, Environment environment, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_environment(std::move(environment))
    , m_pages(new QStackedWidget(this))
    , m_list(new QWidget)
    , m_sections(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("memories"));
    // The clock and the zone get defaults here, which is why loadMemories can call one and
    // dereference the other without a check.
    if (!m_environment.now)
        m_environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_environment.zone)
        m_environment.zone = QTimeZone::systemTimeZone();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(8);
    header->addWidget(new SymbolView(QStringLiteral("clock.arrow.circlepath"), 22,
                                     Theme::accentColor(Screen::memories)));
    header->addWidget(new TextLabel(QStringLiteral("On This Day"),
                                    TextStyles::font(TextStyle::title2, QFont::DemiBold),
                                    Theme::textPrimary()));
    header->addStretch(1);
    column->addLayout(header);
    column->addWidget(new Divider(this));
    column->addWidget(m_pages, 1);

    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new ActivitySpinner(QStringLiteral("Loading memories…"), 28), 0,
                             Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_pages->insertWidget(loadingPage, loading);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the bar shown at all times, the sections keep their width while more of them are added
    // below.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_sections->setContentsMargins(16, 16, 16, 16);
    m_sections->setSpacing(24);
    scroll->setWidget(m_list);
    m_pages->insertWidget(listPage, scroll);

    m_pages->insertWidget(
        emptyPage,
        new EmptyStateView(QStringLiteral("clock.arrow.circlepath"),
                           QStringLiteral("No Memories Today"),
                           QStringLiteral("Photos from this date in previous years will appear "
                                          "here. Add photos from your library to see memories.")));
    // Stands until the first show starts a load.
    m_pages->setCurrentIndex(emptyPage);

    // A single shot at 0 ms fires once the events already waiting are handled, so input and
    // painting get their turn between two batches of sections.
    m_buildTimer.setSingleShot(true);
    m_buildTimer.setInterval(0);
    connect(&m_buildTimer, &QTimer::timeout, this, &MemoriesView::buildSomeSections);
}

MemoriesView::~MemoriesView() = default;

// Puts the first load off until the view is shown; later shows do not load again.
void MemoriesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        loadMemories();
    }
}

// Starts a fresh load and may be called while another is running: the newer one wins. m_isLoading
// stays true until the last section is built or the result turns out empty.
void MemoriesView::loadMemories()
{
    // Set here as well, so that a call made before the first show is not followed by a second load
    // from showEvent.
    m_loadedOnce = true;
    m_isLoading = true;
    // A batch still waiting from an earlier load would otherwise switch from the loading page back
    // to the list.
    m_buildTimer.stop();
    m_pages->setCurrentIndex(loadingPage);
    // Each load takes the next number. If load 1 is still running when load 2 starts, the counter
    // stands at 2, and the result of load 1 is thrown away when it arrives.
    const int generation = ++m_loadGeneration;
    // The time and the zone are read once, before the worker starts, so grouping and captions
    // agree even if midnight passes meanwhile.
    const QDateTime now = m_environment.now();
    const QTimeZone zone = *m_environment.zone;
    // The list is copied as it is now (a cheap shared copy); sorting it into years and working
    // out what each section shows runs on a worker so that a long list never holds up the window.
    whenFinished(QtConcurrent::run(
                     [photos = m_appState.photos(), now, zone] { return load(photos, now, zone); }),
                 this, [this, generation](Loaded loaded) {
                     if (generation != m_loadGeneration)
                         return;
                     m_memories = std::move(loaded.years);
                     showMemories(std::move(loaded.sections));
                 });
}

// Runs on the worker and uses its arguments alone, no member of the view; keep it so, as widgets
// and the state belong to the window's thread. It prepares the finished texts, leaving just the
// widgets to be made later.
MemoriesView::Loaded MemoriesView::load(const QList<PhotoItem>& photos, const QDateTime& now,
                                        const QTimeZone& zone)
{
    Loaded loaded;
    loaded.years = memoriesByYear(photos, now, zone);
    // The year is taken in the given zone: 23:30 UTC on 31 December is already the next year at
    // UTC+1. The caption is the difference, so 2025 against 2022 gives 3.
    const int currentYear = now.toTimeZone(zone).date().year();
    loaded.sections.reserve(loaded.years.size());
    for (const MemoryYear& year : loaded.years)
        loaded.sections.append({year.year, yearsAgoText(currentYear - year.year),
                                QStringLiteral("— %1").arg(year.year),
                                LocationCleanupContent::photoCountText(year.photos.size()),
                                year.photos.mid(0, kTilesPerYear)});
    return loaded;
}

// Replaces the sections on display with a new list. An empty list goes straight to the empty page,
// which also keeps buildSomeSections from being called with nothing to build.
void MemoriesView::showMemories(QList<Section> sections)
{
    // takeAt only detaches an item, so the widget and the item are deleted separately. The closing
    // stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_sections->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The strips were children of the sections just deleted, so the pointers must go too.
    m_strips.clear();
    m_pendingSections = std::move(sections);
    m_nextSection = 0;
    if (m_pendingSections.isEmpty()) {
        m_isLoading = false;
        m_pages->setCurrentIndex(emptyPage);
        return;
    }
    buildSomeSections();
}

// Needs at least one section still to be built, because the loop builds before it tests.
void MemoriesView::buildSomeSections()
{
    // Sections are built within a small budget per turn, newest year first, and the list is
    // shown from the first turn on; the rest follow below it on later turns.
    QElapsedTimer clock;
    // With sections that take 2 ms each, the test passes at 2 ms and fails at 4 ms against the
    // budget of 3 ms, so a turn builds two. A single slow section may overrun the budget but still
    // makes progress.
    clock.start();
    do
        m_sections->addWidget(yearSection(m_pendingSections[m_nextSection++]));
    while (m_nextSection < m_pendingSections.size() && clock.nsecsElapsed() < kBuildBudgetNs);
    m_pages->setCurrentIndex(listPage);
    if (m_nextSection < m_pendingSections.size()) {
        m_buildTimer.start();
        return;
    }
    // Added after the last section, it takes up spare height, so that a short list stays at the
    // top instead of spreading out.
    m_sections->addStretch(1);
    m_pendingSections.clear();
    m_isLoading = false;
}

// Builds the plate for one year: captions, the count and a strip of tiles. The count covers the
// whole year, while the strip holds no more than kTilesPerYear photos. The section is returned
// without a parent and gets one when the caller adds it to the layout.
QWidget* MemoriesView::yearSection(const Section& year)
{
    auto* section = new YearSection;
    section->setObjectName(QStringLiteral("year%1").arg(year.year));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* ago =
        new TextLabel(year.yearsAgo, TextStyles::font(TextStyle::headline), Theme::textPrimary());
    ago->setObjectName(QStringLiteral("yearsAgo"));
    header->addWidget(ago);
    auto* which =
        new TextLabel(year.yearText, TextStyles::font(TextStyle::body), Theme::textSecondary());
    which->setObjectName(QStringLiteral("yearText"));
    header->addWidget(which);
    header->addStretch(1);
    auto* count = new TextLabel(year.photoCount, TextStyles::font(TextStyle::caption),
                                Theme::textSecondary());
    count->setObjectName(QStringLiteral("photoCount"));
    header->addWidget(count);
    column->addLayout(header);

    auto* strip = new PhotoStripView(m_appState, kTileSize, m_environment.thumbnails, section);
    strip->setPhotos(year.tiles);
    connect(strip, &PhotoStripView::photoContextMenuRequested, this,
            [this](const QString& id, const QPoint& at) { photoMenu(id)->popup(at); });
    column->addWidget(strip);
    // Only noted here; the section owns the strip and deletes it.
    m_strips.append(strip);
    return section;
}

// Makes a new menu for one photo and leaves it to the caller to pop it up. The actions hold the id
// rather than a pointer and look the photo up when triggered, since the list may change while the
// menu is open.
QMenu* MemoriesView::photoMenu(const QString& id)
{
    auto* menu = new QMenu(this);
    // The view is the menu's parent, so without this each closed menu would stay in memory as long
    // as the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // "Keep" keeps a photo: it takes away a mark and does nothing else.
    connect(menu->addAction(QStringLiteral("Keep")), &QAction::triggered, this, [this, id] {
        if (const PhotoItem* photo = m_appState.photoWithID(id); photo && photo->isMarked)
            m_appState.toggleMark(id);
    });
    connect(menu->addAction(QStringLiteral("Mark for Deletion")), &QAction::triggered, this,
            [this, id] { m_appState.toggleMark(id); });
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Show in File Manager")), &QAction::triggered, this,
            [this, id] {
                // The photo may be gone by now or have no file URL; the action then does nothing.
                const PhotoItem* photo = m_appState.photoWithID(id);
                if (photo && photo->fileURL)
                    DesktopLaunch::showInFileManager({photo->fileURL->toLocalFile()});
            });
    return menu;
}

} // namespace orvanta
