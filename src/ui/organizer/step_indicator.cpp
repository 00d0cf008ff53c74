/*
 * Shows the wizard's steps as a row of chips joined by thin lines. The wizard state holds the
 * truth: a click only asks it to select a step, and its change signals lead back to refresh, which
 * restyles the chips and lines. The rules for a chip's look sit in stepChipLook, a free function
 * of the step, the current step, the highest step and the lock, so painting merely follows the
 * stored look. Chips and lines are found by the step's number, so they must be created in step
 * order.
 */
#include "ui/organizer/step_indicator.h"

#include "ui/kit/shapes.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace orvanta {

namespace {

constexpr qreal kIconSize = 9;
constexpr int kIconGap = 4;
constexpr int kHorizontalMargin = 7;
constexpr int kVerticalMargin = 4;
constexpr int kMaximumRowWidth = 640;

// The line between two chips; takes every width left over.
class Connector : public QWidget {
public:
    Connector(const QColor& themeColor, QWidget* parent)
        : QWidget(parent)
        , m_themeColor(themeColor)
    {
        setFixedHeight(1);
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Also mirrors the flag in a dynamic property, which can be read through a plain QWidget
    // pointer, as this class is known only in this file. The property does not exist until the
    // first change, so a line that was never accented has none.
    void setAccented(bool accented)
    {
        if (m_accented == accented)
            return;
        m_accented = accented;
        setProperty("accented", accented);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_accented ? withOpacity(m_themeColor, 0.5) : white(0.08));
    }

private:
    QColor m_themeColor;
    bool m_accented = false;
};

} // namespace

QString stepLabel(OrganizeStep step)
{
    switch (step) {
    case OrganizeStep::selectFolder:
        return QStringLiteral("Source");
    case OrganizeStep::scanning:
        return QStringLiteral("Scan");
    case OrganizeStep::results:
        return QStringLiteral("Results");
    case OrganizeStep::system:
        return QStringLiteral("System");
    case OrganizeStep::configure:
        return QStringLiteral("Options");
    case OrganizeStep::preview:
        return QStringLiteral("Preview");
    case OrganizeStep::execute:
        return QStringLiteral("Apply");
    case OrganizeStep::done:
        return QStringLiteral("Done");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so the compiler
    // can warn about an unhandled step.
    return {};
}

QString stepSymbol(OrganizeStep step)
{
    switch (step) {
    case OrganizeStep::selectFolder:
        return QStringLiteral("folder");
    case OrganizeStep::scanning:
        return QStringLiteral("magnifyingglass");
    case OrganizeStep::results:
        return QStringLiteral("chart.bar");
    case OrganizeStep::system:
        return QStringLiteral("square.grid.3x3");
    case OrganizeStep::configure:
        return QStringLiteral("slider.horizontal.3");
    case OrganizeStep::preview:
        return QStringLiteral("eye");
    case OrganizeStep::execute:
        return QStringLiteral("play.circle");
    case OrganizeStep::done:
        return QStringLiteral("checkmark.circle");
    }
    return {};
}

// The kinds are tested in order, current first, then completed, then reachable, so a step that
// fits several gets the first. With Results current and Options highest, Source and Scan are
// completed, System and Options reachable, and Preview onwards unreachable.
StepChipLook stepChipLook(OrganizeStep step, OrganizeStep current, OrganizeStep highest,
                          bool locked)
{
    StepChipLook look;
    look.label = stepLabel(step);
    const bool completed = step < current;
    const bool reachable = step <= highest;
    if (step == current)
        look.kind = StepChipLook::Kind::current;
    else if (completed)
        look.kind = StepChipLook::Kind::completed;
    else if (reachable)
        look.kind = StepChipLook::Kind::reachable;
    else
        look.kind = StepChipLook::Kind::unreachable;
    look.symbol = completed ? QStringLiteral("checkmark") : stepSymbol(step);
    // The lock affects only this flag, not the kind: during a run the earlier chips keep their
    // completed look but take no clicks.
    look.enabled = step == current || (reachable && !locked);
    return look;
}

bool connectorIsAccented(OrganizeStep step, OrganizeStep current)
{
    // Strictly less, so the line leading into the current step stays plain. With step 2 current,
    // the line before step 1 is accented and the one before step 2 is not.
    return step < current;
}

// ---- StepChip ----

StepChip::StepChip(OrganizeStep step, const QColor& themeColor, QWidget* parent)
    : QAbstractButton(parent)
    , m_step(step)
    , m_themeColor(themeColor)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A starting look as if the wizard stood on its first step, so the chip has a label and a
    // valid size before its owner sets the real one.
    setLook(stepChipLook(step, OrganizeStep::selectFolder, OrganizeStep::selectFolder));
}

void StepChip::setLook(const StepChipLook& look)
{
    // Must be worked out before m_look is replaced. The kind counts because the current chip's
    // heavier font changes the text width; the symbol does not, since its box has a fixed size.
    const bool resized = look.kind != m_look.kind || look.label != m_look.label;
    m_look = look;
    setText(look.label);
    setEnabled(look.enabled);
    if (resized)
        updateGeometry();
    update();
}

QFont StepChip::labelFont() const
{
    return TextStyles::systemFont(10, m_look.kind == StepChipLook::Kind::current ? QFont::DemiBold
                                                                                 : QFont::Normal);
}

QSize StepChip::sizeHint() const
{
    // Measured with the font that paintEvent uses, not the widget's own font. The fixed parts add
    // up to 7 + 9 + 4 + 7 = 27, so a label 30 wide gives a chip 57 wide.
    const QFontMetrics metrics(labelFont());
    const int width = kHorizontalMargin + int(kIconSize) + kIconGap +
                      metrics.horizontalAdvance(m_look.label) + kHorizontalMargin;
    const int height = std::max(metrics.height(), int(kIconSize)) + 2 * kVerticalMargin;
    return QSize(width, height);
}

void StepChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Inset by half a point so that the 1-point outline lies wholly inside the widget instead of
    // being clipped at its edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor foreground = Theme::textSecondary();
    switch (m_look.kind) {
    case StepChipLook::Kind::current:
        painter.setBrush(withOpacity(m_themeColor, 0.2));
        painter.setPen(QPen(withOpacity(m_themeColor, 0.4), 1));
        painter.drawRoundedRect(box, 6, 6);
        foreground = Theme::textPrimary();
        break;
    case StepChipLook::Kind::completed:
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(m_themeColor, 0.08));
        painter.drawRoundedRect(box, 6, 6);
        foreground = m_themeColor;
        break;
    case StepChipLook::Kind::reachable:
        break;
    case StepChipLook::Kind::unreachable:
        foreground = withOpacity(Theme::textSecondary(), 0.4);
        break;
    }
    const bool completed = m_look.kind == StepChipLook::Kind::completed;
    const QRectF icon(kHorizontalMargin, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    Symbols::paint(painter, icon, m_look.symbol, foreground, kIconSize,
                   completed ? QFont::Bold : QFont::Normal);
    painter.setPen(foreground);
    painter.setFont(labelFont());
    // The text starts at 7 + 9 + 4 = 20, matching the widths summed in sizeHint; change both
    // together.
    const QRectF text(icon.right() + kIconGap, 0, width() - icon.right() - kIconGap, height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_look.label);
}

// ---- StepIndicator ----

StepIndicator::StepIndicator(OrganizeWizardState& state, const QColor& themeColor, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_themeColor(themeColor)
{
    setObjectName(QStringLiteral("stepIndicator"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(20, 12, 20, 8);
    outer->setSpacing(0);
    auto* steps = new QWidget(this);
    steps->setMaximumWidth(kMaximumRowWidth);
    steps->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(steps);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Relies on kOrganizeSteps following the enum's numbers: chip() indexes m_chips by int(step),
    // and connector() uses one less because the first step has no line before it.
    for (OrganizeStep step : kOrganizeSteps) {
        if (step != OrganizeStep::selectFolder) {
            auto* line = new Connector(themeColor, steps);
            m_connectors.append(line);
            row->addWidget(line, 1, Qt::AlignVCenter);
        }
        auto* chip = new StepChip(step, themeColor, steps);
        // The object name is built from the visible label, so rewording a label also changes the
        // name by which the chip is found.
        chip->setObjectName(QStringLiteral("stepChip-") + stepLabel(step));
        connect(chip, &QAbstractButton::clicked, this, [this, step] { m_state.selectStep(step); });
        m_chips.append(chip);
        row->addWidget(chip);
    }
    // The row's stretch of 100 against 1 on each side gives it nearly all the width until it
    // reaches its 640 maximum; beyond that the side stretches share the rest and keep it centred.
    outer->addStretch(1);
    outer->addWidget(steps, 100);
    outer->addStretch(1);

    // These three signals cover the inputs that refresh reads: current step, highest step and
    // whether a run is executing. A new input to stepChipLook needs its own signal here.
    connect(&state, &OrganizeWizardState::currentStepChanged, this, &StepIndicator::refresh);
    connect(&state, &OrganizeWizardState::highestCompletedStepChanged, this,
            &StepIndicator::refresh);
    connect(&state, &OrganizeWizardState::executionStateChanged, this, &StepIndicator::refresh);
    refresh();
}

QWidget* StepIndicator::connector(OrganizeStep step) const
{
    // The first step yields -1 and so a null pointer, which callers must expect.
    const int index = int(step) - 1;
    return index < 0 ? nullptr : m_connectors.at(index);
}

void StepIndicator::refresh()
{
    const OrganizeStep current = m_state.currentStep();
    const OrganizeStep highest = m_state.highestCompletedStep();
    for (StepChip* chip : std::as_const(m_chips))
        chip->setLook(stepChipLook(chip->step(), current, highest, m_state.isExecuting()));
    // Entry i is the line before step i + 1. The static cast is valid because the constructor puts
    // nothing but Connector objects in this list.
    for (int i = 0; i < m_connectors.size(); ++i)
        static_cast<Connector*>(m_connectors.at(i))
            ->setAccented(connectorIsAccented(OrganizeStep(i + 1), current));
}

} // namespace orvanta
