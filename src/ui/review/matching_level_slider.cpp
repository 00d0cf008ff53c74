/*
 * Ties a slider to the delayed regrouping of the photo groups. A move runs through setLocalLevel,
 * which shows the level at once and hands it to the applier; when the groups change, the state's
 * signal leads back to a new count. In the other direction syncLocalLevel copies the stored level
 * into the widgets with the slider's signals blocked, so that reading a level does not schedule a
 * write.
 */
#include "ui/review/matching_level_slider.h"

#include "common/plural.h"
#include "state/app_state.h"
#include "state/matching_level_applier.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace orvanta {

MatchingLevelSlider::MatchingLevelSlider(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_applier(MatchingLevelApplier::of(appState))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    m_symbol = new SymbolView(QStringLiteral("slider.horizontal.below.rectangle"),
                              TextStyles::metrics(TextStyle::caption).size + 2,
                              Theme::textSecondary(), this);
    m_title = new TextLabel(QStringLiteral("Matching:"), TextStyles::font(TextStyle::caption),
                            Theme::textSecondary(), this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(minimumLevel, maximumLevel);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(5);
    m_slider->setMinimumWidth(120);
    m_slider->setMaximumWidth(200);
    m_level = new TextLabel(QString(), TextStyles::font(TextStyle::caption, QFont::Medium),
                            Theme::textPrimary(), this);
    // A fixed width keeps the count from shifting as the text goes from "50%" to "100%".
    m_level->setFixedWidth(35);
    m_level->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_count = new TextLabel(QString(), TextStyles::font(TextStyle::caption), Theme::textSecondary(),
                            this);
    row->addWidget(m_symbol);
    row->addWidget(m_title);
    row->addWidget(m_slider, 1);
    row->addWidget(m_level);
    row->addWidget(m_count);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);

    // refreshEnabled casts graphicsEffect() without a check, so the effect has to be installed
    // before its first call below.
    auto* dim = new QGraphicsOpacityEffect(this);
    dim->setOpacity(1);
    setGraphicsEffect(dim);

    // Connected only after setRange: raising the minimum to 50 moves a new slider from 0 to 50,
    // and that change would otherwise schedule a write.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { setLocalLevel(static_cast<double>(value)); });
    // The count follows the groups, once per turn of the event loop however many changes come.
    connect(&appState, &AppState::groupsChanged, this, [this] {
        if (m_appState.isFlagsOnlyChange() || m_countPending)
            return;
        m_countPending = true;
        // Queued, so a burst of ten signals in one turn gives one refresh. Qt drops the call if
        // the widget is destroyed first.
        QMetaObject::invokeMethod(this, &MatchingLevelSlider::refreshCount, Qt::QueuedConnection);
    });
    connect(&appState, &AppState::lastComparisonEngineChanged, this,
            &MatchingLevelSlider::refreshEnabled);
    syncLocalLevel();
    refreshCount();
    refreshEnabled();
}

int MatchingLevelSlider::multiPhotoGroupCount(const AppState& state)
{
    // Groups of 1, 2 and 5 photos give 2.
    const auto& groups = state.groups();
    return static_cast<int>(std::count_if(groups.cbegin(), groups.cend(),
                                          [](const PhotoGroup& g) { return g.photos.size() > 1; }));
}

void MatchingLevelSlider::syncLocalLevel()
{
    const double stored = m_appState.isReviewingSmartCleanup()
                              ? m_appState.smartCleanupSimilarMatchingLevel()
                              : m_appState.comparisonSettings().matchingLevel;
    // The upper bound is applied first, then the lower: 120 becomes 100 and 30 becomes 50.
    double level = stored < maximumLevel ? stored : maximumLevel;
    level = level > minimumLevel ? level : minimumLevel;
    if (std::isnan(level))
        level = minimumLevel;
    // The fraction is kept here, while the slider and the label cut it off: 72.5 shows as 72%.
    m_localLevel = level;
    // Unblocked, valueChanged would call setLocalLevel and schedule a write of the truncated
    // level.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(static_cast<int>(level));
    m_level->setText(QString::number(static_cast<int>(level)) + u'%');
}

void MatchingLevelSlider::setLocalLevel(double level)
{
    m_localLevel = level;
    // Already equal when the slider itself made the call. For any other caller the slider follows
    // silently, so that the level is not scheduled a second time.
    if (m_slider->value() != static_cast<int>(level)) {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(static_cast<int>(level));
    }
    m_level->setText(QString::number(static_cast<int>(level)) + u'%');
    m_applier.scheduleApply(level);
}

qreal MatchingLevelSlider::rowOpacity() const
{
    return isEnabled() ? 1.0 : 0.4;
}

void MatchingLevelSlider::refreshCount()
{
    // Cleared so that the next change of the groups can queue a refresh again.
    m_countPending = false;
    m_count->setText(u'(' + counted(multiPhotoGroupCount(m_appState), u"group", u"groups") + u')');
}

void MatchingLevelSlider::refreshEnabled()
{
    // The enabled state is set first because rowOpacity reads it.
    setEnabled(m_appState.lastComparisonEngine() != nullptr);
    static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(rowOpacity());
}

void MatchingLevelSlider::showEvent(QShowEvent* event)
{
    // No signal connected here reports a change of the stored level, so it is read again at each
    // show.
    QWidget::showEvent(event);
    syncLocalLevel();
}

void MatchingLevelSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.07));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace orvanta
