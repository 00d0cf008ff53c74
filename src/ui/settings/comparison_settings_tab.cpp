/*
 * Shows the comparison settings of the application state, writes them back, and reports the size
 * of the thumbnail cache. A control's change signal edits the state through
 * modifyComparisonSettings; the state's change signal leads to refresh, which fills the controls
 * with their signals blocked, so the round ends there. The cache size takes a separate path: the
 * thumbnail cache jobs, started by showing the tab or by the clear button, hand a byte count to
 * showCacheSize.
 */
#include "ui/settings/comparison_settings_tab.h"

#include "common/byte_count_formatter.h"
#include "common/raw_enum.h"
#include "comparison/display_names.h"
#include "state/app_state.h"
#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/switch_toggle.h"
#include "ui/settings/thumbnail_cache_jobs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

// QSlider holds whole numbers, so a position counts half units: position 7 is a radius of 3.5, and
// position 20 is 10.
constexpr double kBlurStep = 0.5;
constexpr int kBlurSteps = 20; // 0 to 10

// asprintf formats in the C locale, so the decimal separator is a point whatever the user's
// locale.
QString blurText(double radius)
{
    return QString::asprintf("%.1f", radius);
}

// Gives the nearest slider position. A radius of 3.3 is 6.6 steps and gives 7; a radius of 12 is
// clamped to 10 and gives 20.
int blurPosition(double radius)
{
    // clamp would pass NaN through, and lround has no defined result for it.
    if (std::isnan(radius))
        return 0;
    return static_cast<int>(std::lround(std::clamp(radius, 0.0, 10.0) / kBlurStep));
}

} // namespace

ComparisonSettingsTab::ComparisonSettingsTab(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);
    QWidget* content = form->content();

    QVBoxLayout* method = form->addSection(QStringLiteral("Default Method"));
    auto* methodRow = new QHBoxLayout;
    methodRow->addWidget(form::bodyText(QStringLiteral("Comparison method:"), content));
    m_method = new QComboBox(content);
    // Items are added in the order of allCases, so a row number is also an index into it. The
    // handler below and refresh both rely on this.
    for (ComparisonMethod m : allCases<ComparisonMethod>())
        m_method->addItem(displayName(m));
    methodRow->addWidget(m_method, 1);
    method->addLayout(methodRow);
    m_description = form::captionText(QString(), content);
    method->addWidget(m_description);
    connect(m_method, &QComboBox::currentIndexChanged, this, [this](int row) {
        // The combo box reports -1 when no item is selected, which must not be used as an index.
        if (row < 0)
            return;
        m_state.modifyComparisonSettings([row](ComparisonSettings& settings) {
            settings.method = allCases<ComparisonMethod>()[row];
        });
    });

    QVBoxLayout* bitmap = form->addSection(QStringLiteral("Bitmap Settings"));
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(form::bodyText(QStringLiteral("Bitmap size:"), content));
    m_bitmapSize = new QComboBox(content);
    // Rows follow the order of kAllBitmapSizes, which the handler indexes by row and refresh
    // searches for the stored size.
    for (BitmapSize size : kAllBitmapSizes)
        m_bitmapSize->addItem(pickerLabel(size));
    sizeRow->addWidget(m_bitmapSize, 1);
    bitmap->addLayout(sizeRow);
    connect(m_bitmapSize, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (row < 0)
            return;
        m_state.modifyComparisonSettings(
            [row](ComparisonSettings& settings) { settings.bitmapSize = kAllBitmapSizes[row]; });
    });
    auto* blurRow = new QHBoxLayout;
    blurRow->addWidget(form::bodyText(QStringLiteral("Blur radius:"), content));
    m_blur = new QSlider(Qt::Horizontal, content);
    m_blur->setRange(0, kBlurSteps);
    m_blur->setPageStep(1);
    blurRow->addWidget(m_blur, 1);
    m_blurText = form::bodyText(QString(), content);
    m_blurText->setFixedWidth(30);
    m_blurText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    blurRow->addWidget(m_blurText);
    bitmap->addLayout(blurRow);
    // Position 5 is stored as 2.5. The number beside the slider is not set here; refresh writes it
    // from the stored radius.
    connect(m_blur, &QSlider::valueChanged, this, [this](int position) {
        m_state.modifyComparisonSettings([position](ComparisonSettings& settings) {
            settings.blurRadius = position * kBlurStep;
        });
    });

    QVBoxLayout* preprocessing = form->addSection(QStringLiteral("Preprocessing"));
    m_align =
        new SwitchToggle(QStringLiteral("Align colors (normalize brightness/contrast)"), content);
    m_grayscale =
        new SwitchToggle(QStringLiteral("Convert to grayscale before comparison"), content);
    preprocessing->addWidget(m_align);
    preprocessing->addWidget(m_grayscale);
    connect(m_align, &QAbstractButton::toggled, this, [this](bool on) {
        m_state.modifyComparisonSettings([on](ComparisonSettings& s) { s.alignColors = on; });
    });
    connect(m_grayscale, &QAbstractButton::toggled, this, [this](bool on) {
        m_state.modifyComparisonSettings([on](ComparisonSettings& s) { s.grayscale = on; });
    });

    QVBoxLayout* cache = form->addSection(QStringLiteral("Cache"));
    // The placeholder stays until the first measurement reaches showCacheSize.
    m_cacheSize = form::addValueRow(cache, QStringLiteral("Thumbnail cache size:"),
                                    QStringLiteral("Calculating…"), content);
    auto* clearRow = new QHBoxLayout;
    m_clear =
        new ActionButton(QStringLiteral("Clear Thumbnail Cache"), ActionButton::Style::bordered,
                         ActionButton::ControlSize::regular, content);
    clearRow->addWidget(m_clear);
    clearRow->addStretch(1);
    cache->addLayout(clearRow);
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        thumbnailCacheJobs::clearThenMeasure(this,
                                             [this](std::int64_t bytes) { showCacheSize(bytes); });
    });

    form->finish();
    connect(&state, &AppState::comparisonSettingsChanged, this, &ComparisonSettingsTab::refresh);
    // The first fill is made by hand, as the controls have no values yet and no change signal has
    // come.
    refresh();
}

// Copies the settings into the controls. The blockers last until the function returns and keep the
// fill from running the handlers, which would write back what the controls can show instead of
// what is stored: a radius of 3.3 puts the slider at 7, and its handler would store 3.5.
void ComparisonSettingsTab::refresh()
{
    const ComparisonSettings& settings = m_state.comparisonSettings();
    const QSignalBlocker blockMethod(m_method);
    const QSignalBlocker blockSize(m_bitmapSize);
    const QSignalBlocker blockBlur(m_blur);
    const QSignalBlocker blockAlign(m_align);
    const QSignalBlocker blockGray(m_grayscale);
    m_method->setCurrentIndex(int(allCases<ComparisonMethod>().indexOf(settings.method)));
    m_description->setText(description(settings.method));
    const auto size =
        std::find(kAllBitmapSizes.begin(), kAllBitmapSizes.end(), settings.bitmapSize);
    // A stored size that is not in the list leaves the box with no selection, and the setting
    // keeps its value until the user picks a row.
    m_bitmapSize->setCurrentIndex(
        size == kAllBitmapSizes.end() ? -1 : int(size - kAllBitmapSizes.begin()));
    m_blur->setValue(blurPosition(settings.blurRadius));
    // The text comes from the stored radius, not from the slider: 12 reads "12.0" while the handle
    // stands at its end, 10.
    m_blurText->setText(blurText(settings.blurRadius));
    m_align->setChecked(settings.alignColors);
    m_grayscale->setChecked(settings.grayscale);
}

void ComparisonSettingsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; they start no new measurement.
    if (!event->spontaneous())
        thumbnailCacheJobs::measure(this, [this](std::int64_t bytes) { showCacheSize(bytes); });
}

void ComparisonSettingsTab::showCacheSize(std::int64_t bytes)
{
    m_cacheSize->setText(ByteCountFormatter::string(bytes));
    // Emitted after the label is set, so a receiver already finds the new text there.
    Q_EMIT cacheSizeShown();
}

} // namespace orvanta
