/*
 * Tests the summary shown after a scan. The static functions that build format entries, bar
 * widths, number texts and shortened lists are checked with plain values first; the last test then
 * feeds a result through the wizard and looks up the finished labels by object name. Number texts
 * depend on the process-wide default locale, so tests that compare grouped digits set it for their
 * own scope.
 */
#include "ui/organizer/scan_summary_view.h"

#include "support/widget_events.h"
#include "ui/kit/text_label.h"
#include "wizard_fixture.h"
#include <QAbstractButton>

#include <QLocale>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Sets the default locale for one scope. m_old is initialised before the constructor's body runs,
// and a default-constructed QLocale is the current default, so it holds the locale to return to.
class LocaleScope {
public:
    explicit LocaleScope(const char* name)
    {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
    }
    ~LocaleScope() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

// The sizes add up to the total: 6000 + 3990 + 10 = 10000 bytes, which keeps the expected bar
// widths easy to work out.
ScanResult formats()
{
    ScanResult r;
    r.totalFileCount = 1234;
    r.totalSize = 10'000;
    r.jpegCount = 1200;
    r.jpegSize = 6'000;
    r.heicCount = 3; // no bytes: no entry
    r.rawCount = 20;
    r.rawSize = 3'990;
    r.videoCount = 14;
    r.videoSize = 10;
    return r;
}

// The gap is 2 points. At a width of 1000, JPEG gets 600 - 2 = 598 and RAW 399 - 2 = 397, while
// video would get 1 - 2 = -1 and is raised to 4. With a total of 0, taken as 1, the 10 video bytes
// give 10 * 100 - 2 = 998.
TEST(ScanSummaryTest, FormatEntriesAndSegments)
{
    const auto entries = ScanSummaryView::formatEntries(formats());
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].label, "JPEG");
    EXPECT_EQ(entries[0].count, 1200);
    EXPECT_EQ(entries[1].label, "RAW");
    EXPECT_EQ(entries[2].label, "Video");
    EXPECT_EQ(entries[2].color, rgb(0.85, 0.4, 0.55));
    // Share less the gap; the tiny video share keeps its 4-point floor.
    EXPECT_EQ(ScanSummaryView::segmentWidths(entries, 1000, 10'000), (QList<qreal>{598, 397, 4}));
    // Below 1 byte the total counts as 1.
    EXPECT_EQ(ScanSummaryView::segmentWidths(entries.mid(2), 100, 0), QList<qreal>{998});
    EXPECT_TRUE(ScanSummaryView::formatEntries(ScanResult{}).isEmpty());

    // One column per entry up to four; with 5 or 7 entries the legend wraps.
    for (int n : {0, 1, 4, 5, 7})
        EXPECT_EQ(ScanSummaryView::legendColumns(n), std::min(n, 4));
}

TEST(ScanSummaryTest, NumbersUnderTwoLocales)
{
    {
        LocaleScope locale("en_US");
        EXPECT_EQ(ScanSummaryView::decimalCount(1234567), "1,234,567");
        // The share is rounded to whole percent, 66.7 to 67, and a total of 0 gives 0% instead of
        // a division by zero.
        EXPECT_EQ(ScanSummaryView::exifDateShare(2, 3), "2 (67%)");
        EXPECT_EQ(ScanSummaryView::exifDateShare(1234, 1418), "1,234 (87%)");
        EXPECT_EQ(ScanSummaryView::exifDateShare(0, 0), "0 (0%)");
    }
    {
        LocaleScope locale("de_DE");
        EXPECT_EQ(ScanSummaryView::decimalCount(1234567), "1.234.567");
        EXPECT_EQ(ScanSummaryView::exifDateShare(1234, 1418), "1.234 (87%)");
    }
}

TEST(ScanSummaryTest, CamerasAndEventsAreCut)
{
    QStringList cameras;
    for (int i = 1; i <= 9; ++i)
        cameras.append(QStringLiteral("Camera-%1").arg(i));
    // Eight cameras fit, so the "more" line stays empty; the ninth is not listed but counted.
    EXPECT_EQ(ScanSummaryView::cameraLines(cameras.mid(0, 8)).lines.size(), 8);
    EXPECT_EQ(ScanSummaryView::cameraLines(cameras.mid(0, 8)).more, "");
    EXPECT_EQ(ScanSummaryView::cameraLines(cameras).lines.size(), 8);
    EXPECT_EQ(ScanSummaryView::cameraLines(cameras).more, "+ 1 more");

    QList<DetectedEvent> events(6);
    for (int i = 0; i < 6; ++i) {
        events[i].suggestedName = QStringLiteral("Event-%1").arg(i);
        events[i].photos.resize(1000 + i);
    }
    // A name the user has entered wins over the suggested one.
    events[1].userEditedName = QStringLiteral("Birthday");
    const auto rows = ScanSummaryView::eventRows(events);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].name, "Event-0");
    EXPECT_EQ(rows[1].name, "Birthday");
    EXPECT_EQ(rows[0].photos, "1000 photos");
    EXPECT_EQ(ScanSummaryView::moreEventsLine(5), "");
    // The argument is the number of all events, of which five are shown: 6 - 5 = 1.
    EXPECT_EQ(ScanSummaryView::moreEventsLine(6), "+ 1 more events");
    EXPECT_EQ(ScanSummaryView::noDateWarning(1200), "1200 file(s) have no date from any source.");
}

TEST(ScanSummaryTest, ShowsTheResultAndGoesOn)
{
    LocaleScope locale("en_US");
    test::WizardFixture wizard;
    int nexts = 0;
    ScanSummaryView view(wizard.state, {.onNext = [&] { ++nexts; }}, QColor(Qt::cyan));
    view.resize(1000, 800);
    view.show();
    // Before the first result there is neither content nor a button, so callers must expect null
    // from both.
    EXPECT_EQ(view.content(), nullptr);
    EXPECT_EQ(view.primaryButton(), nullptr);

    ScanResult result = formats();
    result.sourceURL = QUrl::fromLocalFile("/home/user/Trip 2024");
    // 2 of 1,234 files is about 0.16%, which is shown as 0%.
    result.withExifDate = 2;
    result.camerasDetected = {"Canon-5DMkIV"};
    result.filesWithNoDate = {test::sampleFile("/x.jpg")};
    wizard.scanned(result.sourceURL, result);
    ASSERT_NE(view.content(), nullptr);
    // Returns a marker when no label has that name, so a missing label fails as a readable text
    // and not as a null access. The same marker serves to check that a row is absent.
    const auto text = [&](const char* name) {
        auto* label = view.content()->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing>");
    };
    EXPECT_EQ(text("scannedLine"), "Scanned 1,234 files in Trip 2024");
    EXPECT_EQ(text("totalFiles"), "1,234 files");
    EXPECT_EQ(text("value:With EXIF date"), "2 (0%)");
    EXPECT_EQ(text("value:Exact duplicates"), "0");
    EXPECT_EQ(text("noDateText"), "1 file(s) have no date from any source.");
    // With no GPS count set this row is left out, whereas the row for exact duplicates appears
    // even with 0.
    EXPECT_EQ(text("value:With GPS"), "<missing>");
    EXPECT_EQ(view.content()->findChild<QWidget*>("eventsCard"), nullptr);
    EXPECT_NE(view.content()->findChild<QWidget*>("legend:RAW"), nullptr);
    EXPECT_EQ(view.content()->findChild<QWidget*>("legend:HEIC"), nullptr);
    // Camera names are plain text, whatever they hold.
    auto* camera = view.content()->findChild<TextLabel*>("camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->textFormat(), Qt::PlainText);

    test::click(view.primaryButton());
    EXPECT_EQ(nexts, 1);
}

} // namespace
} // namespace orvanta
