/*
 * Builds the strip of controls above the photo grid and redraws it from one Content value. Data
 * goes in a circle: a click, a slider move or a pick is sent out as a signal, and the labels and
 * the visible setting change when the owner answers with setContent(). The header therefore keeps
 * no settings of its own, and setContent() must write to the controls without setting off those
 * same signals.
 */
#include "ui/compression/photo_compression_header.h"

#include "common/byte_count_formatter.h"
#include "common/plural.h"
#include "compression/photo_compression_selection.h"
#include "ui/kit/action_button.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace orvanta {

namespace {

using namespace PhotoCompressionSelection;

// Counts that change while a batch runs keep their width: the app's font has even digits.
QFont monospacedDigits(QFont font)
{
    return font;
}

// Each segment's id is the method's enum value, so the id of a click can be cast straight back to
// CompressionMethod, and methodButton() can look a segment up by method.
QList<CompressionHeaderFrame::Segment> methodSegments()
{
    QList<CompressionHeaderFrame::Segment> segments;
    for (const CompressionMethod method : allCases<CompressionMethod>())
        segments.append({pickerLabel(method), int(method)});
    return segments;
}

} // namespace

PhotoCompressionHeader::PhotoCompressionHeader(QWidget* parent)
    : CompressionHeaderFrame(
          {QStringLiteral("Compression method"), QStringLiteral("No photos selected"),
           [](qsizetype count) { return PhotoCompressionSelection::compressButtonTitle(count); },
           QStringLiteral("Photos Library items must be exported before compression.")},
          methodSegments(), parent)
{
    // QButtonGroup sends idClicked for clicks, not when a button is merely checked from code,
    // which keeps this signal to real choices.
    connect(segments(), &QButtonGroup::idClicked, this,
            [this](int id) { Q_EMIT methodChosen(CompressionMethod(id)); });

    // Method detail, one per method.
    const QFont caption = TextStyles::font(TextStyle::caption);
    m_heifDetail = new QWidget(this);
    {
        auto* row = new QHBoxLayout(m_heifDetail);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(new SymbolView(QStringLiteral("checkmark.circle"),
                                      TextStyles::metrics(TextStyle::caption).size,
                                      Theme::textSecondary(), m_heifDetail));
        row->addWidget(new TextLabel(QStringLiteral("Keeps original dimensions"), caption,
                                     Theme::textSecondary(), m_heifDetail));
        row->addStretch(1);
    }
    m_qualityDetail = new QWidget(this);
    {
        auto* row = new QHBoxLayout(m_qualityDetail);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(
            new TextLabel(QStringLiteral("Quality"), caption, Theme::textSecondary(), this));
        m_slider = new QSlider(Qt::Horizontal, m_qualityDetail);
        // Nineteen positions: step 0 is 0.10, step 12 is 0.10 + 12 × 0.05 = 0.70 and step 18 is
        // 1.00. qualityForStep() and stepForQuality() have to keep to the same scale.
        m_slider->setRange(0, 18); // quality 0.10 … 1.00 in steps of 0.05
        // Qt's default page step of 10 would cross more than half of the range at one click beside
        // the handle.
        m_slider->setPageStep(1);
        m_slider->setFixedWidth(100);
        m_slider->setAccessibleName(QStringLiteral("Quality"));
        connect(m_slider, &QSlider::valueChanged, this,
                [this](int step) { Q_EMIT qualityChosen(qualityForStep(step)); });
        row->addWidget(m_slider);
        m_qualityValue = new TextLabel(
            QString(), monospacedDigits(TextStyles::font(TextStyle::caption, QFont::Medium)),
            Theme::textPrimary(), m_qualityDetail);
        row->addWidget(m_qualityValue);
        row->addStretch(1);
    }
    m_dimensionDetail = new QWidget(this);
    {
        auto* row = new QHBoxLayout(m_dimensionDetail);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(
            new TextLabel(QStringLiteral("Longest edge"), caption, Theme::textSecondary(), this));
        m_dimensionPicker = new QComboBox(m_dimensionDetail);
        m_dimensionPicker->setFixedWidth(104);
        m_dimensionPicker->setAccessibleName(QStringLiteral("Longest edge"));
        for (const int pixels : maxDimensions)
            m_dimensionPicker->addItem(QStringLiteral("%1px").arg(pixels), pixels);
        // activated reports picks by the user only. The pixel count is read from the item's data,
        // so the shown text with its px suffix needs no parsing.
        connect(m_dimensionPicker, &QComboBox::activated, this, [this](int index) {
            Q_EMIT maxDimensionChosen(m_dimensionPicker->itemData(index).toInt());
        });
        row->addWidget(m_dimensionPicker);
        row->addStretch(1);
    }
    settingRow()->addWidget(m_heifDetail);
    settingRow()->addWidget(m_qualityDetail);
    settingRow()->addWidget(m_dimensionDetail);

    m_description =
        new ElidedLabel(QString(), caption, Theme::textSecondary(), Qt::ElideRight, this);
    lines()->addWidget(m_description);

    // Has to come last, as setContent() writes to the slider, the picker and the labels made
    // above. It also leaves only the default method's detail showing until the owner sends real
    // values.
    setContent(Content{});
}

QPushButton* PhotoCompressionHeader::methodButton(CompressionMethod method) const
{
    return segmentButton(int(method));
}

// Everything is written on each call, with no comparison to the last one, so callers pass a
// complete Content: a field left unset is shown with its default.
void PhotoCompressionHeader::setContent(const Content& content)
{
    setCountText(QStringLiteral("%1 available · %2")
                     .arg(counted(content.imageCount, u"photo", u"photos", true),
                          ByteCountFormatter::string(content.imagesSize)));
    checkSegment(int(content.method));
    m_heifDetail->setVisible(content.method == CompressionMethod::heifConversion);
    m_qualityDetail->setVisible(content.method == CompressionMethod::qualityReduction);
    m_dimensionDetail->setVisible(content.method == CompressionMethod::resolutionDownscale);
    {
        // Without the blocker setValue() would emit valueChanged, and with it qualityChosen,
        // sending the owner's value back to it as if the user had chosen it.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(stepForQuality(content.quality));
    }
    m_qualityValue->setText(PhotoCompressionSelection::qualityText(content.quality));
    {
        const QSignalBlocker block(m_dimensionPicker);
        // A size that is not in maxDimensions gives -1 and leaves the picker on its earlier entry.
        const int index = m_dimensionPicker->findData(content.maxDimension);
        if (index >= 0)
            m_dimensionPicker->setCurrentIndex(index);
    }

    // The values go by position, and canSelectAll and canClear are both bool, so swapping them
    // would still compile.
    actionArea()->setContent({content.isCompressing, content.progress.done, content.progress.total,
                              content.progress.underWay, content.selectedCount,
                              content.estimatedSavings, content.canSelectAll, content.canClear});

    m_description->setText(methodDescription(content.method));
    setNoteVisible(content.hasLibraryImages);
}

QString PhotoCompressionHeader::qualityText() const
{
    return m_qualityValue->text();
}

QString PhotoCompressionHeader::descriptionText() const
{
    return m_description->text();
}

} // namespace orvanta
