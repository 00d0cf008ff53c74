#pragma once

#include <QStackedWidget>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QProgressBar;
class QVBoxLayout;

namespace orvanta {

class ActionButton;
class AppState;
struct PhotoItem;
class TextLabel;

// A glass card (corner radius 20, 36 of padding, at most 460 wide) centred in all the space it
// gets, its content in one centred column: the frame of the cleanup screens' start and scanning
// cards.
class CenteredCard : public QWidget {
    Q_OBJECT
public:
    CenteredCard(int spacing, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }
    QWidget* card() const { return m_card; }

private:
    QWidget* m_card;
    QVBoxLayout* m_column;
};

// The card that offers a scan: a large symbol, a title, a wrapped explanation and one large
// prominent button.
class ScanPromptCard : public CenteredCard {
    Q_OBJECT
public:
    ScanPromptCard(const QString& symbol, const QColor& symbolColor, const QString& title,
                   const QString& buttonTitle, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    ActionButton* button() const { return m_button; }

private:
    TextLabel* m_text;
    ActionButton* m_button;
};

// The card of a running scan that counts candidates: a large spinner, a headline and, once the
// total is known, "n of total photos" over a bar.
class ScanCountCard : public CenteredCard {
    Q_OBJECT
public:
    ScanCountCard(const QString& headline, QWidget* parent = nullptr);
    // Both counts with the locale's digit grouping; nothing shown while total is 0.
    void setProgress(int processed, int total);
    QString countText() const;

private:
    TextLabel* m_count;
    QProgressBar* m_bar;
};

// What a scanning screen says in its prompt and when the scan found nothing. "%1" stands for the
// listed photos counted ("1 photo", "1,234 photos", with the locale's digit grouping); a list of
// one photo says so in its own words.
struct ScanScreenTexts {
    QString prompt; // "Scan %1 to find screenshots."
    QString noneSymbol;
    QString noneTitle;
    QString noneSubtitle;    // "None of your %1 are screenshots."
    QString noneSubtitleOne; // "Your one photo is not a screenshot."
};

// The pages of a cleanup screen that scans for one kind of photo: no photos to scan, the prompt,
// the running scan, nothing found and the results, with the state of the scan that chooses
// between them. What "nothing found" shows is made anew for the counts of the moment it shows.
class ScanScreenPages : public QStackedWidget {
    Q_OBJECT
public:
    enum Page { noPhotosPage, promptPage, scanningPage, nonePage, resultsPage };
    explicit ScanScreenPages(QWidget* parent = nullptr);
    void setPages(QWidget* noPhotos, ScanPromptCard* prompt, ScanCountCard* scanning,
                  QWidget* results, ScanScreenTexts texts);

    // The scan: started (with the total when known, else 0), its reports, its end.
    void startScan(int total);
    void scanProgressed(int processed, int total);
    void scanFinished();
    bool isScanning() const { return m_isScanning; }

    // Shows, for `photoCount` listed photos: no photos, the running scan, after a scan (or when
    // the list already holds what it looks for, `found`) nothing found or the results, otherwise
    // the prompt. `refreshResults` runs before the results show. Returns the page shown.
    Page showFor(qsizetype photoCount, bool found, const std::function<void()>& refreshResults);

private:
    // Shows `none` on the nothing-found page, in place of the one shown before.
    void showNone(QWidget* none);

    QWidget* m_noneHolder;
    QWidget* m_none = nullptr;
    ScanPromptCard* m_prompt = nullptr;
    ScanCountCard* m_scanning = nullptr;
    ScanScreenTexts m_texts;
    bool m_isScanning = false;
    bool m_hasScanned = false;
    int m_processed = 0;
    int m_total = 0;
};

// Follows the photo list for a cleanup screen that lists one kind of photo. A change of flags
// only (marks, locks) asks for a redraw, unless one of the photos it names has `moved`: now
// belongs in the screen's list or out of it; every other change asks for a rebuild.
class PhotoListWatch : public QObject {
    Q_OBJECT
public:
    PhotoListWatch(AppState& appState, std::function<bool(const PhotoItem&)> moved,
                   std::function<void(bool rebuild)> changed, QObject* parent);

private:
    void photosChanged();

    AppState& m_appState;
    std::function<bool(const PhotoItem&)> m_moved;
    std::function<void(bool)> m_changed;
    QList<QString> m_namedIDs;
};

// The title of a cleanup screen's results over the line of their totals, in one column for the
// screen's header; both named for lookups.
struct ResultsTitle {
    QVBoxLayout* column;
    TextLabel* title;
    TextLabel* totals;
};
ResultsTitle makeResultsTitle(QWidget* page, const QString& titleName, const QString& totalsName);

// The top of a scanning screen's results page: a column filling `page` with a header row (the
// results title at the leading edge, a stretch, then what the caller adds to `header`) and a
// divider under it; the caller adds the rest of the page to `column`.
struct ResultsPage {
    QVBoxLayout* column;
    QHBoxLayout* header;
    TextLabel* title;
    TextLabel* totals;
};
ResultsPage makeResultsPage(QWidget* page, const QString& titleName, const QString& totalsName);

// A one-pixel line across, between a screen's header and its content.
QWidget* makeDivider(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);

} // namespace orvanta
