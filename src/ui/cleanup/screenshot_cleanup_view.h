#pragma once

#include "cleanup/screenshot_scan_run.h"
#include "cleanup/screenshot_service.h"
#include "ui/browse/thumbnail_requester.h"

#include <QDate>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;

namespace orvanta {

class ActionButton;
class AppState;
class EmptyStateView;
class PhotoLibrary;
class PhotoTileDelegate;
class ScanCountCard;
class ScanPromptCard;
class ScanScreenPages;
class SectionedPhotoGridView;
class SectionedPhotoModel;
class TextLabel;
class ThumbnailSource;

// Starts a screenshot scan of the state's photos (startScreenshotScan by default).
using ScreenshotScanStarter = std::function<void(
    AppState* state, QObject* view, std::function<void(int processed, int total)> onProgress,
    std::function<void(const ScreenshotScanOutcome&)> onFinished)>;

struct ScreenshotCleanupServices {
    std::shared_ptr<ThumbnailSource> tileThumbnails;
    ThumbnailRequester::Environment thumbnailEnvironment;
    ScreenshotScanStarter startScan;
    // The clock, locale and time zone of the age groups; the user's by default.
    std::optional<ScreenshotService> screenshotService;
};

// The screenshot screen (Screen::screenshots, and the results' screenshot category): finds the
// screenshots among the listed photos, shows them by age with their counts and sizes, and marks
// them all, by section, one by one, or those older than a chosen age. The screenshots, their age
// groups and the older ones are worked out once per change of the list, the age picker or the
// day, not per paint.
class ScreenshotCleanupView : public QWidget {
    Q_OBJECT
public:
    enum class AgeCutoff { oneWeek, oneMonth, threeMonths, sixMonths };
    static QString label(AgeCutoff cutoff); // "1 Week", "1 Month", "3 Months", "6 Months"
    static int days(AgeCutoff cutoff);      // 7, 30, 90, 180
    static std::optional<AgeCutoff> ageCutoff(const QString& raw);

    // In the order of ScanScreenPages::Page.
    enum class Content { noPhotos, prompt, scanning, noneFound, screenshots };

    explicit ScreenshotCleanupView(AppState& appState, ScreenshotCleanupServices services = {},
                                   QWidget* parent = nullptr);
    ~ScreenshotCleanupView() override;

    Content content() const { return m_content; }
    AgeCutoff selectedAge() const { return m_selectedAge; }
    void setSelectedAge(AgeCutoff age);
    const QList<ScreenshotService::AgeGroup>& groups() const { return m_groups; }
    const QList<PhotoItem>& olderThanSelected() const { return m_older; }

    void startScan();
    // Adds marks only: each photo neither locked nor marked.
    void markScreenshots(const QList<PhotoItem>& photos);
    void askToMarkAll();
    void askToMarkOld();

    SectionedPhotoGridView* grid() const { return m_grid; }

private:
    class Headers;

    void recompute();
    void recomputeOlder();
    void refresh();
    void refreshScreenshots();
    QWidget* buildScreenshots();
    QWidget* buildQuickActions();

    AppState& m_appState;
    ScreenshotCleanupServices m_services;
    ScreenshotService m_service;
    AgeCutoff m_selectedAge = AgeCutoff::oneMonth;
    Content m_content = Content::noPhotos;

    QList<PhotoItem> m_shots;
    QSet<QString> m_shotIDs;
    QList<ScreenshotService::AgeGroup> m_groups;
    QList<PhotoItem> m_older;
    std::int64_t m_totalSize = 0;
    QDate m_day;

    ThumbnailRequester* m_requester;
    SectionedPhotoModel* m_model;
    std::unique_ptr<Headers> m_headers;
    ScanScreenPages* m_pages;
    EmptyStateView* m_noPhotos;
    ScanPromptCard* m_prompt;
    ScanCountCard* m_scanning;
    TextLabel* m_title = nullptr;
    TextLabel* m_total = nullptr;
    QList<ActionButton*> m_ageButtons;
    ActionButton* m_markOld = nullptr;
    SectionedPhotoGridView* m_grid = nullptr;
    PhotoTileDelegate* m_delegate = nullptr;
};

} // namespace orvanta
