#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QHBoxLayout;
class QProgressBar;

namespace orvanta {

class ActionButton;
class TextLabel;

// The action area of a compression screen's header: what the selection holds and saves, "Select
// All", "Clear" and the compress button; while a batch runs, its progress (the items under way
// counted by their own fractions) with "Cancel".
class CompressionActionArea : public QWidget {
    Q_OBJECT
public:
    struct Content {
        bool isCompressing = false;
        int done = 0;
        int total = 0;
        // The items under way, each by how far it is (0…1), summed: a batch of photos may
        // have several under way at once, a batch of videos one.
        double currentFraction = 0;
        qsizetype selectedCount = 0;
        std::int64_t estimatedSavings = 0;
        bool canSelectAll = false;
        bool canClear = false;
    };

    // `noneSelected` reads "No photos selected" or the like; `compressTitle` names the button
    // for a count.
    CompressionActionArea(QString noneSelected, std::function<QString(qsizetype)> compressTitle,
                          QWidget* parent = nullptr);

    void setContent(const Content& content);

    // The look of the segmented pickers beside the area in both headers.
    static QString segmentStyle();

    // Puts the area in the controls row when wide, else in a row of its own below it.
    void place(bool wide, QHBoxLayout* controlsRow, QWidget* ownRow, QHBoxLayout* ownRowLayout);

    ActionButton* selectAllButton() const { return m_selectAll; }
    ActionButton* clearButton() const { return m_clear; }
    ActionButton* compressButton() const { return m_compress; }
    ActionButton* cancelButton() const { return m_cancel; }
    QProgressBar* progressBar() const { return m_progress; }
    QString summaryText() const; // both lines, joined by a newline
    QString progressText() const;

Q_SIGNALS:
    void selectAllRequested();
    void clearRequested();
    void compressRequested();
    void cancelRequested();

private:
    QString m_noneSelected;
    std::function<QString(qsizetype)> m_compressTitle;
    QWidget* m_idle;
    TextLabel* m_summaryTop;
    TextLabel* m_summaryBottom;
    ActionButton* m_selectAll;
    ActionButton* m_clear;
    ActionButton* m_compress;
    QWidget* m_running;
    QProgressBar* m_progress;
    TextLabel* m_progressText;
    ActionButton* m_cancel;
};

} // namespace orvanta
