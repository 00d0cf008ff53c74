/*
 * Fills the shared header frame with the texts, preset segments and extra lines for compressing
 * videos from files. The constructor builds the widgets and ends by applying a default Content, so
 * the labels are consistent before the screen has anything to report. After that, setContent
 * rewrites the header from one value and keeps no copy of it. A click on a preset only goes out as
 * presetChosen; the owner is expected to answer with a setContent that carries the new preset.
 */
#include "ui/compression/video_compression_header.h"

#include "common/byte_count_formatter.h"
#include "common/plural.h"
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

// A segment's id is the preset's integer value, not its place in the row. The same cast is used to
// check a segment, to find its button and to turn a click back into a preset, so the order here
// can change freely, but the ids must match the enum.
QList<CompressionHeaderFrame::Segment> presetSegments()
{
    QList<CompressionHeaderFrame::Segment> segments;
    for (const CompressionPreset preset : {CompressionPreset::hevc, CompressionPreset::high,
                                           CompressionPreset::medium, CompressionPreset::low})
        segments.append({pickerLabel(preset), int(preset)});
    return segments;
}

} // namespace

QString VideoCompressionHeader::compressButtonTitle(qsizetype count)
{
    if (count <= 0)
        return QStringLiteral("Compress Selection");
    if (count == 1)
        return QStringLiteral("Compress 1 Video");
    // The default locale groups the digits: 1234 reads 1,234 in English and 1.234 in German. The
    // cast settles which QLocale overload is called, whatever type qsizetype is on the platform.
    return QStringLiteral("Compress %1 Videos").arg(QLocale().toString(qint64(count)));
}

VideoCompressionHeader::VideoCompressionHeader(QWidget* parent)
    : CompressionHeaderFrame(
          {QStringLiteral("Compression preset"), QStringLiteral("No videos selected"),
           &VideoCompressionHeader::compressButtonTitle,
           QStringLiteral("Photos Library videos must be exported before compression.")},
          presetSegments(), parent)
{
    // QButtonGroup sends idClicked for a click, not for a setChecked from code.
    connect(segments(), &QButtonGroup::idClicked, this,
            [this](int id) { Q_EMIT presetChosen(CompressionPreset(id)); });

    // The preset's summary.
    const QFont caption = TextStyles::font(TextStyle::caption);
    // Both summaries are added to the same row, and setContent shows one of them at a time: this
    // one for hevc, m_edgeSummary for the other presets.
    m_hevcSummary = new QWidget(this);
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
    m_edgeSummary = new QWidget(this);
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
    settingRow()->addWidget(m_hevcSummary);
    settingRow()->addWidget(m_edgeSummary);

    auto* detailRow = new QHBoxLayout;
    detailRow->setSpacing(8);
    m_detail = new TextLabel(QString(), caption, Theme::textSecondary(), this);
    m_atTarget = new TextLabel(QString(), caption, Theme::textSecondary(), this);
    detailRow->addWidget(m_detail);
    detailRow->addWidget(m_atTarget);
    detailRow->addStretch(1);
    lines()->addLayout(detailRow);

    // This must stay last, because setContent writes through the label pointers made above.
    setContent(Content{});
}

QPushButton* VideoCompressionHeader::presetButton(CompressionPreset preset) const
{
    return segmentButton(int(preset));
}

void VideoCompressionHeader::setContent(const Content& content)
{
    setCountText(QStringLiteral("%1 available · %2")
                     .arg(counted(content.videoCount, u"video", u"videos", true),
                          ByteCountFormatter::string(content.videosSize)));
    checkSegment(int(content.preset));
    m_hevcSummary->setVisible(content.preset == CompressionPreset::hevc);
    m_edgeSummary->setVisible(content.preset != CompressionPreset::hevc);
    m_edgeValue->setText(summaryValue(content.preset));

    actionArea()->setContent({content.isCompressing, content.done, content.total,
                              content.currentFraction, content.selectedCount,
                              content.estimatedSavings, content.canSelectAll, content.canClear});

    // The qualified name is needed: inside the class, the member detailText() hides the free
    // function.
    m_detail->setText(orvanta::detailText(content.preset));
    m_atTarget->setVisible(content.alreadyAtTarget > 0);
    m_atTarget->setText(QStringLiteral("%1 already at target").arg(content.alreadyAtTarget));
    setNoteVisible(content.hasVideosWithoutFile);
}

QString VideoCompressionHeader::detailText() const
{
    return m_detail->text();
}

// isHidden looks at the label's own flag, so the text is also answered while the window has not
// been shown yet; isVisible would be false then.
QString VideoCompressionHeader::atTargetText() const
{
    return m_atTarget->isHidden() ? QString() : m_atTarget->text();
}

} // namespace orvanta
