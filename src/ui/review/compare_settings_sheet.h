#pragma once

#include "comparison/comparison_settings.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace orvanta {

class AppState;
class SegmentedPicker;
class TextLabel;

// The sheet in which the user sets up a comparison and starts it. It has no state of its own:
// every control writes straight into AppState.comparisonSettings, so a change stays in force
// when the sheet is closed with "Cancel". "Compare" first closes the sheet, then runs onCompare.
//
// The main window presents it window-modally (open()) and supplies onCompare; without one,
// Compare runs AppState::compareFromSheet (left against right in the two-list way of working).
class CompareSettingsSheet : public QDialog {
    Q_OBJECT

public:
    struct TimeGapChoice {
        QString label;
        double value;
    };
    static const QList<TimeGapChoice>& timeGapChoices();
    static QString modeDescription(ComparisonMode mode);
    static QString methodDescription(ComparisonMethod method);
    static QString methodSpeedNote(ComparisonMethod method);
    static QString bitmapSizeNote(BitmapSize size);

    CompareSettingsSheet(AppState& appState, std::function<void()> onCompare = {},
                         QWidget* parent = nullptr);

    // Why Compare is refused now (two lists to compare and one of them empty); empty when not.
    static QString refusal(const AppState& appState);

    bool isPresented() const { return m_isPresented; }
    // False closes the sheet.
    void setPresented(bool presented);

    // The titles of the boxes shown now, top to bottom.
    QStringList visibleBoxes() const;

    void compare();
    void cancel();

    QPushButton* compareButton() const { return m_compare; }
    QPushButton* cancelButton() const { return m_cancel; }
    QButtonGroup* modeGroup() const { return m_modes; }
    SegmentedPicker* methodPicker() const { return m_method; }
    QComboBox* bitmapSizePicker() const { return m_bitmapSize; }
    QSlider* blurSlider() const { return m_blur; }
    TextLabel* blurValueLabel() const { return m_blurValue; }
    QSlider* matchingSlider() const { return m_matching; }
    TextLabel* matchingValueLabel() const { return m_matchingValue; }
    QComboBox* timeGapPicker() const { return m_timeGap; }
    QCheckBox* alignColorsToggle() const { return m_alignColors; }
    QCheckBox* grayscaleToggle() const { return m_grayscale; }

Q_SIGNALS:
    void presentedChanged(bool presented);

protected:
    void reject() override;

private:
    void refresh();
    void write(const std::function<void(ComparisonSettings&)>& change);
    QWidget* box(const QString& title, QWidget* content);

    AppState& m_appState;
    std::function<void()> m_onCompare;
    // The level shown until the user moves the slider or compares: the user's default.
    std::optional<double> m_startLevel;
    bool m_isPresented = true;
    QLabel* m_refusal = nullptr;
    QList<QWidget*> m_boxes;
    QWidget* m_modeBox;
    QWidget* m_methodBox;
    QWidget* m_bitmapBox;
    QWidget* m_preprocessingBox;
    QWidget* m_matchingBox;
    QWidget* m_timeGapBox;
    QButtonGroup* m_modes;
    TextLabel* m_modeDescription;
    SegmentedPicker* m_method;
    TextLabel* m_methodDescription;
    TextLabel* m_methodSpeed;
    QComboBox* m_bitmapSize;
    TextLabel* m_bitmapNote;
    QSlider* m_blur;
    TextLabel* m_blurValue;
    QCheckBox* m_alignColors;
    QCheckBox* m_grayscale;
    QSlider* m_matching;
    TextLabel* m_matchingValue;
    QComboBox* m_timeGap;
    TextLabel* m_timeGapNote;
    QPushButton* m_cancel;
    QPushButton* m_compare;
};

} // namespace orvanta
