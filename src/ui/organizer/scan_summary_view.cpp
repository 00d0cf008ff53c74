/*
 * Shows a finished scan as a scrolling column of cards, with the button to the next step below it.
 * The static functions turn a scan result into texts, rows and segment widths without touching a
 * widget, and buildContent() lays these out. refresh() runs at construction and on each
 * scanResultChanged signal; a new result replaces the whole content rather than updating labels.
 * The result on screen and its content widget are remembered between calls, and primaryButton()
 * depends on that widget. The format strip works out its segments anew at each paint, from the
 * same entries that fill the legend.
 */
#include "ui/organizer/scan_summary_view.h"

#include "common/byte_count_formatter.h"
#include "ui/kit/action_button.h"
#include "ui/kit/color_dot.h"
#include "ui/kit/info_tip.h"
#include "ui/kit/shapes.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/organizer/rounded_panel.h"
#include "ui/organizer/wizard_bar.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta {

namespace {

const QString kDash = QStringLiteral(" \u2014 ");

QString bytes(std::int64_t size)
{
    return ByteCountFormatter::string(size);
}

// A card: header of symbol, title and info tip over a column of content.
RoundedPanel* card(const QString& symbol, const QString& title, const QString& info,
                   const QColor& themeColor, QVBoxLayout*& content, QWidget* parent)
{
    auto* panel = new RoundedPanel(12, parent);
    panel->setFill(white(0.07));
    panel->setBorder(white(0.12));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SymbolView(symbol, 12, themeColor, panel));
    header->addWidget(new TextLabel(title, TextStyles::systemFont(13, QFont::DemiBold),
                                    Theme::textPrimary(), panel));
    header->addWidget(new InfoTip(info, panel));
    header->addStretch(1);
    column->addLayout(header);
    // The content layout goes back through the reference parameter, so what the caller adds to it
    // later lands under the header.
    content = new QVBoxLayout;
    content->setSpacing(6);
    column->addLayout(content);
    // Takes up spare height, so the rows stay together at the top of a card that is taller than
    // they need.
    column->addStretch(1);
    return panel;
}

// Adds one line to a card, with the stretch pushing the value to the right edge. The parent passed
// in has to be the card that holds the layout, so that the labels belong to it.
void summaryRow(QVBoxLayout* content, const QString& label, const QString& value, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->addWidget(
        new TextLabel(label, TextStyles::systemFont(12), Theme::textSecondary(), parent));
    row->addStretch(1);
    auto* shown =
        new TextLabel(value, monospacedFont(12, QFont::Medium), Theme::textPrimary(), parent);
    // The object name carries the row's label, as in "value:With GPS", so a value can be found by
    // it; changing a label's wording changes this name too.
    shown->setObjectName(QStringLiteral("value:") + label);
    row->addWidget(shown);
    content->addLayout(row);
}

} // namespace

// ---- Figures ----

QList<ScanSummaryView::FormatEntry> ScanSummaryView::formatEntries(const ScanResult& r)
{
    // The order of this list is the order of both the strip's segments and the legend's cells.
    const QList<FormatEntry> all = {
        {QStringLiteral("JPEG"), r.jpegCount, r.jpegSize, rgb(0.35, 0.6, 0.95)},
        {QStringLiteral("HEIC"), r.heicCount, r.heicSize, rgb(0.6, 0.4, 0.9)},
        {QStringLiteral("RAW"), r.rawCount, r.rawSize, rgb(0.9, 0.6, 0.25)},
        {QStringLiteral("PNG"), r.pngCount, r.pngSize, rgb(0.3, 0.75, 0.75)},
        {QStringLiteral("Video"), r.videoCount, r.videoSize, rgb(0.85, 0.4, 0.55)},
        {QStringLiteral("Screenshots"), r.screenshotCount, r.screenshotSize, rgb(0.5, 0.8, 0.5)},
        {QStringLiteral("Other"), r.otherFormatCount, r.otherSize, rgb(0.5, 0.5, 0.55)},
    };
    // Entries are kept by size, not by count, so a format whose files are all zero bytes long is
    // left out. The list is empty when no format has any bytes.
    QList<FormatEntry> entries;
    for (const FormatEntry& entry : all)
        if (entry.size > 0)
            entries.append(entry);
    return entries;
}

// Each segment gets its share of the strip less 2 for the gap after it, and at least 4 so that a
// tiny format can still be seen. On a strip 400 wide, 50 of 200 bytes give 98, while 1 of 1000
// bytes would give -1.6 and becomes 4. The minimum can push the sum past the strip's width, and
// the clip in paintEvent() cuts off the excess.
QList<qreal> ScanSummaryView::segmentWidths(const QList<FormatEntry>& entries, qreal stripWidth,
                                            std::int64_t totalSize)
{
    // A total below 1 counts as 1, which avoids a division by zero.
    const double total = totalSize < 1 ? 1.0 : double(totalSize);
    QList<qreal> widths;
    widths.reserve(entries.size());
    for (const FormatEntry& entry : entries)
        widths.append(std::max<qreal>(4, stripWidth * double(entry.size) / total - 2));
    return widths;
}

// One column for each entry up to four: three formats sit in one row, six fill a row of four and a
// row of two. No entries give 0, which is harmless as a divisor in buildContent() only because its
// legend loop then never runs.
int ScanSummaryView::legendColumns(qsizetype entryCount)
{
    return int(std::min<qsizetype>(entryCount, 4));
}

// Writes the number in the default locale's style, so 12345 reads 12,345 in US English. Should the
// locale give no text, plain digits are used.
QString ScanSummaryView::decimalCount(qint64 value)
{
    const QString text = QLocale().toString(value);
    return text.isEmpty() ? QString::number(value) : text;
}

// Gives the count and its share of all files, such as "150 (75%)" for 150 of 200. The share is
// rounded to a whole number, so 999 of 1000 reads 100%, and without files it is 0 rather than a
// division by zero.
QString ScanSummaryView::exifDateShare(qint64 withExifDate, qint64 totalFileCount)
{
    const double share =
        totalFileCount > 0 ? double(withExifDate) / double(totalFileCount) * 100 : 0;
    return decimalCount(withExifDate) + QStringLiteral(" (") + QString::asprintf("%.0f", share) +
           QStringLiteral("%)");
}

// Both ends are turned into local time first, so a moment close to the turn of a month is listed
// under the month it has in the user's time zone. Both months are written even when they are the
// same.
QString ScanSummaryView::dateRangeText(const DateRange& range)
{
    const QString format = QStringLiteral("MMM yyyy");
    return QLocale().toString(range.lowerBound.toLocalTime(), format) + kDash +
           QLocale().toString(range.upperBound.toLocalTime(), format);
}

// Keeps the first names in the order given and counts the rest: two names over the limit give "+ 2
// more". At or below the limit that text stays empty, which tells buildContent() to add no line
// for it; mid() copes with a list shorter than the limit.
ScanSummaryView::ShortList ScanSummaryView::cameraLines(const QStringList& cameras)
{
    ShortList list;
    list.lines = cameras.mid(0, kCameraLines);
    if (cameras.size() > kCameraLines)
        list.more = QStringLiteral("+ ") + QString::number(cameras.size() - kCameraLines) +
                    QStringLiteral(" more");
    return list;
}

// Covers the first events in the order given, up to kEventRows. A name edited by the user replaces
// the suggested one whenever it is set.
QList<ScanSummaryView::EventRow> ScanSummaryView::eventRows(const QList<DetectedEvent>& events)
{
    QList<EventRow> rows;
    for (qsizetype i = 0; i < std::min<qsizetype>(events.size(), kEventRows); ++i) {
        const DetectedEvent& event = events.at(i);
        rows.append({event.userEditedName.value_or(event.suggestedName),
                     QString::number(event.photos.size()) + QStringLiteral(" photos")});
    }
    return rows;
}

// Uses the same limit as eventRows(), so the rows shown and the number given here add up to all
// events. It is empty when every event has its row.
QString ScanSummaryView::moreEventsLine(qsizetype eventCount)
{
    if (eventCount <= kEventRows)
        return {};
    return QStringLiteral("+ ") + QString::number(eventCount - kEventRows) +
           QStringLiteral(" more events");
}

QString ScanSummaryView::noDateWarning(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" file(s) have no date from any source.");
}

// ---- View ----

ScanSummaryView::ScanSummaryView(OrganizeWizardState& state, WizardStepCallbacks callbacks,
                                 const QColor& themeColor, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_callbacks(std::move(callbacks))
    , m_themeColor(themeColor)
{
    setObjectName(QStringLiteral("scanSummary"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);

    // The bar sits outside the scroll area, so the button stays in view however far the cards are
    // scrolled.
    m_bar = new QWidget(this);
    auto* bar = makeWizardBar();
    m_bar->setLayout(bar);
    // The callback is read from the member because the initialiser list has already moved the
    // parameter's contents away.
    m_next = makeWizardNextButton(QStringLiteral("Choose Organization System"), themeColor,
                                  m_callbacks.onNext, m_bar);
    bar->addWidget(m_next);
    outer->addWidget(m_bar);

    connect(&state, &OrganizeWizardState::scanResultChanged, this, &ScanSummaryView::refresh);
    // Picks up a result that was there before the view was made, for which no signal would come.
    refresh();
}

// Gives the button only while a summary is on screen, so an empty step offers nothing to press.
QAbstractButton* ScanSummaryView::primaryButton() const
{
    return m_content ? m_next : nullptr;
}

void ScanSummaryView::refresh()
{
    const std::shared_ptr<const ScanResult>& result = m_state.scanResult();
    // The pointers are compared, not what they point to. A result changed in place would not be
    // noticed; it has to arrive as a new object.
    if (result == m_shownResult && (result || !m_content))
        return;
    // Holding the shared pointer keeps the shown result alive, so a later result cannot turn up at
    // the same address and be mistaken for it.
    m_shownResult = result;
    // Without a result the step area is empty.
    m_bar->setVisible(result != nullptr);
    if (!result) {
        // takeWidget() hands ownership to the caller, so the old cards are deleted here. The
        // member is cleared with them, as primaryButton() would otherwise go by a dangling
        // pointer.
        delete m_scroll->takeWidget();
        m_content = nullptr;
        return;
    }
    m_content = buildContent(*result);
    // The scroll area takes ownership of the new content and deletes the one it held before.
    m_scroll->setWidget(m_content);
    // QScrollArea::setWidget() switches on the background fill of the widget it receives, undoing
    // what buildContent() set, so the background is dealt with after it and again for each new
    // content.
    showBackgroundThrough(m_scroll);
}

// Builds all cards for one result and returns them in a widget without a parent, which the caller
// must hand to an owner. Everything inside hangs below that widget and goes away with it. The
// format, dates, duplicates and cameras cards are present for any result, while the events card
// and the undated files warning appear only when they have something to say.
QWidget* ScanSummaryView::buildContent(const ScanResult& result)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("summaryContent"));
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    // ---- Header ----
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* badge = new RoundedPanel(20, content);
    // A capsule panel ignores the corner radius given to its constructor.
    badge->setCapsule(true);
    badge->setFill(withOpacity(m_themeColor, 0.15));
    badge->setFixedSize(40, 40);
    auto* badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    auto* check = new SymbolView(QStringLiteral("checkmark"), 18, m_themeColor, badge);
    check->setWeight(QFont::DemiBold);
    badgeLayout->addWidget(check, 0, Qt::AlignCenter);
    header->addWidget(badge);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new TextLabel(QStringLiteral("Scan Complete"),
                                    TextStyles::font(TextStyle::title2, QFont::Bold),
                                    Theme::textPrimary(), content));
    // Keeps only the last part of the path, so a source of /photos/Trip is shown as Trip.
    const QString folderName = QFileInfo(result.sourceURL.toLocalFile()).fileName();
    auto* scanned =
        new TextLabel(QStringLiteral("Scanned ") + decimalCount(result.totalFileCount) +
                          QStringLiteral(" files in ") + folderName,
                      TextStyles::font(TextStyle::subheadline), Theme::textSecondary(), content);
    scanned->setObjectName(QStringLiteral("scannedLine"));
    titles->addWidget(scanned);
    header->addLayout(titles);
    header->addStretch(1);
    column->addLayout(header);
    column->addSpacing(4);

    // ---- Format card ----
    const QList<FormatEntry> entries = formatEntries(result);
    auto* formats = new RoundedPanel(12, content);
    formats->setObjectName(QStringLiteral("formatCard"));
    formats->setFill(white(0.07));
    formats->setBorder(white(0.12));
    auto* formatColumn = new QVBoxLayout(formats);
    formatColumn->setContentsMargins(16, 16, 16, 16);
    formatColumn->setSpacing(12);
    auto* totals = new QHBoxLayout;
    totals->setSpacing(8);
    auto* totalSize =
        new TextLabel(bytes(result.totalSize), TextStyles::systemFont(22, QFont::Bold),
                      Theme::textPrimary(), formats);
    totalSize->setObjectName(QStringLiteral("totalSize"));
    // Baseline alignment lets the large size and the small file count stand on one line of text.
    totals->addWidget(totalSize, 0, Qt::AlignBaseline);
    auto* totalFiles = new TextLabel(decimalCount(result.totalFileCount) + QStringLiteral(" files"),
                                     TextStyles::systemFont(12), Theme::textSecondary(), formats);
    totalFiles->setObjectName(QStringLiteral("totalFiles"));
    totals->addWidget(totalFiles, 0, Qt::AlignBaseline);
    totals->addStretch(1);
    formatColumn->addLayout(totals);
    // Shares are measured against the result's total, not the sum of the entries. If the entries
    // add up to less, the right end of the strip stays bare.
    auto* strip = new FormatStrip(entries, result.totalSize, formats);
    strip->setObjectName(QStringLiteral("formatStrip"));
    formatColumn->addWidget(strip);
    auto* legend = new QGridLayout;
    legend->setObjectName(QStringLiteral("legend"));
    legend->setHorizontalSpacing(8);
    legend->setVerticalSpacing(6);
    const int columns = legendColumns(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        const FormatEntry& entry = entries.at(i);
        auto* item = new QWidget(formats);
        item->setObjectName(QStringLiteral("legend:") + entry.label);
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new ColorDot(entry.color, 8, item), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new TextLabel(entry.label, TextStyles::systemFont(11, QFont::Medium),
                                       Theme::textPrimary(), item));
        texts->addWidget(new TextLabel(decimalCount(entry.count) + kDash + bytes(entry.size),
                                       TextStyles::systemFont(10), Theme::textSecondary(), item));
        row->addLayout(texts);
        row->addStretch(1);
        // Fills the grid row by row: with four columns, the entry at index 5 goes to row 1, column
        // 1.
        legend->addWidget(item, i / columns, i % columns);
    }
    for (int c = 0; c < columns; ++c) {
        // Equal stretch shares spare width evenly among the columns.
        legend->setColumnStretch(c, 1);
        legend->setColumnMinimumWidth(c, 10);
    }
    formatColumn->addLayout(legend);
    column->addWidget(formats);

    // ---- Dates ----
    QVBoxLayout* rows = nullptr;
    // Each call to card() points rows at the new card's content, so a card has to get its rows
    // before the next one is made.
    auto* dates = card(QStringLiteral("calendar"), QStringLiteral("Dates"),
                       QStringLiteral("EXIF dates are embedded by the camera when a photo is "
                                      "taken. They are the most reliable source for organizing "
                                      "by date."),
                       m_themeColor, rows, content);
    dates->setObjectName(QStringLiteral("datesCard"));
    summaryRow(rows, QStringLiteral("With EXIF date"),
               exifDateShare(result.withExifDate, result.totalFileCount), dates);
    summaryRow(rows, QStringLiteral("Without EXIF date"), decimalCount(result.withoutExifDate),
               dates);
    // The range is optional and is dereferenced only here, behind this check.
    if (result.dateRange)
        summaryRow(rows, QStringLiteral("Date range"), dateRangeText(*result.dateRange), dates);
    if (result.withGPS >= 1)
        summaryRow(rows, QStringLiteral("With GPS"), decimalCount(result.withGPS), dates);
    column->addWidget(dates);

    // ---- Duplicates and cameras ----
    auto* pair = new QHBoxLayout;
    pair->setSpacing(12);
    auto* duplicates = card(QStringLiteral("doc.on.doc"), QStringLiteral("Duplicates"),
                            QStringLiteral("Files with identical content detected by comparing "
                                           "SHA-256 hashes."),
                            m_themeColor, rows, content);
    duplicates->setObjectName(QStringLiteral("duplicatesCard"));
    summaryRow(rows, QStringLiteral("Exact duplicates"), decimalCount(result.duplicateCount),
               duplicates);
    summaryRow(rows, QStringLiteral("Reclaimable space"), bytes(result.duplicateSize), duplicates);
    if (!result.rawJPEGPairs.isEmpty())
        summaryRow(rows, QStringLiteral("RAW+JPEG pairs"), decimalCount(result.rawJPEGPairs.size()),
                   duplicates);
    // Both cards have a stretch of 1 and so share the width, while top alignment lets each keep
    // its own height beside a taller neighbour.
    pair->addWidget(duplicates, 1, Qt::AlignTop);

    auto* cameras = card(QStringLiteral("camera"), QStringLiteral("Cameras"),
                         QStringLiteral("Camera make and model extracted from EXIF metadata."),
                         m_themeColor, rows, content);
    cameras->setObjectName(QStringLiteral("camerasCard"));
    // A note stands in for the list, so the card is not left with a bare header.
    if (result.camerasDetected.isEmpty()) {
        rows->addWidget(new TextLabel(QStringLiteral("No camera info found"),
                                      TextStyles::systemFont(12), Theme::textSecondary(), cameras));
    } else {
        const ShortList lines = cameraLines(result.camerasDetected);
        for (const QString& name : lines.lines) {
            auto* line = new TextLabel(name, monospacedFont(12), Theme::textPrimary(), cameras);
            line->setObjectName(QStringLiteral("camera"));
            rows->addWidget(line);
        }
        if (!lines.more.isEmpty()) {
            auto* more = new TextLabel(lines.more, TextStyles::systemFont(11),
                                       Theme::textSecondary(), cameras);
            more->setObjectName(QStringLiteral("moreCameras"));
            rows->addWidget(more);
        }
    }
    pair->addWidget(cameras, 1, Qt::AlignTop);
    column->addLayout(pair);

    // ---- Events ----
    if (!result.detectedEvents.isEmpty()) {
        auto* events = card(QStringLiteral("sparkles"), QStringLiteral("Detected Events"),
                            QStringLiteral("Events are groups of photos taken close together in "
                                           "time and location."),
                            m_themeColor, rows, content);
        events->setObjectName(QStringLiteral("eventsCard"));
        // Counts all detected events, while the rows below stop at the limit.
        auto* count = new TextLabel(QString::number(result.detectedEvents.size()) +
                                        QStringLiteral(" event(s) detected"),
                                    TextStyles::systemFont(12), Theme::textPrimary(), events);
        count->setObjectName(QStringLiteral("eventCount"));
        rows->addWidget(count);
        for (const EventRow& event : eventRows(result.detectedEvents)) {
            auto* line = new QHBoxLayout;
            auto* name =
                new TextLabel(event.name, monospacedFont(12), Theme::textPrimary(), events);
            name->setObjectName(QStringLiteral("event"));
            line->addWidget(name);
            line->addStretch(1);
            line->addWidget(new TextLabel(event.photos, TextStyles::systemFont(11),
                                          Theme::textSecondary(), events));
            rows->addLayout(line);
        }
        const QString more = moreEventsLine(result.detectedEvents.size());
        if (!more.isEmpty()) {
            auto* line =
                new TextLabel(more, TextStyles::systemFont(11), Theme::textSecondary(), events);
            line->setObjectName(QStringLiteral("moreEvents"));
            rows->addWidget(line);
        }
        column->addWidget(events);
    }

    // ---- No-date warning ----
    if (!result.filesWithNoDate.isEmpty()) {
        auto* warning = new RoundedPanel(10, content);
        warning->setObjectName(QStringLiteral("noDateWarning"));
        warning->setFill(withOpacity(Theme::systemOrange(), 0.08));
        warning->setBorder(withOpacity(Theme::systemOrange(), 0.2));
        auto* line = new QHBoxLayout(warning);
        line->setContentsMargins(12, 12, 12, 12);
        line->setSpacing(8);
        line->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 14,
                                       Theme::systemOrange(), warning));
        auto* text = new TextLabel(noDateWarning(result.filesWithNoDate.size()),
                                   TextStyles::systemFont(12), Theme::textPrimary(), warning);
        text->setObjectName(QStringLiteral("noDateText"));
        line->addWidget(text);
        line->addStretch(1);
        column->addWidget(warning);
    }
    // When the view is taller than the cards, this takes the spare height and keeps them at the
    // top.
    column->addStretch(1);
    return content;
}

// ---- FormatStrip ----

FormatStrip::FormatStrip(QList<ScanSummaryView::FormatEntry> entries, std::int64_t totalSize,
                         QWidget* parent)
    : QWidget(parent)
    , m_entries(std::move(entries))
    , m_totalSize(totalSize)
{
    // The height is fixed and the width follows the layout, which is why segment widths are left
    // to the paint.
    setFixedHeight(20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FormatStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF strip(rect());
    // The clip rounds the outer corners of the whole strip and cuts off segments that run past its
    // right end.
    painter.setClipPath(Shapes::continuousRoundedRect(strip, 6));
    const QList<qreal> widths =
        ScanSummaryView::segmentWidths(m_entries, strip.width(), m_totalSize);
    qreal x = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const QRectF segment(x, 0, widths.at(i), strip.height());
        painter.fillPath(Shapes::continuousRoundedRect(segment, 4), m_entries.at(i).color);
        // This 2 is the gap that segmentWidths() has already taken off each width, so the two
        // numbers must change together. Two equal formats on a strip 400 wide are 198 each and
        // start at 0 and 200.
        x += widths.at(i) + 2;
    }
}

} // namespace orvanta
