#pragma once

#include "compression/compression_method.h"
#include "compression/photo_compression_batch.h"
#include "ui/compression/compression_header_frame.h"

#include <array>
#include <cstdint>

class QComboBox;
class QPushButton;
class QSlider;

namespace orvanta {

class ElidedLabel;
class TextLabel;

// The header of the photo compression screen: the tagline and the images' count and size, the
// method picker with its setting, the selection summary with its buttons (or the progress of
// a running batch with Cancel), the method's description and the note on library items.
class PhotoCompressionHeader : public CompressionHeaderFrame {
    Q_OBJECT
public:
    // What the header shows.
    struct Content {
        qsizetype imageCount = 0;
        std::int64_t imagesSize = 0;
        bool hasLibraryImages = false;
        CompressionMethod method = CompressionMethod::heifConversion;
        double quality = 0.7;
        int maxDimension = 4096;
        bool isCompressing = false;
        CompressionProgress progress;
        qsizetype selectedCount = 0; // photos the batch would compress
        std::int64_t estimatedSavings = 0;
        bool canSelectAll = false;
        bool canClear = false;
    };

    explicit PhotoCompressionHeader(QWidget* parent = nullptr);

    void setContent(const Content& content);

    static constexpr std::array<int, 4> maxDimensions{2048, 3072, 4096, 6144};

    // The controls, for the screen's tests.
    QPushButton* methodButton(CompressionMethod method) const;
    QSlider* qualitySlider() const { return m_slider; }
    QComboBox* maxDimensionPicker() const { return m_dimensionPicker; }
    QString qualityText() const;
    QString descriptionText() const;

Q_SIGNALS:
    void methodChosen(CompressionMethod method);
    void qualityChosen(double quality);
    void maxDimensionChosen(int pixels);

private:
    QWidget* m_heifDetail;
    QWidget* m_qualityDetail;
    QWidget* m_dimensionDetail;
    QSlider* m_slider;
    TextLabel* m_qualityValue;
    QComboBox* m_dimensionPicker;
    ElidedLabel* m_description;
};

} // namespace orvanta
