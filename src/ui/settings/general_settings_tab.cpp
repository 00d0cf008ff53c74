/*
 * Binds the controls of a settings tab to keys in the user defaults. Each control writes its own
 * key from its change signal, and refresh reads the keys back into the controls with signals
 * blocked. The tab listens to no change signal of the defaults; it calls refresh at the end of
 * construction and on each show event instead, so a value written elsewhere appears when the tab
 * is next shown.
 */
#include "ui/settings/general_settings_tab.h"

#include "common/user_defaults.h"
#include "state/percentage_text.h"
#include "state/settings_preferences.h"
#include "ui/kit/text_label.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/switch_toggle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

namespace keys = preferences;

constexpr int kLevelStep = 5; // the slider moves in steps of 5 percent
// Ids under which the radio buttons join the group, and by which the idToggled handler tells them
// apart.
enum ModeID { singleListID, sideToSideID };

// Makes a switch that stores its state under the key on each toggle and appends it to the rows.
// The key is captured by value because the handler outlives this call. The stored state is not
// read here, so a new switch shows the right one only after refresh.
SwitchToggle* boundSwitch(const QString& text, const QString& key, QVBoxLayout* rows,
                          QWidget* parent)
{
    auto* toggle = new SwitchToggle(text, parent);
    QObject::connect(toggle, &QAbstractButton::toggled, parent,
                     [key](bool on) { UserDefaults::setValue(key, on); });
    rows->addWidget(toggle);
    return toggle;
}

// The slider position nearest a stored level; QSlider clamps what lies outside 0…100.
int sliderPosition(double level)
{
    // Positive infinity goes to the last position, 100 / 5 = 20, while negative infinity and NaN
    // go to 0. They are settled first because lround has no defined result for them.
    if (!std::isfinite(level))
        return std::signbit(level) || std::isnan(level) ? 0 : 100 / kLevelStep;
    // Clamping first keeps a huge stored number within the range of int. A level of 87 is 17.4
    // steps and gives 17, which stands for 85; 101 is 20.2 steps and gives 20.
    return static_cast<int>(std::lround(std::clamp(level, -1.0, 101.0) / kLevelStep));
}

} // namespace

GeneralSettingsTab::GeneralSettingsTab(QWidget* parent)
    : QWidget(parent)
    , m_mode(new QButtonGroup(this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);
    QWidget* content = form->content();

    QVBoxLayout* mode = form->addSection(QStringLiteral("Operating Mode"));
    auto* modeRow = new QHBoxLayout;
    modeRow->setAlignment(Qt::AlignTop);
    modeRow->addWidget(form::bodyText(QStringLiteral("Default mode:"), content), 0, Qt::AlignTop);
    auto* choices = new QVBoxLayout;
    m_singleList = new QRadioButton(QStringLiteral("Single List"), content);
    m_sideToSide = new QRadioButton(QStringLiteral("Side to Side"), content);
    m_mode->addButton(m_singleList, singleListID);
    m_mode->addButton(m_sideToSide, sideToSideID);
    choices->addWidget(m_singleList);
    choices->addWidget(m_sideToSide);
    modeRow->addLayout(choices);
    modeRow->addStretch(1);
    mode->addLayout(modeRow);
    connect(m_mode, &QButtonGroup::idToggled, this, [](int id, bool checked) {
        // Changing the mode reports two toggles, one for the button going off and one for the
        // button going on. The second alone writes, so the key is set once per change.
        if (!checked)
            return;
        UserDefaults::setValue(keys::defaultOperatingModeKey, id == sideToSideID
                                                                  ? QStringLiteral("sideToSide")
                                                                  : QStringLiteral("singleList"));
    });

    QVBoxLayout* behavior = form->addSection(QStringLiteral("Behavior"));
    m_confirm = boundSwitch(QStringLiteral("Confirm before moving to trash"),
                            keys::confirmBeforeTrashKey, behavior, content);
    m_welcome = boundSwitch(QStringLiteral("Show welcome screen on launch"),
                            keys::showWelcomeOnLaunchKey, behavior, content);
    m_restore = boundSwitch(QStringLiteral("Restore last session on launch"),
                            keys::restoreSessionOnLaunchKey, behavior, content);

    QVBoxLayout* defaults = form->addSection(QStringLiteral("Defaults"));
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(form::bodyText(QStringLiteral("Default matching level:"), content));
    m_level = new QSlider(Qt::Horizontal, content);
    // Positions run from 0 to 20, each worth 5 percent.
    m_level->setRange(0, 100 / kLevelStep);
    m_level->setPageStep(1);
    m_level->setTickPosition(QSlider::NoTicks);
    levelRow->addWidget(m_level, 1);
    m_levelText = form::bodyText(QString(), content);
    m_levelText->setFixedWidth(40);
    m_levelText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    levelRow->addWidget(m_levelText);
    defaults->addLayout(levelRow);
    // Position 17 is stored as 85. The text is set here directly, since writing the key does not
    // lead back to refresh.
    connect(m_level, &QSlider::valueChanged, this, [this](int position) {
        const double level = double(position * kLevelStep);
        UserDefaults::setValue(keys::defaultMatchingLevelKey, level);
        m_levelText->setText(percentageText(level));
    });

    form->finish();
    refresh();
}

void GeneralSettingsTab::refresh()
{
    // idToggled comes from the group, so blocking the group is enough to silence both radio
    // buttons. The blockers hold to the end of the function; without the one on the slider,
    // showing a stored 87 would write 85.
    const QSignalBlocker blockMode(m_mode);
    const QSignalBlocker blockConfirm(m_confirm);
    const QSignalBlocker blockWelcome(m_welcome);
    const QSignalBlocker blockRestore(m_restore);
    const QSignalBlocker blockLevel(m_level);

    // A stored text that is no mode selects neither option, as a picker bound to it would.
    const QString mode =
        UserDefaults::stringValue(keys::defaultOperatingModeKey, keys::defaultOperatingModeDefault);
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
    // both are set; otherwise an unknown mode would leave the earlier choice checked.
    m_mode->setExclusive(false);
    m_singleList->setChecked(mode == QStringLiteral("singleList"));
    m_sideToSide->setChecked(mode == QStringLiteral("sideToSide"));
    // Exclusivity must be back before the user clicks, or both modes could be checked together.
    m_mode->setExclusive(true);

    m_confirm->setChecked(
        UserDefaults::boolValue(keys::confirmBeforeTrashKey, keys::confirmBeforeTrashDefault));
    m_welcome->setChecked(
        UserDefaults::boolValue(keys::showWelcomeOnLaunchKey, keys::showWelcomeOnLaunchDefault));
    m_restore->setChecked(UserDefaults::boolValue(keys::restoreSessionOnLaunchKey,
                                                  keys::restoreSessionOnLaunchDefault));

    const double level =
        UserDefaults::doubleValue(keys::defaultMatchingLevelKey, keys::defaultMatchingLevelDefault);
    m_level->setValue(sliderPosition(level));
    // Shows the stored level rather than the slider's rounded one, so the text and the handle can
    // differ until the user moves it.
    m_levelText->setText(percentageText(level));
}

// The values are read before the base class handles the event.
void GeneralSettingsTab::showEvent(QShowEvent* event)
{
    refresh();
    QWidget::showEvent(event);
}

} // namespace orvanta
