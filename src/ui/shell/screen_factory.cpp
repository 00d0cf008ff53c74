#include "ui/shell/screen_factory.h"

#include "organizer/organization_history_state.h"
#include "organizer/organize_wizard_state.h"
#include "places/contact_cleanup_service.h"
#include "places/location_scan.h"
#include "state/app_state.h"
#include "ui/browse/image_info_panel.h"
#include "ui/browse/marked_photos_view.h"
#include "ui/browse/photo_browser_view.h"
#include "ui/cleanup/blurry_photos_view.h"
#include "ui/cleanup/category_review_view.h"
#include "ui/cleanup/live_photo_view.h"
#include "ui/cleanup/screenshot_cleanup_view.h"
#include "ui/cleanup/smart_cleanup_view.h"
#include "ui/compression/photo_compression_view.h"
#include "ui/compression/video_compression_view.h"
#include "ui/kit/animations.h"
#include "ui/kit/empty_state_view.h"
#include "ui/organizer/organize_view.h"
#include "ui/organizer/rollback_view.h"
#include "ui/places/contact_cleanup_view.h"
#include "ui/places/location_cleanup_view.h"
#include "ui/places/memories_view.h"
#include "ui/review/compare_settings_sheet.h"
#include "ui/review/find_duplicates_view.h"
#include "ui/review/results_container_view.h"
#include "ui/settings/settings_view.h"
#include "ui/shell/dashboard_view.h"
#include "ui/shell/welcome_view.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace orvanta {

namespace {

using Builder = QWidget* (*)(const ScreenContext&, QWidget*);

struct PlaceholderText {
    Screen screen;
    const char* symbol;
};

// The symbol each placeholder shows until its screen is built.
constexpr PlaceholderText kPlaceholderSymbols[] = {
    {Screen::dashboard, "house.fill"},
    {Screen::browser, "photo.on.rectangle"},
    {Screen::smartCleanup, "sparkles"},
    {Screen::duplicates, "doc.on.doc"},
    {Screen::blurry, "camera.metering.unknown"},
    {Screen::screenshots, "camera.viewfinder"},
    {Screen::livePhotos, "livephoto"},
    {Screen::videoCompression, "film"},
    {Screen::photoCompression, "photo.stack"},
    {Screen::locationCleanup, "map"},
    {Screen::markedPhotos, "checkmark.circle"},
    {Screen::memories, "clock.arrow.circlepath"},
    {Screen::categoryReview, "rectangle.grid.2x2"},
    {Screen::vault, "house.fill"},
    {Screen::organize, "folder.badge.gearshape"},
    {Screen::settings, "gear"},
};

QString placeholderSymbol(Screen screen)
{
    for (const PlaceholderText& entry : kPlaceholderSymbols)
        if (entry.screen == screen)
            return QString::fromLatin1(entry.symbol);
    return QStringLiteral("square.grid.3x3");
}

template <Screen S>
QWidget* placeholderFor(const ScreenContext&, QWidget* parent)
{
    return ScreenFactory::placeholder(title(S), placeholderSymbol(S), parent);
}

// The dashboard, also shown for the vault.
QWidget* dashboard(const ScreenContext& context, QWidget* parent)
{
    SourceRoadsEnvironment environment;
    environment.pauseScale = Animations::speedFactor();
    return new DashboardView(
        context.appState,
        SourceRoads(context.appState, context.imports, context.restores, environment), parent);
}

QWidget* welcome(const ScreenContext& context, QWidget* parent)
{
    // Shown as a screen, "Get Started" writes its choices and the screen stays.
    return new WelcomeView(context.appState, context.restores, parent);
}

// The smart-cleanup categories that are screens of their own inside the results: each is the
// screen the sidebar opens for it. Duplicates and similar photos are reviewed as groups.
QWidget* videoCompressionView(const ScreenContext& context, QWidget* parent)
{
    VideoCompressionView::Environment environment;
    environment.runs = context.videoCompression;
    return new VideoCompressionView(context.appState, std::move(environment), parent);
}

QWidget* categoryPage(const ScreenContext& context, SmartCleanupReviewCategory category,
                      QWidget* parent)
{
    AppState& appState = context.appState;
    switch (category) {
    case SmartCleanupReviewCategory::blurry:
        return new BlurryPhotosView(appState, {}, parent);
    case SmartCleanupReviewCategory::screenshots:
        return new ScreenshotCleanupView(appState, {}, parent);
    case SmartCleanupReviewCategory::livePhotos:
        return new LivePhotoView(appState, {}, parent);
    case SmartCleanupReviewCategory::largeVideos:
        return videoCompressionView(context, parent);
    case SmartCleanupReviewCategory::duplicates:
    case SmartCleanupReviewCategory::similar:
        break;
    }
    return nullptr;
}

QWidget* results(const ScreenContext& context, QWidget* parent)
{
    // The context outlives the screens it builds (the window keeps it).
    return new ResultsContainerView(context.appState, nullptr, parent,
                                    [context](SmartCleanupReviewCategory category, QWidget* page) {
                                        return categoryPage(context, category, page);
                                    });
}

QWidget* duplicates(const ScreenContext& context, QWidget* parent)
{
    return new FindDuplicatesView(context.appState, QColor::fromRgbF(0.95f, 0.40f, 0.55f), parent);
}

QWidget* browser(const ScreenContext& context, QWidget* parent)
{
    // The browser opens the full-size viewer from its tiles and rows by itself.
    auto* view = new PhotoBrowserView(context.appState, {}, parent);
    if (context.placeInToolbar)
        context.placeInToolbar(view->createFilterField());
    return view;
}

QWidget* photoCompression(const ScreenContext& context, QWidget* parent)
{
    PhotoCompressionView::Environment environment;
    environment.batch = context.photoCompression;
    return new PhotoCompressionView(context.appState, std::move(environment), parent);
}

QWidget* videoCompression(const ScreenContext& context, QWidget* parent)
{
    return videoCompressionView(context, parent);
}

QWidget* markedPhotos(const ScreenContext& context, QWidget* parent)
{
    return new MarkedPhotosView(context.appState, {}, parent);
}

QWidget* contacts(const ScreenContext&, QWidget* parent)
{
    return new ContactCleanupView(std::make_shared<ContactCleanupService>(), parent);
}

QWidget* organize(const ScreenContext& context, QWidget* parent)
{
    if (context.organizeWizard)
        return new OrganizeView(*context.organizeWizard, context.appState, parent);
    // Without the window's wizard the view keeps one of its own.
    auto* state = new OrganizeWizardState;
    auto* view = new OrganizeView(*state, context.appState, parent);
    state->setParent(view);
    return view;
}

QWidget* organizeHistory(const ScreenContext& context, QWidget* parent)
{
    if (context.organizationHistory)
        return new RollbackView(*context.organizationHistory, context.dialogs, parent);
    // Without the window's history the view keeps one of its own.
    auto* state = new OrganizationHistoryState;
    auto* view = new RollbackView(*state, context.dialogs, parent);
    state->setParent(view);
    return view;
}

QWidget* locationCleanup(const ScreenContext& context, QWidget* parent)
{
    if (context.locationScan)
        return new LocationCleanupView(context.appState, *context.locationScan, {}, {}, parent);
    // Without the application's scan the screen keeps one of its own.
    auto* holder = new QWidget(parent);
    auto* scan = new LocationScan(context.appState, {}, holder);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new LocationCleanupView(context.appState, *scan, {}, {}, holder));
    return holder;
}

QWidget* memories(const ScreenContext& context, QWidget* parent)
{
    return new MemoriesView(context.appState, {}, parent);
}

QWidget* blurry(const ScreenContext& context, QWidget* parent)
{
    return new BlurryPhotosView(context.appState, {}, parent);
}

QWidget* screenshots(const ScreenContext& context, QWidget* parent)
{
    return new ScreenshotCleanupView(context.appState, {}, parent);
}

QWidget* livePhotos(const ScreenContext& context, QWidget* parent)
{
    return new LivePhotoView(context.appState, {}, parent);
}

QWidget* smartCleanup(const ScreenContext& context, QWidget* parent)
{
    return new SmartCleanupView(context.appState, context.dialogs, {}, parent);
}

QWidget* categoryReview(const ScreenContext& context, QWidget* parent)
{
    return new CategoryReviewView(context.appState, {}, parent);
}

QWidget* settings(const ScreenContext& context, QWidget* parent)
{
    return ScreenFactory::makeSettingsView(context, parent);
}

struct Entry {
    Screen screen;
    Builder build;
    bool placeholder;
};

// Every screen and what builds it. A screen's own task replaces its line here, e.g.
//   {Screen::browser, [](const ScreenContext& c, QWidget* p) -> QWidget* {
//        auto* view = new PhotoBrowserView(c.appState, {}, p);
//        if (c.placeInToolbar)
//            c.placeInToolbar(view->createFilterField());
//        return view; }, false},
constexpr Entry kScreens[] = {
    {Screen::welcome, welcome, false},
    {Screen::dashboard, dashboard, false},
    {Screen::browser, browser, false},
    {Screen::results, results, false},
    {Screen::smartCleanup, smartCleanup, false},
    {Screen::duplicates, duplicates, false},
    {Screen::blurry, blurry, false},
    {Screen::screenshots, screenshots, false},
    {Screen::livePhotos, livePhotos, false},
    {Screen::videoCompression, videoCompression, false},
    {Screen::photoCompression, photoCompression, false},
    {Screen::locationCleanup, locationCleanup, false},
    {Screen::markedPhotos, markedPhotos, false},
    {Screen::memories, memories, false},
    {Screen::contacts, contacts, false},
    {Screen::categoryReview, categoryReview, false},
    {Screen::vault, dashboard, false}, // the vault screen shows the dashboard
    {Screen::organize, organize, false},
    {Screen::organizeHistory, organizeHistory, false},
    {Screen::settings, settings, false},
};

const Entry* entryFor(Screen screen)
{
    for (const Entry& entry : kScreens)
        if (entry.screen == screen)
            return &entry;
    return nullptr;
}

} // namespace

QWidget* ScreenFactory::make(Screen screen, const ScreenContext& context, QWidget* parent)
{
    if (const Entry* entry = entryFor(screen))
        return entry->build(context, parent);
    return placeholder(title(screen), placeholderSymbol(screen), parent);
}

bool ScreenFactory::isPlaceholder(Screen screen)
{
    const Entry* entry = entryFor(screen);
    return !entry || entry->placeholder;
}

QWidget* ScreenFactory::makeSettingsView(const ScreenContext& context, QWidget* parent)
{
    return new SettingsView(context.appState, {}, parent);
}

QDialog* ScreenFactory::presentInfoPanel(const ScreenContext& context, const PhotoItem& item,
                                         QWidget* over)
{
    ImageInfoPanel* panel = ImageInfoPanel::present(item, over);
    AppState* state = &context.appState;
    QObject::connect(panel, &ImageInfoPanel::fileMissing, state,
                     [state](const QString& id) { state->noteMissingPhotos({id}); });
    return panel;
}

QWidget* ScreenFactory::makeCompareSettingsSheet(const ScreenContext& context,
                                                 std::function<void()> dismiss,
                                                 std::function<void()> onCompare, QWidget* parent)
{
    auto* sheet = new CompareSettingsSheet(context.appState, std::move(onCompare), parent);
    QObject::connect(sheet, &CompareSettingsSheet::presentedChanged, sheet,
                     [dismiss = std::move(dismiss)](bool presented) {
                         if (!presented && dismiss)
                             dismiss();
                     });
    return sheet;
}

QWidget* ScreenFactory::placeholder(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* view = new EmptyStateView(symbol, title, QStringLiteral("This screen is on its way."),
                                    std::nullopt, {}, std::nullopt, {}, parent);
    view->setObjectName(QStringLiteral("placeholder"));
    return view;
}

} // namespace orvanta
