#pragma once

#include "state/screen.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QSlider;

namespace orvanta {

class ActionButton;
class TextLabel;

// The bar above the photo browser's content: how many photos are shown, how many are marked
// and their size, the switch between the grid and the table (as View > Grid View and List View
// do), the thumbnail-size slider and the Add Folder and Clear buttons.
class PhotoBrowserBar : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        qsizetype shownCount = 0; // after the filter
        qsizetype markedCount = 0;
        std::int64_t markedTotalSize = 0;
    };
    struct Texts {
        QString count;                      // "12 photos"
        std::optional<QString> markedCount; // "3 marked", only with marks
        std::optional<QString> markedSize;  // "(2.5 MB)", only with marks
    };
    static Texts texts(const Inputs& inputs);

    // The slider's range and step, in points.
    static constexpr int minimumGridSize = 60;
    static constexpr int maximumGridSize = 240;
    static constexpr int gridSizeStep = 20;

    explicit PhotoBrowserBar(QWidget* parent = nullptr);

    void setInputs(const Inputs& inputs);
    void setGridSize(double points);
    // The mode the switch shows as chosen.
    void setViewMode(BrowserViewMode mode);

    TextLabel* countLabel() const { return m_count; }
    TextLabel* dotLabel() const { return m_dot; }
    TextLabel* markedLabel() const { return m_marked; }
    TextLabel* markedSizeLabel() const { return m_markedSize; }
    QSlider* sizeSlider() const { return m_slider; }
    ActionButton* addFolderButton() const { return m_addFolder; }
    ActionButton* clearButton() const { return m_clear; }
    ActionButton* gridButton() const { return m_gridButton; }
    ActionButton* listButton() const { return m_listButton; }

Q_SIGNALS:
    void gridSizeChosen(double points);
    void viewModeChosen(BrowserViewMode mode);
    void addFolderClicked();
    void clearClicked();

private:
    TextLabel* m_count;
    TextLabel* m_dot;
    TextLabel* m_marked;
    TextLabel* m_markedSize;
    ActionButton* m_gridButton;
    ActionButton* m_listButton;
    QSlider* m_slider;
    ActionButton* m_addFolder;
    ActionButton* m_clear;
};

} // namespace orvanta
