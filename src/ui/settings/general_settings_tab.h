#pragma once

#include <QWidget>

class QButtonGroup;
class QRadioButton;
class QSlider;

namespace orvanta {

class SwitchToggle;
class TextLabel;

// The "General" tab: the default operating mode, three switches of behaviour and the default
// matching level, each bound to its user-defaults key (state/settings_preferences.h). The
// controls show the stored value, or the default while the key is absent, and write their key
// only when the user changes them: filling them, or a control clamping a stored value, writes
// nothing.
class GeneralSettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit GeneralSettingsTab(QWidget* parent = nullptr);

    // Shows the stored values again, writing nothing.
    void refresh();

    // The controls, for tests and the gallery.
    QRadioButton* singleListButton() const { return m_singleList; }
    QRadioButton* sideToSideButton() const { return m_sideToSide; }
    SwitchToggle* confirmBeforeTrashSwitch() const { return m_confirm; }
    SwitchToggle* showWelcomeSwitch() const { return m_welcome; }
    SwitchToggle* restoreSessionSwitch() const { return m_restore; }
    QSlider* matchingLevelSlider() const { return m_level; }
    TextLabel* matchingLevelText() const { return m_levelText; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QButtonGroup* m_mode;
    QRadioButton* m_singleList;
    QRadioButton* m_sideToSide;
    SwitchToggle* m_confirm;
    SwitchToggle* m_welcome;
    SwitchToggle* m_restore;
    QSlider* m_level;
    TextLabel* m_levelText;
};

} // namespace orvanta
