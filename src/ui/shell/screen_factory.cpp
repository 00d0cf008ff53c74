#include "ui/shell/screen_factory.h"

#include "places/contact_cleanup_service.h"
#include "ui/kit/empty_state_view.h"
#include "ui/places/contact_cleanup_view.h"
#include "ui/shell/compare_sheet_placeholder.h"
#include "ui/shell/results_placeholder.h"
#include "ui/shell/welcome_view.h"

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
    {Screen::organizeHistory, "clock"},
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

// The dashboard (also shown for the vault) is built by its own view; until then a placeholder.
QWidget* dashboard(const ScreenContext&, QWidget* parent)
{
    return ScreenFactory::placeholder(title(Screen::dashboard),
                                      placeholderSymbol(Screen::dashboard), parent);
}

QWidget* welcome(const ScreenContext& context, QWidget* parent)
{
    // Shown as a screen, "Get Started" writes its choices and the screen stays.
    return new WelcomeView(context.appState, context.restores, parent);
}

QWidget* results(const ScreenContext& context, QWidget* parent)
{
    return new ResultsPlaceholder(context.appState, parent);
}

QWidget* contacts(const ScreenContext&, QWidget* parent)
{
    return new ContactCleanupView(std::make_shared<ContactCleanupService>(), parent);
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
    {Screen::dashboard, dashboard, true},
    {Screen::browser, placeholderFor<Screen::browser>, true},
    {Screen::results, results, true},
    {Screen::smartCleanup, placeholderFor<Screen::smartCleanup>, true},
    {Screen::duplicates, placeholderFor<Screen::duplicates>, true},
    {Screen::blurry, placeholderFor<Screen::blurry>, true},
    {Screen::screenshots, placeholderFor<Screen::screenshots>, true},
    {Screen::livePhotos, placeholderFor<Screen::livePhotos>, true},
    {Screen::videoCompression, placeholderFor<Screen::videoCompression>, true},
    {Screen::photoCompression, placeholderFor<Screen::photoCompression>, true},
    {Screen::locationCleanup, placeholderFor<Screen::locationCleanup>, true},
    {Screen::markedPhotos, placeholderFor<Screen::markedPhotos>, true},
    {Screen::memories, placeholderFor<Screen::memories>, true},
    {Screen::contacts, contacts, false},
    {Screen::categoryReview, placeholderFor<Screen::categoryReview>, true},
    {Screen::vault, dashboard, true}, // the vault screen shows the dashboard
    {Screen::organize, placeholderFor<Screen::organize>, true},
    {Screen::organizeHistory, placeholderFor<Screen::organizeHistory>, true},
    {Screen::settings, settings, true},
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

QWidget* ScreenFactory::makeSettingsView(const ScreenContext&, QWidget* parent)
{
    // The settings tabs replace this placeholder.
    return placeholder(QStringLiteral("Settings"), placeholderSymbol(Screen::settings), parent);
}

QWidget* ScreenFactory::makeInfoPanel(const ScreenContext&, const PhotoItem& item, QWidget* parent)
{
    // The photo information panel replaces this placeholder.
    return new EmptyStateView(QStringLiteral("info.circle"), QStringLiteral("Photo Information"),
                              item.fileName, std::nullopt, {}, std::nullopt, {}, parent);
}

QWidget* ScreenFactory::makeCompareSettingsSheet(const ScreenContext& context,
                                                 std::function<void()> dismiss,
                                                 std::function<void()> onCompare, QWidget* parent)
{
    // The comparison settings sheet replaces this placeholder.
    auto* sheet = new CompareSheetPlaceholder(context.appState, std::move(onCompare), parent);
    QObject::connect(sheet, &CompareSheetPlaceholder::dismissed, sheet, std::move(dismiss));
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
