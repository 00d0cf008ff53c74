#include "ui/compression/video_compression_header.h"

#include "common/byte_count_formatter.h"
#include "common/raw_enum.h"
#include "ui/kit/action_button.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace orvanta {

namespace {

constexpr CompressionPreset kPresets[] = {CompressionPreset::hevc, CompressionPreset::high,
                                          CompressionPreset::medium, CompressionPreset::low};
// The progress bar counts thousandths of a video, so the export under way moves it.
constexpr int kSteps = 1000;

QString segmentStyle()
{
    return QStringLiteral(
        "QPushButton { color: rgba(255,255,255,0.85); background: rgba(255,255,255,0.06);"
        " border: 1px solid rgba(255,255,255,0.12); padding: 4px 10px; }"
        "QPushButton:checked { background: rgba(255,255,255,0.22); color: white; }"
        "QPushButton#first { border-top-left-radius: 6px; border-bottom-left-radius: 6px; }"
        "QPushButton#last { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }");
}

} // namespace

QString VideoCompressionHeader::compressButtonTitle(qsizetype count)
{
    if (count <= 0)
        return QStringLiteral("Compress Selection");
    if (count == 1)
        return QStringLiteral("Compress 1 Video");
    return QStringLiteral("Compress %1 Videos").arg(QLocale().toString(qint64(count)));
}

VideoCompressionHeader::VideoCompressionHeader(QWidget* parent)
    : QWidget(parent)
    , m_presets(new QButtonGroup(this))
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(8);
    const QFont caption = TextStyles::font(TextStyle::caption);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(
        new TextLabel(QStringLiteral("Make smaller copies — originals stay untouched."),
                      TextStyles::font(TextStyle::subheadline), Theme::textSecondary(), this));
    titleRow->addStretch(1);
    m_count = new TextLabel(QString(), TextStyles::font(TextStyle::subheadline),
                            Theme::textSecondary(), this);
    titleRow->addWidget(m_count);
    column->addLayout(titleRow);

    // Preset picker.
    auto* picker = new QWidget(this);
    picker->setAccessibleName(QStringLiteral("Compression preset"));
    picker->setStyleSheet(segmentStyle());
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(0);
    for (std::size_t i = 0; i < std::size(kPresets); ++i) {
        auto* button = new QPushButton(pickerLabel(kPresets[i]), picker);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setObjectName(i == 0                         ? QStringLiteral("first")
                              : i == std::size(kPresets) - 1 ? QStringLiteral("last")
                                                             : QStringLiteral("middle"));
        m_presets->addButton(button, int(kPresets[i]));
        pickerRow->addWidget(button);
    }
    m_presets->setExclusive(true);
    connect(m_presets, &QButtonGroup::idClicked, this,
            [this](int id) { Q_EMIT presetChosen(CompressionPreset(id)); });

    // The preset's summary, in a box 250 points wide.
    auto* summaryBox = new QWidget(this);
    summaryBox->setFixedWidth(250);
    auto* summaryRow = new QHBoxLayout(summaryBox);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    m_hevcSummary = new QWidget(summaryBox);
    {
        auto* row = new QHBoxLayout(m_hevcSummary);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(new SymbolView(QStringLiteral("checkmark.circle"),
                                      TextStyles::metrics(TextStyle::caption).size,
                                      Theme::textSecondary(), m_hevcSummary));
        row->addWidget(new TextLabel(summaryCaption(CompressionPreset::hevc), caption,
                                     Theme::textSecondary(), m_hevcSummary));
        row->addStretch(1);
    }
    m_edgeSummary = new QWidget(summaryBox);
    {
        auto* row = new QHBoxLayout(m_edgeSummary);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new TextLabel(summaryCaption(CompressionPreset::high), caption,
                                     Theme::textSecondary(), m_edgeSummary));
        m_edgeValue = new TextLabel(QString(), TextStyles::font(TextStyle::caption, QFont::Medium),
                                    Theme::textPrimary(), m_edgeSummary);
        row->addWidget(m_edgeValue);
        row->addStretch(1);
    }
    summaryRow->addWidget(m_hevcSummary);
    summaryRow->addWidget(m_edgeSummary);

    // Action area.
    m_actionArea = new QWidget(this);
    auto* areaRow = new QHBoxLayout(m_actionArea);
    areaRow->setContentsMargins(0, 0, 0, 0);
    m_idle = new QWidget(m_actionArea);
    {
        auto* row = new QHBoxLayout(m_idle);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* summary = new QWidget(m_idle);
        summary->setFixedWidth(160);
        auto* lines = new QVBoxLayout(summary);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        m_summaryTop = new TextLabel(QString(), TextStyles::font(TextStyle::subheadline),
                                     Theme::textSecondary(), summary);
        m_summaryBottom = new TextLabel(QString(), caption, Theme::textSecondary(), summary);
        m_summaryTop->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_summaryBottom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lines->addWidget(m_summaryTop);
        lines->addWidget(m_summaryBottom);
        row->addWidget(summary);
        auto* group = new QHBoxLayout;
        group->setSpacing(0);
        m_selectAll = new ActionButton(QStringLiteral("Select All"), ActionButton::Style::bordered,
                                       ActionButton::ControlSize::regular, m_idle);
        m_clear = new ActionButton(QStringLiteral("Clear"), ActionButton::Style::bordered,
                                   ActionButton::ControlSize::regular, m_idle);
        connect(m_selectAll, &QAbstractButton::clicked, this,
                &VideoCompressionHeader::selectAllRequested);
        connect(m_clear, &QAbstractButton::clicked, this, &VideoCompressionHeader::clearRequested);
        group->addWidget(m_selectAll);
        group->addSpacing(2);
        group->addWidget(m_clear);
        row->addLayout(group);
        m_compress = new ActionButton(QString(), ActionButton::Style::borderedProminent,
                                      ActionButton::ControlSize::regular, m_idle);
        m_compress->setSymbol(QStringLiteral("arrow.down.right.and.arrow.up.left"));
        m_compress->setFixedWidth(205);
        connect(m_compress, &QAbstractButton::clicked, this,
                &VideoCompressionHeader::compressRequested);
        row->addWidget(m_compress);
    }
    m_running = new QWidget(m_actionArea);
    {
        auto* row = new QHBoxLayout(m_running);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        m_progress = new QProgressBar(m_running);
        m_progress->setFixedWidth(160);
        m_progress->setTextVisible(false);
        m_progress->setFixedHeight(6);
        row->addWidget(m_progress);
        m_progressText = new TextLabel(QString(), caption, Theme::textSecondary(), m_running);
        row->addWidget(m_progressText);
        m_cancel = new ActionButton(QStringLiteral("Cancel"), ActionButton::Style::bordered,
                                    ActionButton::ControlSize::regular, m_running);
        connect(m_cancel, &QAbstractButton::clicked, this,
                &VideoCompressionHeader::cancelRequested);
        row->addWidget(m_cancel);
    }
    areaRow->addWidget(m_idle);
    areaRow->addWidget(m_running);
    m_running->hide();

    m_controlsRow = new QHBoxLayout;
    m_controlsRow->setSpacing(16);
    m_controlsRow->addWidget(picker);
    m_controlsRow->addWidget(summaryBox);
    m_controlsRow->addStretch(1);
    m_controlsRow->addWidget(m_actionArea);
    column->addLayout(m_controlsRow);

    m_actionRow = new QWidget(this);
    m_actionRowLayout = new QHBoxLayout(m_actionRow);
    m_actionRowLayout->setContentsMargins(0, 0, 0, 0);
    m_actionRowLayout->addStretch(1);
    m_actionRow->hide();
    column->addWidget(m_actionRow);

    auto* detailRow = new QHBoxLayout;
    detailRow->setSpacing(8);
    m_detail = new TextLabel(QString(), caption, Theme::textSecondary(), this);
    m_atTarget = new TextLabel(QString(), caption, Theme::textSecondary(), this);
    detailRow->addWidget(m_detail);
    detailRow->addWidget(m_atTarget);
    detailRow->addStretch(1);
    column->addLayout(detailRow);
    m_note =
        new TextLabel(QStringLiteral("Photos Library videos must be exported before compression."),
                      caption, Theme::textSecondary(), this);
    m_note->hide();
    column->addWidget(m_note);

    setContent(Content{});
}

QPushButton* VideoCompressionHeader::presetButton(CompressionPreset preset) const
{
    return qobject_cast<QPushButton*>(m_presets->button(int(preset)));
}

void VideoCompressionHeader::setContent(const Content& content)
{
    const QLocale locale;
    m_count->setText(QStringLiteral("%1 videos available · %2")
                         .arg(locale.toString(qint64(content.videoCount)),
                              ByteCountFormatter::string(content.videosSize)));
    if (QAbstractButton* button = m_presets->button(int(content.preset)); !button->isChecked())
        button->setChecked(true);
    m_hevcSummary->setVisible(content.preset == CompressionPreset::hevc);
    m_edgeSummary->setVisible(content.preset != CompressionPreset::hevc);
    m_edgeValue->setText(summaryValue(content.preset));

    m_idle->setVisible(!content.isCompressing);
    m_running->setVisible(content.isCompressing);
    const qsizetype k = content.selectedCount;
    if (k > 0) {
        m_summaryTop->setText(QStringLiteral("%1 selected").arg(locale.toString(qint64(k))));
        m_summaryTop->setFont(TextStyles::font(TextStyle::subheadline, QFont::DemiBold));
        m_summaryTop->setColor(Theme::textPrimary());
        m_summaryBottom->setText(QStringLiteral("Est. savings ~") +
                                 ByteCountFormatter::string(content.estimatedSavings));
    } else {
        m_summaryTop->setText(QStringLiteral("No videos selected"));
        m_summaryTop->setFont(TextStyles::font(TextStyle::subheadline));
        m_summaryTop->setColor(Theme::textSecondary());
        m_summaryBottom->setText(QStringLiteral("Estimated savings"));
    }
    m_selectAll->setEnabled(content.canSelectAll);
    m_clear->setEnabled(content.canClear);
    m_compress->setText(compressButtonTitle(k));
    m_compress->setEnabled(k > 0);

    const int total = std::max(content.total, 1);
    m_progress->setMaximum(total * kSteps);
    const double value =
        std::min(double(total), content.done + std::clamp(content.currentFraction, 0.0, 1.0));
    m_progress->setValue(int(value * kSteps));
    m_progressText->setText(
        QStringLiteral("Compressing %1/%2").arg(content.done).arg(content.total));

    m_detail->setText(orvanta::detailText(content.preset));
    m_atTarget->setVisible(content.alreadyAtTarget > 0);
    m_atTarget->setText(QStringLiteral("%1 already at target").arg(content.alreadyAtTarget));
    m_note->setVisible(content.hasVideosWithoutFile);
}

void VideoCompressionHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setWide(event->size().width() >= wideBreakpoint);
}

void VideoCompressionHeader::setWide(bool wide)
{
    if (m_wide == wide)
        return;
    m_wide = wide;
    if (wide) {
        m_actionRowLayout->removeWidget(m_actionArea);
        m_controlsRow->addWidget(m_actionArea);
        m_actionRow->hide();
        m_controlsRow->setSpacing(16);
    } else {
        m_controlsRow->removeWidget(m_actionArea);
        m_actionRowLayout->addWidget(m_actionArea);
        m_actionRow->show();
        m_controlsRow->setSpacing(12);
    }
}

QString VideoCompressionHeader::countText() const
{
    return m_count->text();
}

QString VideoCompressionHeader::summaryText() const
{
    return m_summaryTop->text() + QLatin1Char('\n') + m_summaryBottom->text();
}

QString VideoCompressionHeader::progressText() const
{
    return m_progressText->text();
}

QString VideoCompressionHeader::detailText() const
{
    return m_detail->text();
}

QString VideoCompressionHeader::atTargetText() const
{
    return m_atTarget->isHidden() ? QString() : m_atTarget->text();
}

bool VideoCompressionHeader::showsLibraryNote() const
{
    return !m_note->isHidden();
}

} // namespace orvanta
