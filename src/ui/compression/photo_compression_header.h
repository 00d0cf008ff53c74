#pragma once

#include "compression/compression_method.h"
#include "compression/photo_compression_batch.h"

#include <QWidget>

#include <array>
#include <cstdint>

class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QSlider;

namespace orvanta {

class ActionButton;
class CompressionActionArea;
class ElidedLabel;
class TextLabel;

// The header of the photo compression screen: the tagline and the images' count and size, the
// method picker with its setting, the selection summary with its buttons (or the progress of
// a running batch with Cancel), the method's description and the note on library items. At
// 1140 points of its own width or more the action area stands in the picker's row; below it
// gets a row of its own.
class PhotoCompressionHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideBreakpoint = 1140;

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
    bool isWide() const { return m_wide; }

    static constexpr std::array<int, 4> maxDimensions{2048, 3072, 4096, 6144};

    // The controls, for the screen's tests.
    QPushButton* methodButton(CompressionMethod method) const;
    QSlider* qualitySlider() const { return m_slider; }
    QComboBox* maxDimensionPicker() const { return m_dimensionPicker; }
    ActionButton* selectAllButton() const;
    ActionButton* clearButton() const;
    ActionButton* compressButton() const;
    ActionButton* cancelButton() const;
    QProgressBar* progressBar() const;
    QString countText() const;
    QString qualityText() const;
    QString summaryText() const; // both lines, joined by a newline
    QString progressText() const;
    QString descriptionText() const;
    bool showsLibraryNote() const;
    QWidget* actionArea() const;

Q_SIGNALS:
    void methodChosen(CompressionMethod method);
    void qualityChosen(double quality);
    void maxDimensionChosen(int pixels);
    void selectAllRequested();
    void clearRequested();
    void compressRequested();
    void cancelRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setWide(bool wide);

    bool m_wide = true;
    QButtonGroup* m_methods;
    QHBoxLayout* m_controlsRow;
    QWidget* m_actionRow;
    QHBoxLayout* m_actionRowLayout;
    CompressionActionArea* m_actionArea;
    TextLabel* m_count;
    QWidget* m_heifDetail;
    QWidget* m_qualityDetail;
    QWidget* m_dimensionDetail;
    QSlider* m_slider;
    TextLabel* m_qualityValue;
    QComboBox* m_dimensionPicker;
    ElidedLabel* m_description;
    TextLabel* m_note;
};

} // namespace orvanta
