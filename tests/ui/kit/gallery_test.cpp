// Renders every kit view into PNG files under <build>/ui-gallery/ for visual review.
#include "support/gallery.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/glass_card.h"
#include "ui/kit/info_tip.h"
#include "ui/kit/progress_ring.h"
#include "ui/kit/pulsing_orb.h"
#include "ui/kit/storage_bar.h"
#include "ui/kit/storage_chart_view.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"
#include "ui/kit/trash_confirmation_alert.h"
#include "ui/kit/widget_dialog_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QVBoxLayout>

namespace orvanta {
namespace {

// A backdrop in a screen's background gradient, as the views sit on in the window.
class Backdrop : public QWidget {
public:
    explicit Backdrop(Screen screen)
        : m_screen(screen)
    {
    }

protected:
    // The gradient spans the widget's full rectangle and not the event's region, so a partial
    // repaint gives the same colours as a full one.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Theme::backgroundGradient(m_screen).over(QRectF(rect())));
    }

private:
    Screen m_screen;
};

using test::saveToGallery;
using test::shownMessageBox;

// The body has no expectations of its own: it builds the widgets, saves the picture and leaves the
// judgement to the eye.
TEST(Gallery, GlassCardsAndButtons)
{
    Backdrop backdrop(Screen::dashboard);
    auto* column = new QVBoxLayout(&backdrop);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);

    auto* card = new GlassCard({16, 28});
    card->contentLayout()->setSpacing(8);
    card->contentLayout()->addWidget(
        new TextLabel("Glass card", TextStyles::font(TextStyle::headline), Theme::textPrimary()));
    card->contentLayout()->addWidget(
        new TextLabel("Corner radius 16, padding 28. Text in the secondary colour.",
                      TextStyles::font(TextStyle::body), Theme::textSecondary()));
    column->addWidget(card);

    // This row has no parent widget yet. Adding it to the column below hands its buttons to the
    // backdrop, which deletes them with itself at the end of the test.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* prominent = new ActionButton("Start Scan", ActionButton::Style::borderedProminent,
                                       ActionButton::ControlSize::large);
    // Gradient and symbol are set on this button alone, so the next one shows the same style and
    // size without them.
    prominent->setGradient(Theme::violetGradient());
    prominent->setSymbol("sparkles");
    buttons->addWidget(prominent);
    buttons->addWidget(new ActionButton("Open Browser", ActionButton::Style::borderedProminent,
                                        ActionButton::ControlSize::large));
    auto* bordered =
        new ActionButton("Undo", ActionButton::Style::bordered, ActionButton::ControlSize::small);
    bordered->setSymbol("arrow.uturn.backward");
    buttons->addWidget(bordered);
    buttons->addWidget(new ActionButton("Cancel", ActionButton::Style::bordered));
    auto* plain = new ActionButton("3 marked (2.5 MB) — Move to Trash", ActionButton::Style::plain);
    plain->setSymbol("trash");
    plain->setTint(Theme::systemRed());
    buttons->addWidget(plain);
    auto* disabled = new ActionButton("Disabled", ActionButton::Style::borderedProminent);
    disabled->setEnabled(false);
    buttons->addWidget(disabled);
    buttons->addStretch();
    column->addLayout(buttons);

    auto* tiles = new QHBoxLayout;
    // Pointers let the loop visit the theme's gradients without copying them. This works because
    // the functions return references; the address of a temporary could not be taken.
    for (const DiagonalGradient* g : {&Theme::violetGradient(), &Theme::magentaGradient(),
                                      &Theme::blueGradient(), &Theme::orangeGradient()}) {
        // With no text and a fixed size of 120 by 70, a tile shows little besides its gradient.
        auto* tile = new ActionButton("", ActionButton::Style::borderedProminent,
                                      ActionButton::ControlSize::large);
        tile->setGradient(*g);
        tile->setFixedSize(120, 70);
        tiles->addWidget(tile);
    }
    tiles->addStretch();
    column->addLayout(tiles);
    backdrop.resize(820, 330);
    saveToGallery(backdrop, "glass_card_and_buttons");
}

TEST(Gallery, EmptyStates)
{
    Backdrop backdrop(Screen::blurry);
    auto* row = new QHBoxLayout(&backdrop);
    // The callback does nothing but has to be there, because a button title without an action
    // shows no button.
    row->addWidget(new EmptyStateView("camera.metering.unknown", "No Photos to Scan",
                                      "Add photos to detect blurry ones.", QString("Open Browser"),
                                      [] {}));
    row->addWidget(new EmptyStateView(
        "photo.on.rectangle", "No Photos Yet",
        "Add folders or import from your Photos Library to get started.", QString("Add Folders"),
        [] {}, QString("Photos Library"), [] {}));
    // Neither a subtitle nor an action: the smallest form of the view, next to one with a single
    // button and one with two.
    row->addWidget(new EmptyStateView("checkmark.circle", "All Clear", ""));
    backdrop.resize(1300, 420);
    saveToGallery(backdrop, "empty_states");
}

TEST(Gallery, ProgressRingsOrbAndInfoTip)
{
    Backdrop backdrop(Screen::results);
    auto* row = new QHBoxLayout(&backdrop);
    row->setContentsMargins(30, 30, 30, 30);
    row->setSpacing(30);
    row->addWidget(
        new ProgressRing(0.426, 8, 96, true, white(0.1), Theme::accentColor(Screen::results)));
    // A fraction of 1.0 closes the ring, while its neighbours at 0.426 and 0.75 leave a gap.
    row->addWidget(new ProgressRing(1.0, 6, 64, true, white(0.1), Theme::systemGreen()));
    row->addWidget(
        new ProgressRing(0.75, 4, 40, false, white(0.1), Theme::accentColor(Screen::duplicates)));
    row->addWidget(new PulsingOrb(Theme::accentColor(Screen::smartCleanup), 140));
    auto* tipRow = new QHBoxLayout;
    tipRow->setSpacing(6);
    tipRow->addWidget(new TextLabel("Matching level", TextStyles::font(TextStyle::callout),
                                    Theme::textPrimary()));
    auto* tip =
        new InfoTip("How alike two photos must be to land in one group. Higher values find only "
                    "near-identical shots.");
    tipRow->addWidget(tip);
    row->addLayout(tipRow);
    row->addStretch();
    backdrop.resize(760, 200);
    saveToGallery(backdrop, "progress_orb_infotip");

    // The popover exists only while the pointer is over the tip, so the enter event is sent by
    // hand. Its three points are the local, scene and global positions; they can be equal here
    // because just the entering matters.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(tip, &enter);
    // Ends the test before the null pointer would be dereferenced in the next line.
    ASSERT_NE(tip->popover(), nullptr);
    saveToGallery(*tip->popover(), "infotip_popover");
}

TEST(Gallery, SymbolsAndTextStyles)
{
    Backdrop backdrop(Screen::settings);
    auto* grid = new QGridLayout(&backdrop);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // The names come from the symbol table itself, so a symbol added there turns up in the picture
    // without a change here.
    const QStringList names = Symbols::names();
    const int columns = 6;
    for (int i = 0; i < names.size(); ++i) {
        auto* cell = new QHBoxLayout;
        cell->setSpacing(6);
        // Every seventh symbol is tinted. As a row holds six, the tint moves one column to the
        // right per row: index 0 is at row 0, column 0, index 7 at row 1, column 1, and index 14
        // at row 2, column 2.
        cell->addWidget(new SymbolView(
            names[i], 20, i % 7 == 0 ? Theme::accentColor(Screen::browser) : Qt::white));
        cell->addWidget(
            new TextLabel(names[i], TextStyles::font(TextStyle::caption2), Theme::textSecondary()));
        cell->addStretch();
        grid->addLayout(cell, i / columns, i % columns);
    }
    // Allows 28 pixels per row plus 32 for the top and bottom margins of 16. The integer division
    // plus one covers a last row that is not full: 61 names give 61 / 6 + 1 = 11 rows and a height
    // of 340. An exact multiple such as 60 also gives 11, which leaves one row empty.
    backdrop.resize(1300, 28 * (int(names.size()) / columns + 1) + 32);
    saveToGallery(backdrop, "symbols");

    Backdrop styles(Screen::dashboard);
    auto* column = new QVBoxLayout(&styles);
    column->setContentsMargins(20, 20, 20, 20);
    // The styles are listed by hand, so a new one has to be added here before it appears in the
    // picture.
    const std::pair<TextStyle, const char*> table[] = {
        {TextStyle::largeTitle, "Large Title"}, {TextStyle::title, "Title"},
        {TextStyle::title2, "Title 2"},         {TextStyle::title3, "Title 3"},
        {TextStyle::headline, "Headline"},      {TextStyle::body, "Body"},
        {TextStyle::callout, "Callout"},        {TextStyle::subheadline, "Subheadline"},
        {TextStyle::footnote, "Footnote"},      {TextStyle::caption, "Caption"},
        {TextStyle::caption2, "Caption 2"},
    };
    // The sentence is the same for all styles, so that differences in size and weight stand out
    // between the lines.
    for (const auto& [style, name] : table)
        column->addWidget(new TextLabel(QString("%1 — The quick brown fox, 12.3 MB").arg(name),
                                        TextStyles::font(style), Theme::textPrimary()));
    styles.resize(520, 380);
    saveToGallery(styles, "text_styles");
}

TEST(Gallery, StorageChartsAndBar)
{
    Backdrop backdrop(Screen::dashboard);
    auto* column = new QVBoxLayout(&backdrop);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);

    StorageInfo photos;
    photos.totalSpace = 994'662'584'320;
    photos.freeSpace = 412'000'000'000;
    // Derived from the other two so that used and free space always add up to the total: here
    // 582,662,584,320 bytes are used.
    photos.usedSpace = photos.totalSpace - photos.freeSpace;
    photos.photoSize = 18'400'000'000;
    photos.videoSize = 42'100'000'000;
    photos.screenshotSize = 1'250'000'000;
    photos.livePhotoSize = 6'800'000'000;
    photos.otherSize = 900'000'000;
    // The five sizes above add up to 69.45 billion bytes, far less than the used space, so much of
    // this volume belongs to none of them.
    photos.recoverableSpace = 3'400'000'000;
    photos.volumeName = "System";

    // No sizes by kind are set for this volume, so its chart has just the total, used and free
    // space to go by.
    StorageInfo external;
    external.totalSpace = 2'000'000'000'000;
    external.freeSpace = 650'000'000'000;
    external.usedSpace = external.totalSpace - external.freeSpace;
    external.volumeName = "Archive";

    auto* charts = new QHBoxLayout;
    charts->setSpacing(20);
    for (const StorageInfo& info : {photos, external}) {
        auto* card = new GlassCard({16, 16});
        auto* chart = new StorageChartView(info);
        card->contentLayout()->addWidget(chart);
        card->setMinimumWidth(400);
        charts->addWidget(card);
        // The volume name decides which chart gets a selection, so the picture shows one chart
        // with a selected entry beside one without. Renaming the first volume above would leave
        // both unselected.
        if (info.volumeName == "System")
            chart->toggleSelection("Videos");
    }
    column->addLayout(charts);

    auto* barCard = new GlassCard({16, 16});
    // The total is the exact sum of the three parts: 1,800,000,000 + 27,000,000,000 + 1,000. The
    // last part is far less than a pixel wide at true scale, which shows how the bar treats a tiny
    // share.
    barCard->contentLayout()->addWidget(
        new StorageBar({{"Marked", 1'800'000'000, Theme::accentColor(Screen::markedPhotos)},
                        {"Kept", 27'000'000'000, rgb(0.4, 0.55, 0.95)},
                        {"Tiny", 1'000, Theme::systemGreen()}},
                       28'800'001'000, 14));
    column->addWidget(barCard);
    backdrop.resize(880, 330);
    saveToGallery(backdrop, "storage_charts_and_bar");
}

TEST(Gallery, TrashConfirmation)
{
    QWidget window;
    window.resize(700, 400);
    window.show();
    WidgetDialogService service(&window);
    // The alert is not handed the service directly, so the instance has to be in place before the
    // alert is presented.
    DialogService::setInstance(&service);
    TrashConfirmationAlert alert;
    // The last two numbers add up to the first: 4 + 8 = 12 here, and 0 + 5 = 5 in the second call
    // below.
    alert.setFigures(12, 48'300'000, 4, 8);
    alert.setPresented(true);
    // Reached while the box is still open, so presenting the alert must not block until the user
    // answers.
    QMessageBox* box = shownMessageBox();
    ASSERT_NE(box, nullptr);
    saveToGallery(*box, "trash_confirmation");
    // Dismisses the first box before the alert is presented again, so that the second lookup finds
    // the new one.
    box->reject();

    // A move that would take every copy of two groups names them.
    alert.setFigures(5, 21'700'000, 0, 5);
    // The first group names as many files as it counts, two. The second counts six but names five,
    // so the text has to deal with a file that is not named.
    alert.setEmptiedGroups(
        {{"g3", 2, ComparisonMode::duplicateFiles, {"IMG_1021.JPG", "IMG_1021 (1).JPG"}},
         {"g7",
          6,
          ComparisonMode::seriesOfShots,
          {"DSC_0412.JPG", "DSC_0413.JPG", "DSC_0414.JPG", "DSC_0415.JPG", "DSC_0416.JPG"}}});
    alert.setPresented(true);
    box = shownMessageBox();
    ASSERT_NE(box, nullptr);
    saveToGallery(*box, "trash_confirmation_emptied_groups");
    box->reject();
    // The service is a local object; clearing the instance keeps later code from reaching it after
    // the test has returned.
    DialogService::setInstance(nullptr);
}

} // namespace
} // namespace orvanta
