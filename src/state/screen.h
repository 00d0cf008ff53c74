/*
 * Defines the main window's screens and the presentation choices of the results and browser
 * screens, each enum with a table pairing its values with texts. The enumTexts() overloads give
 * generic code one way to reach the right table from the enum type alone. Display wording is
 * separate and exists only for Screen, through title().
 */
#pragma once

#include "common/raw_enum.h"

#include <QString>

#include <span>

namespace orvanta {

// The screens of the main window, in the order the sidebar and the menus know them.
enum class Screen {
    welcome,
    dashboard,
    browser,
    results,
    smartCleanup,
    duplicates,
    blurry,
    screenshots,
    livePhotos,
    videoCompression,
    photoCompression,
    locationCleanup,
    markedPhotos,
    memories,
    contacts,
    categoryReview,
    vault,
    organize,
    organizeHistory,
    settings,
};

// The array takes its length from its rows, so a forgotten one still compiles: a new screen needs
// an enumerator, a row here and a case in title().
inline constexpr EnumText<Screen> kScreenTexts[] = {
    {Screen::welcome, u"welcome"},
    {Screen::dashboard, u"dashboard"},
    {Screen::browser, u"browser"},
    {Screen::results, u"results"},
    {Screen::smartCleanup, u"smartCleanup"},
    {Screen::duplicates, u"duplicates"},
    {Screen::blurry, u"blurry"},
    {Screen::screenshots, u"screenshots"},
    {Screen::livePhotos, u"livePhotos"},
    {Screen::videoCompression, u"videoCompression"},
    {Screen::photoCompression, u"photoCompression"},
    {Screen::locationCleanup, u"locationCleanup"},
    {Screen::markedPhotos, u"markedPhotos"},
    {Screen::memories, u"memories"},
    {Screen::contacts, u"contacts"},
    {Screen::categoryReview, u"categoryReview"},
    {Screen::vault, u"vault"},
    {Screen::organize, u"organize"},
    {Screen::organizeHistory, u"organizeHistory"},
    {Screen::settings, u"settings"},
};
// Overloaded on the enum type, with the argument's value ignored, so any Screen value yields the
// whole table.
constexpr std::span<const EnumText<Screen>> enumTexts(Screen)
{
    return kScreenTexts;
}

// The display title of a screen ("Photo Browser", "Organization History", …).
QString title(Screen screen);

// Presentation of the results screen.
enum class ResultViewMode { allInOne, oneByOne, faceToFace, swipe };

inline constexpr EnumText<ResultViewMode> kResultViewModeTexts[] = {
    {ResultViewMode::allInOne, u"allInOne"},
    {ResultViewMode::oneByOne, u"oneByOne"},
    {ResultViewMode::faceToFace, u"faceToFace"},
    {ResultViewMode::swipe, u"swipe"},
};
constexpr std::span<const EnumText<ResultViewMode>> enumTexts(ResultViewMode)
{
    // The span owns nothing; it stays valid because the table is a namespace-scope constant that
    // lasts as long as the program.
    return kResultViewModeTexts;
}

// Presentation of the photo browser.
enum class BrowserViewMode { grid, list };

inline constexpr EnumText<BrowserViewMode> kBrowserViewModeTexts[] = {
    {BrowserViewMode::grid, u"grid"},
    {BrowserViewMode::list, u"list"},
};
constexpr std::span<const EnumText<BrowserViewMode>> enumTexts(BrowserViewMode)
{
    return kBrowserViewModeTexts;
}

// The smart-cleanup category shown on the results screen; the same six values as the
// cleanup categories of the history.
enum class SmartCleanupReviewCategory {
    duplicates,
    similar,
    blurry,
    screenshots,
    livePhotos,
    largeVideos
};

// Four of these texts (duplicates, blurry, screenshots, livePhotos) also occur in kScreenTexts, so
// a text alone does not tell which enum it came from; the reader has to know the type.
inline constexpr EnumText<SmartCleanupReviewCategory> kSmartCleanupReviewCategoryTexts[] = {
    {SmartCleanupReviewCategory::duplicates, u"duplicates"},
    {SmartCleanupReviewCategory::similar, u"similar"},
    {SmartCleanupReviewCategory::blurry, u"blurry"},
    {SmartCleanupReviewCategory::screenshots, u"screenshots"},
    {SmartCleanupReviewCategory::livePhotos, u"livePhotos"},
    {SmartCleanupReviewCategory::largeVideos, u"largeVideos"},
};
constexpr std::span<const EnumText<SmartCleanupReviewCategory>>
enumTexts(SmartCleanupReviewCategory)
{
    return kSmartCleanupReviewCategoryTexts;
}

} // namespace orvanta
