#include "ui/compression/video_compression_header.h"

#include "common/byte_count_formatter.h"
#include "common/raw_enum.h"
#include "ui/compression/compression_action_area.h"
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
    picker->setStyleSheet(CompressionActionArea::segmentStyle());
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

    m_actionArea = new CompressionActionArea(QStringLiteral("No videos selected"),
                                             &VideoCompressionHeader::compressButtonTitle, this);
    connect(m_actionArea, &CompressionActionArea::selectAllRequested, this,
            &VideoCompressionHeader::selectAllRequested);
    connect(m_actionArea, &CompressionActionArea::clearRequested, this,
            &VideoCompressionHeader::clearRequested);
    connect(m_actionArea, &CompressionActionArea::compressRequested, this,
            &VideoCompressionHeader::compressRequested);
    connect(m_actionArea, &CompressionActionArea::cancelRequested, this,
            &VideoCompressionHeader::cancelRequested);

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

    m_actionArea->setContent({content.isCompressing, content.done, content.total,
                              content.currentFraction, content.selectedCount,
                              content.estimatedSavings, content.canSelectAll, content.canClear});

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
    m_actionArea->place(wide, m_controlsRow, m_actionRow, m_actionRowLayout);
}

QString VideoCompressionHeader::countText() const
{
    return m_count->text();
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
