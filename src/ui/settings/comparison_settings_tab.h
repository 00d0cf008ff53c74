#pragma once

#include <QWidget>

class QComboBox;
class QSlider;

namespace orvanta {

class ActionButton;
class AppState;
class SwitchToggle;
class TextLabel;

// The "Comparison" tab: the method, bitmap size, blur radius and the two preprocessing switches
// of AppState::comparisonSettings, each written in place as the control changes (mode, time gap
// and matching level are left alone), and the thumbnail cache's size with a button that empties
// its disk folder. The size is measured off the GUI thread whenever the tab is shown and after
// clearing.
class ComparisonSettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit ComparisonSettingsTab(AppState& state, QWidget* parent = nullptr);

    void refresh();

    QComboBox* methodPicker() const { return m_method; }
    TextLabel* methodDescription() const { return m_description; }
    QComboBox* bitmapSizePicker() const { return m_bitmapSize; }
    QSlider* blurRadiusSlider() const { return m_blur; }
    TextLabel* blurRadiusText() const { return m_blurText; }
    SwitchToggle* alignColorsSwitch() const { return m_align; }
    SwitchToggle* grayscaleSwitch() const { return m_grayscale; }
    TextLabel* cacheSizeText() const { return m_cacheSize; }
    ActionButton* clearCacheButton() const { return m_clear; }

Q_SIGNALS:
    // A size measurement has been shown.
    void cacheSizeShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showCacheSize(std::int64_t bytes);

    AppState& m_state;
    QComboBox* m_method;
    TextLabel* m_description;
    QComboBox* m_bitmapSize;
    QSlider* m_blur;
    TextLabel* m_blurText;
    SwitchToggle* m_align;
    SwitchToggle* m_grayscale;
    TextLabel* m_cacheSize;
    ActionButton* m_clear;
};

} // namespace orvanta
