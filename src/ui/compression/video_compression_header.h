#pragma once

#include "compression/compression_preset.h"

#include <QWidget>

#include <cstdint>

class QButtonGroup;
class QHBoxLayout;
class QProgressBar;
class QPushButton;

namespace orvanta {

class ActionButton;
class CompressionActionArea;
class TextLabel;

// The header of the video compression screen over a file source: the tagline with the videos'
// count and size, the preset picker with its summary, the selection with its buttons (or the
// running batch's progress with Cancel), the preset's detail with the count already at target,
// and the note on library videos. At 1140 points of its own width or more the action area
// stands in the picker's row; below it gets a row of its own.
class VideoCompressionHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideBreakpoint = 1140;

    struct Content {
        qsizetype videoCount = 0;
        std::int64_t videosSize = 0;
        bool hasVideosWithoutFile = false;
        qsizetype alreadyAtTarget = 0;
        CompressionPreset preset = CompressionPreset::hevc;
        bool isCompressing = false;
        int done = 0;
        int total = 0;
        double currentFraction = 0; // of the export under way
        qsizetype selectedCount = 0;
        std::int64_t estimatedSavings = 0;
        bool canSelectAll = false;
        bool canClear = false;
    };

    explicit VideoCompressionHeader(QWidget* parent = nullptr);

    void setContent(const Content& content);
    bool isWide() const { return m_wide; }

    QPushButton* presetButton(CompressionPreset preset) const;
    CompressionActionArea* actionArea() const { return m_actionArea; }
    QString countText() const;
    QString detailText() const;
    QString atTargetText() const;
    bool showsLibraryNote() const;

    // "Compress Selection", "Compress 1 Video", "Compress 1,234 Videos".
    static QString compressButtonTitle(qsizetype count);

Q_SIGNALS:
    void presetChosen(CompressionPreset preset);
    void selectAllRequested();
    void clearRequested();
    void compressRequested();
    void cancelRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setWide(bool wide);

    bool m_wide = true;
    QButtonGroup* m_presets;
    QHBoxLayout* m_controlsRow;
    QWidget* m_actionRow;
    QHBoxLayout* m_actionRowLayout;
    CompressionActionArea* m_actionArea;
    TextLabel* m_count;
    QWidget* m_hevcSummary;
    QWidget* m_edgeSummary;
    TextLabel* m_edgeValue;
    TextLabel* m_detail;
    TextLabel* m_atTarget;
    TextLabel* m_note;
};

} // namespace orvanta
