/*
 * Lays out the browser's bar: photo counts on the left, then the view switch, the thumbnail size
 * slider and the two list actions. Data flows in through setInputs, setViewMode and setGridSize,
 * and the user's choices flow out as signals. The bar doesn't act on those choices itself: a click
 * on a mode button changes its look only once setViewMode is called.
 */
#include "ui/browse/photo_browser_bar.h"

#include "common/byte_count_formatter.h"
#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QSlider>

#include <cmath>

namespace orvanta {

namespace {

// Gives the platform's own notation for the keys. It is used for tooltips only; no shortcut is
// registered here.
QString shortcutText(QKeyCombination keys)
{
    return QKeySequence(keys).toString(QKeySequence::NativeText);
}

} // namespace

// The marked texts stay unset when nothing is marked, and setInputs takes that as the sign to hide
// their labels.
PhotoBrowserBar::Texts PhotoBrowserBar::texts(const Inputs& inputs)
{
    Texts texts;
    texts.count = QString::number(inputs.shownCount) + QStringLiteral(" photos");
    if (inputs.markedCount >= 1) {
        texts.markedCount = QString::number(inputs.markedCount) + QStringLiteral(" marked");
        texts.markedSize =
            QStringLiteral("(") + ByteCountFormatter::string(inputs.markedTotalSize) + u')';
    }
    return texts;
}

PhotoBrowserBar::PhotoBrowserBar(QWidget* parent)
    : QWidget(parent)
    , m_count(new TextLabel(QString(), TextStyles::font(TextStyle::subheadline),
                            Theme::textSecondary(), this))
    , m_dot(new TextLabel(QStringLiteral("·"), TextStyles::font(TextStyle::subheadline),
                          Theme::textTertiary(), this))
    , m_marked(new TextLabel(QString(), TextStyles::font(TextStyle::subheadline),
                             Theme::systemRed(), this))
    , m_markedSize(new TextLabel(QString(), TextStyles::font(TextStyle::subheadline),
                                 Theme::textSecondary(), this))
    , m_gridButton(new ActionButton(QString(), ActionButton::Style::plain,
                                    ActionButton::ControlSize::regular, this))
    , m_listButton(new ActionButton(QString(), ActionButton::Style::plain,
                                    ActionButton::ControlSize::regular, this))
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_addFolder(new ActionButton(QStringLiteral("Add Folder"), ActionButton::Style::plain,
                                   ActionButton::ControlSize::regular, this))
    , m_clear(new ActionButton(QStringLiteral("Clear"), ActionButton::Style::plain,
                               ActionButton::ControlSize::regular, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(12);
    row->addWidget(m_count);
    row->addWidget(m_dot);
    row->addWidget(m_marked);
    row->addWidget(m_markedSize);
    // The stretch takes the spare width, which keeps the counts at the left and the controls at
    // the right.
    row->addStretch(1);

    // The grid or the table, side by side as one switch; the menu's shortcuts in the tooltips.
    auto* modes = new QHBoxLayout;
    modes->setSpacing(2);
    const struct {
        ActionButton* button;
        const char* name;
        const char* title;
        const char* symbol;
        Qt::Key key;
        BrowserViewMode mode;
    } switches[] = {
        {m_gridButton, "gridViewButton", "Grid View", "rectangle.grid.2x2", Qt::Key_1,
         BrowserViewMode::grid},
        {m_listButton, "listViewButton", "List View", "list.bullet", Qt::Key_2,
         BrowserViewMode::list},
    };
    for (const auto& entry : switches) {
        entry.button->setObjectName(QLatin1String(entry.name));
        entry.button->setSymbol(QLatin1String(entry.symbol));
        entry.button->setTextColor(Theme::textPrimary());
        entry.button->setAccessibleName(QLatin1String(entry.title));
        entry.button->setToolTip(QStringLiteral("%1 (%2)")
                                     .arg(QLatin1String(entry.title))
                                     .arg(shortcutText(Qt::CTRL | entry.key)));
        // The mode is captured by value because the click comes long after this local table is
        // gone.
        connect(entry.button, &QAbstractButton::clicked, this,
                [this, mode = entry.mode] { Q_EMIT viewModeChosen(mode); });
        modes->addWidget(entry.button);
    }
    row->addLayout(modes);

    // Whole steps of 20 points: the slider counts steps.
    m_slider->setRange(minimumGridSize / gridSizeStep, maximumGridSize / gridSizeStep);
    m_slider->setSingleStep(1);
    // The page step equals the single step, so Page Up and Page Down also move by one size.
    m_slider->setPageStep(1);
    m_slider->setFixedWidth(100);
    m_slider->setToolTip(QStringLiteral("Thumbnail size"));
    row->addWidget(m_slider);

    m_addFolder->setSymbol(QStringLiteral("folder.badge.plus"));
    m_addFolder->setTextColor(Theme::textPrimary());
    m_addFolder->setToolTip(
        QStringLiteral("Add photos from folder (%1)").arg(shortcutText(Qt::CTRL | Qt::Key_O)));
    row->addWidget(m_addFolder);
    m_clear->setSymbol(QStringLiteral("xmark.circle"));
    m_clear->setTextColor(Theme::textPrimary());
    m_clear->setToolTip(QStringLiteral("Clear photo list (%1)")
                            .arg(shortcutText(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace)));
    row->addWidget(m_clear);

    // Turns steps back into points: step 6 is sent as 120. The connection is made after setRange,
    // so a value change caused by setting the range is not reported as a choice.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int steps) { Q_EMIT gridSizeChosen(steps * gridSizeStep); });
    connect(m_addFolder, &QAbstractButton::clicked, this, &PhotoBrowserBar::addFolderClicked);
    connect(m_clear, &QAbstractButton::clicked, this, &PhotoBrowserBar::clearClicked);
    // The labels start out empty and neither mode button is highlighted, so both setters run once
    // to give the bar a consistent look before its owner supplies anything.
    setInputs({});
    setViewMode(BrowserViewMode::grid);
}

// Hidden labels take no room in the row, so dot, marked count and size appear and vanish together
// without leaving a gap.
void PhotoBrowserBar::setInputs(const Inputs& inputs)
{
    const Texts shown = texts(inputs);
    m_count->setText(shown.count);
    const bool marked = shown.markedCount.has_value();
    m_dot->setVisible(marked);
    m_marked->setVisible(marked);
    m_markedSize->setVisible(marked);
    // An unset text clears the label, so no old count remains in it while it is hidden.
    m_marked->setText(shown.markedCount.value_or(QString()));
    m_markedSize->setText(shown.markedSize.value_or(QString()));
}

// Sets both buttons on each call instead of toggling them, so repeating a mode is harmless.
void PhotoBrowserBar::setViewMode(BrowserViewMode mode)
{
    // The chosen mode stands out on a translucent plate.
    const bool grid = mode == BrowserViewMode::grid;
    m_gridButton->setButtonStyle(grid ? ActionButton::Style::bordered : ActionButton::Style::plain);
    m_listButton->setButtonStyle(grid ? ActionButton::Style::plain : ActionButton::Style::bordered);
    m_gridButton->setTextColor(grid ? Theme::textPrimary() : Theme::textSecondary());
    m_listButton->setTextColor(grid ? Theme::textSecondary() : Theme::textPrimary());
}

// Moves the slider to the nearest step: 120 points becomes step 6, and 130 gives 6.5, which lround
// takes to 7. QSlider keeps the value within its range.
void PhotoBrowserBar::setGridSize(double points)
{
    // Without the blocker, setValue would emit gridSizeChosen and send the rounded size back as if
    // the user had picked it, turning 130 into 140.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(static_cast<int>(std::lround(points / gridSizeStep)));
}

} // namespace orvanta
