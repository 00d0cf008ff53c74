#pragma once

#include <QStackedWidget>
#include <QString>
#include <QWidget>

#include <functional>

class QProgressBar;
class QVBoxLayout;

namespace orvanta {

class ActionButton;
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

// The pages of a cleanup screen that scans for one kind of photo: no photos to scan, the prompt,
// the running scan, nothing found and the results. What "nothing found" shows is made anew for
// the counts of the moment it shows.
class ScanScreenPages : public QStackedWidget {
    Q_OBJECT
public:
    enum Page { noPhotosPage, promptPage, scanningPage, nonePage, resultsPage };
    explicit ScanScreenPages(QWidget* parent = nullptr);
    void setPages(QWidget* noPhotos, QWidget* prompt, QWidget* scanning, QWidget* results);
    // Shows `none` on the nothing-found page, in place of the one shown before.
    void showNone(QWidget* none);

private:
    QWidget* m_noneHolder;
    QWidget* m_none = nullptr;
};

// The title of a cleanup screen's results over the line of their totals, in one column for the
// screen's header; both named for lookups.
struct ResultsTitle {
    QVBoxLayout* column;
    TextLabel* title;
    TextLabel* totals;
};
ResultsTitle makeResultsTitle(QWidget* page, const QString& titleName, const QString& totalsName);

// A one-pixel line across, between a screen's header and its content.
QWidget* makeDivider(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);

} // namespace orvanta
