// Renders the results screen, find duplicates and the comparison settings sheet into PNG files
// under <build>/ui-gallery/ for visual review.
#include "comparison/comparison_engine.h"
#include "state/app_state.h"
#include "state/state_fakes.h"
#include "support/gallery.h"
#include "support/photo_builder.h"
#include "ui/kit/theme.h"
#include "ui/review/compare_settings_sheet.h"
#include "ui/review/find_duplicates_view.h"
#include "ui/review/results_container_view.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QVBoxLayout>

namespace orvanta {
namespace {

// A screen on the window's background, as the main window hosts it.
class Backdrop : public QWidget {
public:
    explicit Backdrop(QWidget* screen, Screen kind)
        : m_kind(kind)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        resize(1280, 900);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Theme::backgroundGradient(m_kind).over(rect()));
    }

private:
    Screen m_kind;
};

void loadRealisticGroups(AppState& state)
{
    PhotoList photos;
    GroupList groups;
    const QStringList cameras = {"IMG_", "DSC_", "PXL_2024"};
    for (int g = 0; g < 30; ++g) {
        PhotoList members;
        const int size = 2 + (g * 7) % 5;
        for (int m = 0; m < size; ++m) {
            const QString id = QStringLiteral("p%1-%2").arg(g).arg(m);
            members.append(
                test::photo({.id = id,
                             .name = cameras.at(g % 3) + QString::number(4100 + g * 10 + m) +
                                     QStringLiteral(".jpg"),
                             .size = 1'800'000 + (g * 131 + m * 977) % 4'000'000,
                             .width = 4032,
                             .height = 3024}));
        }
        photos.append(members);
        PhotoGroup group = test::groupOf(QStringLiteral("g%1").arg(g), members);
        group.similarityScore = 0.86 + (g % 13) / 100.0;
        groups.append(group);
    }
    state.addPhotos(photos);
    state.setGroups(groups);
    state.modifyGroupAt(0, [](PhotoGroup& g) { g.markAllExceptBest(); });
    state.modifyGroupAt(2, [](PhotoGroup& g) { g.markAllExceptBest(); });
    state.syncMarksFromGroups();
    state.toggleLock(QStringLiteral("p1-1"));
    state.setActiveResultGroupID(QStringLiteral("g0"));
    state.setLastComparisonEngine(std::make_shared<ComparisonEngine>());
}

TEST(ReviewGallery, RendersTheResultsScreenFindDuplicatesAndTheSheet)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    {
        AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
        state.setIsComparing(true);
        state.setComparisonPhase(QStringLiteral("Comparing pairs…"));
        state.setComparisonProgress(0.62);
        state.setPhotosProcessed(1'245'300);
        state.setTotalPhotosToProcess(2'008'516);
        state.setComparisonETA(205);
        Backdrop window(new ResultsContainerView(state, nullptr), Screen::results);
        test::saveToGallery(window, QStringLiteral("results-progress"));
    }
    {
        AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
        loadRealisticGroups(state);
        Backdrop window(new ResultsContainerView(state, nullptr), Screen::results);
        test::saveToGallery(window, QStringLiteral("results-all-in-one"));
    }
    {
        AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
        Backdrop window(new ResultsContainerView(state, nullptr), Screen::results);
        test::saveToGallery(window, QStringLiteral("results-empty"));
    }
    {
        AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
        state.addPhotos(test::photos({"a", "b", "c"}));
        Backdrop window(new FindDuplicatesView(state, rgb(0.95, 0.40, 0.55)), Screen::duplicates);
        test::saveToGallery(window, QStringLiteral("find-duplicates"));
    }
    for (ComparisonMode mode : {ComparisonMode::duplicateFiles, ComparisonMode::similarPhotos,
                                ComparisonMode::seriesOfShots}) {
        AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
        ComparisonSettings settings = state.comparisonSettings();
        settings.mode = mode;
        state.setComparisonSettings(settings);
        CompareSettingsSheet sheet(state, [] {});
        test::saveToGallery(sheet, QStringLiteral("compare-settings-") + toRaw(mode));
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace orvanta
