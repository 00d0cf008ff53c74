/*
 * Turns a Screen value into a newly built widget. ScreenFactory::make() uses the value as an index
 * into a constant table of builder functions, and a compile-time check keeps the table in step
 * with kScreenTexts. The builders pass on the parts of ScreenContext their view needs; where the
 * context has no long-lived state for the organise, history or location screen, the builder makes
 * one that the returned widget owns. The remaining functions build the settings content, the photo
 * information panel and the comparison settings sheet, wiring the last two to the caller's state
 * or callbacks.
 */
#include "ui/shell/screen_factory.h"

#include "contacts/contact_cleanup_service.h"
#include "organizer/organization_history_state.h"
#include "organizer/organize_wizard_state.h"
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
#include "ui/contacts/contact_cleanup_view.h"
#include "ui/home/dashboard_view.h"
#include "ui/home/welcome_view.h"
#include "ui/kit/animations.h"
#include "ui/organizer/organize_view.h"
#include "ui/organizer/rollback_view.h"
#include "ui/places/location_cleanup_view.h"
#include "ui/places/memories_view.h"
#include "ui/review/compare_settings_sheet.h"
#include "ui/review/find_duplicates_view.h"
#include "ui/review/results_container_view.h"
#include "ui/settings/settings_view.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace orvanta {

namespace {

using Builder = QWidget* (*)(const ScreenContext&, QWidget*);

// The dashboard, also shown for the vault.
QWidget* dashboard(const ScreenContext& context, QWidget* parent)
{
    // The pause scale is read when the dashboard is built, so a later change of the speed factor
    // does not reach this copy of the environment.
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
    // Used for both the video compression screen and the large videos page in the results, so the
    // two work on the same runs when the context supplies them. A null pointer is passed on as it
    // is.
    VideoCompressionView::Environment environment;
    environment.runs = context.videoCompression;
    return new VideoCompressionView(context.appState, std::move(environment), parent);
}

// Gives a null pointer for duplicates and similar photos, so the caller must be ready for a
// category without a page. The switch has no default, which lets a compiler warn when a new
// category is not handled.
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
                                        // The lambda keeps its own copy of the context, because
                                        // pages are asked for after this function has returned.
                                        // The copy's references and pointers still lead to the
                                        // shared objects, which have to outlive the results view.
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
    // Calling an empty std::function throws, hence the test. The filter field is created only when
    // there is a toolbar to take it, so no field is left without an owner.
    if (context.placeInToolbar)
        context.placeInToolbar(view->createFilterField());
    return view;
}

QWidget* photoCompression(const ScreenContext& context, QWidget* parent)
{
    PhotoCompressionView::Environment environment;
    // Passed on even when null.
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
    // Needs nothing from the context: a new service is made for each build of the screen, and the
    // view shares its ownership.
    return new ContactCleanupView(std::make_shared<ContactCleanupService>(), parent);
}

QWidget* organize(const ScreenContext& context, QWidget* parent)
{
    if (context.organizeWizard)
        return new OrganizeView(*context.organizeWizard, context.appState, parent);
    // Without the window's wizard the view keeps one of its own.
    auto* state = new OrganizeWizardState;
    // The view takes the state by reference, so the state has to exist first and can only be given
    // its parent afterwards. As a child it is deleted by the view's QWidget base, after
    // OrganizeView's own destructor has run.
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
    // The same order as in organize(): state first, then the view that refers to it, then the view
    // as its owner. A history made here ends with the screen, unlike the window's.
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
    // The holder owns both the scan and the view that refers to it, so deleting the returned
    // widget ends both. The layout has no margins, so the extra widget does not change how the
    // screen looks.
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

// One table row. The builder is a plain function pointer, which allows the whole table to be a
// compile-time constant.
struct Entry {
    Screen screen;
    Builder build;
};

// Every screen and what builds it, in the order of `Screen`.
constexpr Entry kScreens[] = {
    {Screen::welcome, welcome},
    {Screen::dashboard, dashboard},
    {Screen::browser, browser},
    {Screen::results, results},
    {Screen::smartCleanup, smartCleanup},
    {Screen::duplicates, duplicates},
    {Screen::blurry, blurry},
    {Screen::screenshots, screenshots},
    {Screen::livePhotos, livePhotos},
    {Screen::videoCompression, videoCompression},
    {Screen::photoCompression, photoCompression},
    {Screen::locationCleanup, locationCleanup},
    {Screen::markedPhotos, markedPhotos},
    {Screen::memories, memories},
    {Screen::contacts, contacts},
    {Screen::categoryReview, categoryReview},
    {Screen::vault, dashboard}, // the vault screen shows the dashboard
    {Screen::organize, organize},
    {Screen::organizeHistory, organizeHistory},
    {Screen::settings, settings},
};

// Compares the table row by row with kScreenTexts, then their lengths. Swapping the blurry and
// screenshots rows fails at index 6; a missing last row passes the loop and is caught by the
// length. A surplus row would read past kScreenTexts, which a constant expression does not allow,
// so that stops the build too.
constexpr bool coversEveryScreenInOrder()
{
    for (std::size_t i = 0; i < std::size(kScreens); ++i)
        if (kScreens[i].screen != kScreenTexts[i].value)
            return false;
    return std::size(kScreens) == std::size(kScreenTexts);
}
static_assert(coversEveryScreenInOrder(), "every screen needs its builder, in the enum's order");

} // namespace

QWidget* ScreenFactory::make(Screen screen, const ScreenContext& context, QWidget* parent)
{
    // Direct indexing without a search or range check: Screen::browser takes row 2. It relies on
    // the order asserted above and on `screen` being one of the enum's named values.
    return kScreens[static_cast<std::size_t>(screen)].build(context, parent);
}

QWidget* ScreenFactory::makeSettingsView(const ScreenContext& context, QWidget* parent)
{
    return new SettingsView(context.appState, {}, parent);
}

QDialog* ScreenFactory::presentInfoPanel(const ScreenContext& context, const PhotoItem& item,
                                         QWidget* over)
{
    ImageInfoPanel* panel = ImageInfoPanel::present(item, over);
    // The lambda captures this pointer instead of `context`, which may be gone by the time the
    // signal comes. With the state as the receiver, the connection ends when either the panel or
    // the state is destroyed.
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
    // The connection owns `dismiss` from here on and lives as long as the sheet. Only a change to
    // "not presented" calls it, and an empty callback is allowed.
    QObject::connect(sheet, &CompareSettingsSheet::presentedChanged, sheet,
                     [dismiss = std::move(dismiss)](bool presented) {
                         if (!presented && dismiss)
                             dismiss();
                     });
    return sheet;
}

} // namespace orvanta
