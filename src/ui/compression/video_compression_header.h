#pragma once

#include "compression/compression_preset.h"
#include "ui/compression/compression_header_frame.h"

#include <cstdint>

class QPushButton;

namespace orvanta {

class TextLabel;

// The header of the video compression screen over a file source: the tagline with the videos'
// count and size, the preset picker with its summary, the selection with its buttons (or the
// running batch's progress with Cancel), the preset's detail with the count already at target,
// and the note on library videos.
class VideoCompressionHeader : public CompressionHeaderFrame {
    Q_OBJECT
public:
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

    QPushButton* presetButton(CompressionPreset preset) const;
    QString detailText() const;
    QString atTargetText() const;

    // "Compress Selection", "Compress 1 Video", "Compress 1,234 Videos".
    static QString compressButtonTitle(qsizetype count);

Q_SIGNALS:
    void presetChosen(CompressionPreset preset);

private:
    QWidget* m_hevcSummary;
    QWidget* m_edgeSummary;
    TextLabel* m_edgeValue;
    TextLabel* m_detail;
    TextLabel* m_atTarget;
};

} // namespace orvanta
