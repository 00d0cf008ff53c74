/*
 * Finds the screenshots among the app's photos, shows them in a grid sectioned by age, and lets
 * the user mark one, a section, the old ones or all of them. recompute() derives everything from
 * AppState's photos: the screenshots, their ids and total size, the age groups and the subset
 * older than the chosen age. refresh() then picks the page and writes those results into the
 * widgets, so a change of data calls recompute() first and refresh() after. A scan reports its
 * progress to the pages, and its findings come back through AppState's photo list. Marks are kept
 * in AppState, not here.
 */
#include "ui/cleanup/screenshot_cleanup_view.h"

#include "common/byte_count_formatter.h"
#include "common/dialog_service.h"
#include "common/plural.h"
#include "state/app_state.h"
#include "ui/browse/photo_tile_delegate.h"
#include "ui/browse/sectioned_photo_grid_view.h"
#include "ui/browse/sectioned_photo_model.h"
#include "ui/browse/thumbnail_source.h"
#include "ui/cleanup/cleanup_cards.h"
#include "ui/kit/action_button.h"
#include "ui/kit/date_text.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvanta {

// The screen's content is the page its pages show.
static_assert(int(ScreenshotCleanupView::Content::noneFound) == ScanScreenPages::nonePage &&
              int(ScreenshotCleanupView::Content::screenshots) == ScanScreenPages::resultsPage);

namespace {

// The picker's buttons are made in this order, and refreshScreenshots() pairs button i with entry
// i.
constexpr ScreenshotCleanupView::AgeCutoff kAges[] = {
    ScreenshotCleanupView::AgeCutoff::oneWeek, ScreenshotCleanupView::AgeCutoff::oneMonth,
    ScreenshotCleanupView::AgeCutoff::threeMonths, ScreenshotCleanupView::AgeCutoff::sixMonths};

// Summed in 64 bits, since the total of many files can pass the range of an int. An empty list
// gives 0.
std::int64_t sizeOf(const QList<PhotoItem>& photos)
{
    std::int64_t total = 0;
    for (const PhotoItem& photo : photos)
        total += photo.fileSize;
    return total;
}

QList<QString> idsOf(const QList<PhotoItem>& photos)
{
    QList<QString> ids;
    ids.reserve(photos.size());
    for (const PhotoItem& photo : photos)
        ids.append(photo.id);
    return ids;
}

// The caption height and the 140 cell width go with the caption painter set in buildScreenshots(),
// which draws two lines at most 140 wide. Change them together.
SectionedPhotoGridView::Spec gridSpec()
{
    SectionedPhotoGridView::Spec spec;
    spec.layout.padding = 16;
    spec.layout.sectionSpacing = 24;
    spec.layout.headerHeight = 36;
    spec.layout.headerToGrid = 12;
    spec.layout.grid = {.minimumColumn = 130,
                        .maximumColumn = 180,
                        .columnSpacing = 12,
                        .rowSpacing = 12,
                        .padding = 0,
                        .cellWidth = 140};
    spec.gridBackground = Qt::transparent;
    spec.captionHeight = 40; // name and date, each 4 below what is above it
    return spec;
}

} // namespace

// The section headers: label, count and size painted, "Mark Section" a pooled button.
class ScreenshotCleanupView::Headers final : public SectionHeaderDelegate {
public:
    // Keeps a reference to the view and reads m_groups at each paint, so new groups need no call
    // here. The view must outlive this object.
    explicit Headers(const ScreenshotCleanupView& view)
        : m_view(view)
    {
    }
    // Draws the three texts from left to right, each starting 8 past the measured end of the one
    // before: a label 60 wide at x 16 puts the count at 84. A section number outside m_groups
    // draws nothing.
    void paintHeader(QPainter& painter, const QRectF& rect, int section, bool, bool) const override
    {
        if (section < 0 || section >= m_view.m_groups.size())
            return;
        const auto& group = m_view.m_groups[section];
        const QFont title = TextStyles::font(TextStyle::title3, QFont::DemiBold);
        const QFont detail = TextStyles::font(TextStyle::subheadline);
        double x = rect.left();
        const auto draw = [&](const QString& text, const QFont& font, const QColor& color) {
            painter.setFont(font);
            painter.setPen(color);
            const double width = QFontMetricsF(font).horizontalAdvance(text);
            painter.drawText(QRectF(x, rect.top(), width + 1, rect.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
            x += width + 8;
        };
        draw(group.label, title, Theme::textPrimary());
        draw(counted(group.photos.size(), u"item", u"items"), detail, Theme::textSecondary());
        draw(ByteCountFormatter::string(sizeOf(group.photos)), detail, Theme::textSecondary());
    }
    QAbstractButton* makeButton() const override
    {
        auto* button =
            new ActionButton(QStringLiteral("Mark Section"), ActionButton::Style::bordered,
                             ActionButton::ControlSize::small);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    }
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. In a header from 0 to
    // 599, a button 100 wide starts at 500 and ends flush at 599.
    QRect buttonRect(const QRect& header, const QAbstractButton& button) const override
    {
        const QSize size = button.sizeHint();
        return QRect(header.right() - size.width() + 1,
                     header.top() + (header.height() - size.height()) / 2, size.width(),
                     size.height());
    }
    // A pooled button can pass from one section to another, so its object name is set again at
    // each binding.
    void bindButton(QAbstractButton& button, int section) const override
    {
        button.setObjectName(QStringLiteral("markSection%1").arg(section));
    }

private:
    const ScreenshotCleanupView& m_view;
};

// The text is the button's caption, part of the dialog's sentence and the key that ageCutoff()
// matches, so a new wording also changes which strings are recognized there.
QString ScreenshotCleanupView::label(AgeCutoff cutoff)
{
    switch (cutoff) {
    case AgeCutoff::oneWeek:
        return QStringLiteral("1 Week");
    case AgeCutoff::oneMonth:
        return QStringLiteral("1 Month");
    case AgeCutoff::threeMonths:
        return QStringLiteral("3 Months");
    case AgeCutoff::sixMonths:
        return QStringLiteral("6 Months");
    }
    return {};
}

// Months count as 30 days each, not by the calendar: three months are 90 days and six are 180.
int ScreenshotCleanupView::days(AgeCutoff cutoff)
{
    switch (cutoff) {
    case AgeCutoff::oneWeek:
        return 7;
    case AgeCutoff::oneMonth:
        return 30;
    case AgeCutoff::threeMonths:
        return 90;
    case AgeCutoff::sixMonths:
        return 180;
    }
    return 30;
}

// The match is exact, including case and spaces: "1 Month" gives oneMonth, while "1 month" gives
// nullopt.
std::optional<ScreenshotCleanupView::AgeCutoff> ScreenshotCleanupView::ageCutoff(const QString& raw)
{
    for (AgeCutoff age : kAges)
        if (label(age) == raw)
            return age;
    return std::nullopt;
}

// The services are moved into m_services first, and the members after it read from there, since
// the parameter is moved from by then.
ScreenshotCleanupView::ScreenshotCleanupView(AppState& appState, ScreenshotCleanupServices services,
                                             QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_services(std::move(services))
    , m_service(m_services.screenshotService.value_or(ScreenshotService()))
    , m_requester(new ThumbnailRequester(
          m_services.tileThumbnails ? m_services.tileThumbnails : MediaThumbnailSource::gridTiles(),
          m_services.thumbnailEnvironment, this))
    , m_model(new SectionedPhotoModel(appState, this))
    , m_headers(std::make_unique<Headers>(*this))
    , m_pages(new ScanScreenPages(this))
    , m_noPhotos(new EmptyStateView(
          QStringLiteral("camera.viewfinder"), QStringLiteral("No Photos Loaded"),
          QStringLiteral("Add photos from your library or a folder first."),
          QStringLiteral("Open Browser"),
          [&appState] { appState.setCurrentScreen(Screen::browser); }))
    , m_prompt(new ScanPromptCard(QStringLiteral("camera.viewfinder"), Theme::textSecondary(),
                                  QStringLiteral("Screenshot Cleanup"),
                                  QStringLiteral("Scan for Screenshots")))
    , m_scanning(new ScanCountCard(QStringLiteral("Scanning for Screenshots…")))
{
    setObjectName(QStringLiteral("screenshotCleanup"));
    // A scan function given by the caller is kept; only an empty one is replaced by the real scan.
    if (!m_services.startScan)
        m_services.startScan = [](AppState* state, QObject* view, auto onProgress,
                                  auto onFinished) {
            startScreenshotScan(state, view, std::move(onProgress), std::move(onFinished));
        };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_pages);
    // buildScreenshots() runs here and creates the grid, labels and buttons, so this must come
    // before the first refresh(), which may write to them.
    m_pages->setPages(m_noPhotos, m_prompt, m_scanning, buildScreenshots(),
                      {QStringLiteral("Scan %1 to find screenshots."),
                       QStringLiteral("camera.viewfinder"), QStringLiteral("No Screenshots Found"),
                       QStringLiteral("None of your %1 are screenshots."),
                       QStringLiteral("Your one photo is not a screenshot.")});
    connect(m_prompt->button(), &QAbstractButton::clicked, this, &ScreenshotCleanupView::startScan);

    // Marks and locks change nothing here; a photo that became a screenshot (or stopped being
    // one) does.
    new PhotoListWatch(
        m_appState,
        [this](const PhotoItem& item) {
            // True when the photo's type and our set disagree: a new screenshot missing from the
            // set, or a former one still in it. A known screenshot that stays one gives false.
            return (item.mediaSubtype == PhotoItem::MediaSubtype::screenshot) !=
                   m_shotIDs.contains(item.id);
        },
        [this](bool rebuild) {
            // Without a rebuild the screenshots are kept and only the page and its texts are
            // renewed.
            if (rebuild)
                recompute();
            refresh();
        },
        this);
    connect(&m_appState, &AppState::fileAccessGenerationChanged, this,
            [this] { m_grid->setFileAccessGeneration(m_appState.fileAccessGeneration()); });
    // refresh() chooses the page by whether m_shots is empty, so the list has to be filled first.
    // This also sets m_day, which spares refresh() a second recompute.
    recompute();
    refresh();
}

// C++ destroys the members before QWidget deletes its children, so left to itself the grid would
// outlive m_headers.
ScreenshotCleanupView::~ScreenshotCleanupView()
{
    // The grid's headers point at m_headers: the grid goes first.
    delete m_pages;
}

// Builds the results page and stores the widgets that refreshScreenshots() fills later. The page
// has no parent yet; the constructor hands it to m_pages.
QWidget* ScreenshotCleanupView::buildScreenshots()
{
    auto* page = new QWidget;
    const ResultsPage top = makeResultsPage(page, QStringLiteral("screenshotsTitle"),
                                            QStringLiteral("screenshotsTotal"));
    QVBoxLayout* column = top.column;
    m_title = top.title;
    m_total = top.totals;
    auto* markAll = new ActionButton(QStringLiteral("Mark All Screenshots"),
                                     ActionButton::Style::borderedProminent);
    markAll->setObjectName(QStringLiteral("markAllButton"));
    markAll->setSymbol(QStringLiteral("checkmark.circle.fill"));
    markAll->setTint(Theme::systemGreen());
    markAll->setFocusPolicy(Qt::NoFocus);
    connect(markAll, &QAbstractButton::clicked, this, &ScreenshotCleanupView::askToMarkAll);
    top.header->addWidget(markAll);

    auto* quick = new QHBoxLayout;
    quick->setContentsMargins(16, 16, 16, 0);
    quick->addWidget(buildQuickActions());
    column->addLayout(quick);

    m_grid = new SectionedPhotoGridView(gridSpec());
    m_grid->setObjectName(QStringLiteral("screenshotGrid"));
    m_delegate = new PhotoTileDelegate(m_appState, m_requester, m_grid);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setSectionedModel(m_model);
    m_grid->setHeaderDelegate(m_headers.get());
    m_grid->showOnScreen(m_requester, m_appState.fileAccessGeneration());
    // Asks AppState at the time of each test, so the view keeps no copy of the selection that
    // could go stale.
    m_grid->setSelectionTest(
        [this](const QString& id) { return m_appState.selectedPhotoIDs().contains(id); });
    // The name starts 4 below the top and the date 4 below the name. With a font 14 high they take
    // 4 to 18 and 22 to 36, which fits the caption height of 40. In a cell 180 wide the text is
    // centred in 140. Eliding in the middle keeps the file extension readable.
    m_grid->setCaptionPainter([](QPainter& painter, const QRectF& rect, const PhotoItem& item) {
        const QFont font = TextStyles::font(TextStyle::caption2);
        const QFontMetricsF metrics(font);
        const double width = std::min(140.0, rect.width());
        const QRectF line(rect.center().x() - width / 2, rect.top() + 4, width, metrics.height());
        painter.setFont(font);
        painter.setPen(Theme::textSecondary());
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop,
                         metrics.elidedText(item.fileName, Qt::ElideMiddle, width));
        // A photo without a date leaves the second line blank; the name does not move.
        if (item.creationDate) {
            painter.setPen(Theme::textTertiary());
            painter.drawText(line.translated(0, metrics.height() + 4),
                             Qt::AlignHCenter | Qt::AlignTop, shortDateText(*item.creationDate));
        }
    });
    connect(m_grid, &SectionedPhotoGridView::photoClicked, &m_appState, &AppState::toggleMark);
    // The section number indexes m_groups, which has the same order as the model's sections. The
    // check drops a number that no longer has a group.
    connect(m_grid, &SectionedPhotoGridView::headerButtonClicked, this, [this](int section) {
        if (section >= 0 && section < m_groups.size())
            markScreenshots(m_groups[section].photos);
    });
    column->addWidget(m_grid, 1);
    return page;
}

// The age picker is a row of plain buttons that hold no checked state of their own. The choice
// lives in m_selectedAge, and refreshScreenshots() shows it through their style.
QWidget* ScreenshotCleanupView::buildQuickActions()
{
    // A rounded card of white at 0.07 behind its content.
    class Card final : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 12, 12);
            p.fillPath(shape, white(0.07));
        }
    };
    auto* card = new Card;
    card->setObjectName(QStringLiteral("quickActions"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(new TextLabel(QStringLiteral("Quick Actions"),
                                    TextStyles::font(TextStyle::headline), Theme::textPrimary(),
                                    card));
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(new TextLabel(QStringLiteral("Delete All Older Than"),
                                 TextStyles::font(TextStyle::subheadline), Theme::textSecondary(),
                                 card));
    auto* picker = new QHBoxLayout;
    picker->setSpacing(2);
    for (AgeCutoff age : kAges) {
        auto* button = new ActionButton(label(age), ActionButton::Style::bordered,
                                        ActionButton::ControlSize::small, card);
        button->setObjectName(QStringLiteral("age ") + label(age));
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleName(QStringLiteral("Age"));
        connect(button, &QAbstractButton::clicked, this, [this, age] { setSelectedAge(age); });
        m_ageButtons.append(button);
        picker->addWidget(button);
    }
    row->addLayout(picker);
    // Made without text, because its count and size depend on the chosen age and are written by
    // refreshScreenshots().
    m_markOld = new ActionButton({}, ActionButton::Style::bordered,
                                 ActionButton::ControlSize::regular, card);
    m_markOld->setObjectName(QStringLiteral("markOldButton"));
    m_markOld->setSymbol(QStringLiteral("trash"));
    m_markOld->setTextColor(Theme::systemRed());
    m_markOld->setFocusPolicy(Qt::NoFocus);
    connect(m_markOld, &QAbstractButton::clicked, this, &ScreenshotCleanupView::askToMarkOld);
    row->addWidget(m_markOld);
    row->addStretch(1);
    column->addLayout(row);
    return card;
}

// Rebuilds all derived data from AppState's photos, in order: the groups and the older subset both
// come from m_shots. It updates the grid's model but no label or button, so refresh() has to
// follow.
void ScreenshotCleanupView::recompute()
{
    m_shots = m_service.screenshots(m_appState.photos());
    m_shotIDs.clear();
    m_shotIDs.reserve(m_shots.size());
    for (const PhotoItem& shot : std::as_const(m_shots))
        m_shotIDs.insert(shot.id);
    m_totalSize = sizeOf(m_shots);
    m_groups = m_service.groupedByAge(m_shots);
    // Remembers the day the groups were made for, so refresh() can tell when they are out of date.
    m_day = QDate::currentDate();
    // One section for each group in the same order, so a section number from the grid or a header
    // can index m_groups directly. The groups are stored before the model changes, so headers
    // painted in response read the new ones.
    QList<QList<PhotoItem>> sections;
    for (const auto& group : std::as_const(m_groups))
        sections.append(group.photos);
    m_model->setSections(std::move(sections));
    recomputeOlder();
}

// Filters m_shots rather than all photos, so it needs an up-to-date m_shots. With threeMonths
// chosen the limit is 90 days.
void ScreenshotCleanupView::recomputeOlder()
{
    m_older = m_service.screenshotsOlderThan(days(m_selectedAge), m_shots);
}

// A new age changes only the older subset and the texts; the sections do not depend on it and are
// left alone. Choosing the current age again does nothing.
void ScreenshotCleanupView::setSelectedAge(AgeCutoff age)
{
    if (age == m_selectedAge)
        return;
    m_selectedAge = age;
    recomputeOlder();
    refresh();
}

void ScreenshotCleanupView::refresh()
{
    // The age groups follow the calendar: a new day regroups.
    if (QDate::currentDate() != m_day)
        recompute();
    // The page number is cast straight to Content, so both enums must keep the same order; the
    // static_asserts above check two of the values.
    m_content = Content(m_pages->showFor(m_appState.photos().size(), !m_shots.isEmpty(),
                                         [this] { refreshScreenshots(); }));
}

// Writes values already computed into the widgets and changes none of the data, so it can run as
// often as needed.
void ScreenshotCleanupView::refreshScreenshots()
{
    m_title->setText(counted(m_shots.size(), u"Screenshot", u"Screenshots"));
    m_total->setText(QStringLiteral("Total: ") + ByteCountFormatter::string(m_totalSize));
    for (qsizetype i = 0; i < m_ageButtons.size(); ++i) {
        const bool chosen = kAges[i] == m_selectedAge;
        m_ageButtons[i]->setButtonStyle(chosen ? ActionButton::Style::borderedProminent
                                               : ActionButton::Style::bordered);
        m_ageButtons[i]->setTint(white(0.22));
    }
    // Both values go into one arg() call, which fills the places in a single pass, so a percent
    // sign in a value would not be taken for a place.
    m_markOld->setText(QStringLiteral("Mark %1 (%2)")
                           .arg(counted(m_older.size(), u"Screenshot", u"Screenshots"),
                                ByteCountFormatter::string(sizeOf(m_older))));
    m_markOld->setEnabled(!m_older.isEmpty());
}

// The pages enter the scanning state before refresh(), so the progress card is up before the scan
// can report anything.
void ScreenshotCleanupView::startScan()
{
    m_pages->startScan(int(m_appState.photos().size()));
    refresh();
    m_services.startScan(
        &m_appState, this,
        [this](int processed, int total) { m_pages->scanProgressed(processed, total); },
        [this](const ScreenshotScanOutcome&) {
            // The scanning state has to end before refresh(), which would otherwise choose the
            // page as if the scan were still running. The outcome itself is not read: new
            // screenshots arrive through the list watch, which calls recompute().
            m_pages->scanFinished();
            refresh();
        });
}

void ScreenshotCleanupView::markScreenshots(const QList<PhotoItem>& photos)
{
    // The ids are collected before AppState is called. The photos may belong to m_groups, which a
    // recompute during that call could replace.
    m_appState.markPhotos(idsOf(photos));
}

void ScreenshotCleanupView::askToMarkAll()
{
    // The count and size in the question are those of this moment. They choose between the
    // singular and plural wording: 1 gives "Mark 1 Screenshot", 5 gives "Mark All 5 Screenshots".
    const qsizetype n = m_shots.size();
    QuestionRequest request;
    request.title = QStringLiteral("Mark All Screenshots?");
    // Marked screenshots go to the Trash, never deleted for good.
    request.text = n == 1 ? QStringLiteral("This will mark the screenshot (%1) to be moved to "
                                           "the Trash.")
                                .arg(ByteCountFormatter::string(m_totalSize))
                          : QStringLiteral("This will mark all %1 screenshots (%2) to be moved "
                                           "to the Trash.")
                                .arg(n)
                                .arg(ByteCountFormatter::string(m_totalSize));
    request.buttons = {n == 1 ? QStringLiteral("Mark 1 Screenshot")
                              : QStringLiteral("Mark All %1 Screenshots").arg(n),
                       QStringLiteral("Cancel")};
    // Index 1 is Cancel, so the default choice marks nothing; index 0 is the one that marks.
    request.defaultButton = 1;
    request.cancelButton = 1;
    request.destructive = true;
    // The answer may come after the view is gone. The QPointer is null then, and the answer is
    // ignored.
    const QPointer<ScreenshotCleanupView> self(this);
    DialogService::instance().ask(request, [self](int answer) {
        // The screenshots as they are when the button is pressed.
        if (self && answer == 0)
            self->markScreenshots(self->m_service.screenshots(self->m_appState.photos()));
    });
}

void ScreenshotCleanupView::askToMarkOld()
{
    // The button is disabled when nothing is old enough, but the slot checks as well and asks no
    // question about zero screenshots.
    if (m_older.isEmpty())
        return;
    // A copy, unlike in askToMarkAll(), where the list is read anew at the answer. What gets
    // marked is the set counted in the question, even if the age or the photos change while the
    // dialog is open.
    const QList<PhotoItem> older = m_older;
    QuestionRequest request;
    request.title = QStringLiteral("Mark Old Screenshots?");
    request.text =
        QStringLiteral("This will mark %1 older than %2 to be moved to the Trash.")
            .arg(counted(older.size(), u"screenshot", u"screenshots"), label(m_selectedAge));
    request.buttons = {QStringLiteral("Mark ") +
                           counted(older.size(), u"Screenshot", u"Screenshots"),
                       QStringLiteral("Cancel")};
    request.defaultButton = 1;
    request.cancelButton = 1;
    request.destructive = true;
    const QPointer<ScreenshotCleanupView> self(this);
    DialogService::instance().ask(request, [self, older](int answer) {
        if (self && answer == 0)
            self->markScreenshots(older);
    });
}

} // namespace orvanta
