#pragma once

#include "ui/compression/compression_action_area.h"

#include <QList>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace orvanta {

class ActionButton;
class TextLabel;

// What both compression headers share: the tagline with the items' count and size, a segmented
// picker, a box 250 points wide for the chosen segment's setting, the action area, the header's
// own lines below and the note on library items. At 1140 points of its own width or more the
// action area stands in the picker's row; below it gets a row of its own.
class CompressionHeaderFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideBreakpoint = 1140;

    // A picker's button: its label and the id it stands for.
    struct Segment {
        QString label;
        int id = 0;
    };
    // What a header names differently.
    struct Texts {
        QString pickerName;   // the picker's accessible name
        QString noneSelected; // the action area's text for an empty selection
        std::function<QString(qsizetype)> compressTitle;
        QString libraryNote;
    };

    bool isWide() const { return m_wide; }

    // The controls and texts, for the screens' tests.
    CompressionActionArea* actionArea() const { return m_actionArea; }
    ActionButton* selectAllButton() const { return m_actionArea->selectAllButton(); }
    ActionButton* clearButton() const { return m_actionArea->clearButton(); }
    ActionButton* compressButton() const { return m_actionArea->compressButton(); }
    ActionButton* cancelButton() const { return m_actionArea->cancelButton(); }
    QProgressBar* progressBar() const { return m_actionArea->progressBar(); }
    QString summaryText() const { return m_actionArea->summaryText(); }
    QString progressText() const { return m_actionArea->progressText(); }
    QString countText() const;
    bool showsLibraryNote() const;

Q_SIGNALS:
    void selectAllRequested();
    void clearRequested();
    void compressRequested();
    void cancelRequested();

protected:
    CompressionHeaderFrame(const Texts& texts, const QList<Segment>& segments, QWidget* parent);

    QButtonGroup* segments() const { return m_segments; }
    QPushButton* segmentButton(int id) const;
    void checkSegment(int id);
    // The setting box's row: a header adds one widget per segment and shows the chosen one.
    QHBoxLayout* settingRow() const { return m_settingRow; }
    // Where a header's own lines go, between the action row and the note.
    QVBoxLayout* lines() const { return m_lines; }
    void setCountText(const QString& text);
    void setNoteVisible(bool visible);

    void resizeEvent(QResizeEvent* event) override;

private:
    void setWide(bool wide);

    bool m_wide = true;
    QButtonGroup* m_segments;
    TextLabel* m_count;
    QHBoxLayout* m_settingRow;
    CompressionActionArea* m_actionArea;
    QHBoxLayout* m_controlsRow;
    QWidget* m_actionRow;
    QHBoxLayout* m_actionRowLayout;
    QVBoxLayout* m_lines;
    TextLabel* m_note;
};

} // namespace orvanta
