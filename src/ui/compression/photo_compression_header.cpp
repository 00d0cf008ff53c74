#include "ui/compression/photo_compression_header.h"

#include "common/byte_count_formatter.h"
#include "compression/photo_compression_selection.h"
#include "ui/compression/compression_action_area.h"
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

} // namespace

PhotoCompressionHeader::PhotoCompressionHeader(QWidget* parent)
    : QWidget(parent)
    , m_methods(new QButtonGroup(this))
{
    // The header takes the width it is given and arranges itself for it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(8);

    // Title row.
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(
        new TextLabel(QStringLiteral("Make smaller copies — originals stay untouched."),
                      TextStyles::font(TextStyle::subheadline), Theme::textSecondary(), this));
    titleRow->addStretch(1);
    m_count = new TextLabel(QString(), TextStyles::font(TextStyle::subheadline),
                            Theme::textSecondary(), this);
    titleRow->addWidget(m_count);
    column->addLayout(titleRow);

    // Method picker.
    auto* picker = new QWidget(this);
    picker->setAccessibleName(QStringLiteral("Compression method"));
    picker->setStyleSheet(CompressionActionArea::segmentStyle());
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(0);
    const QList<CompressionMethod> methods = allCases<CompressionMethod>();
    for (qsizetype i = 0; i < methods.size(); ++i) {
        auto* button = new QPushButton(pickerLabel(methods[i]), picker);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setObjectName(i == 0                    ? QStringLiteral("first")
                              : i == methods.size() - 1 ? QStringLiteral("last")
                                                        : QStringLiteral("middle"));
        m_methods->addButton(button, int(methods[i]));
        pickerRow->addWidget(button);
    }
    m_methods->setExclusive(true);
    connect(m_methods, &QButtonGroup::idClicked, this,
            [this](int id) { Q_EMIT methodChosen(CompressionMethod(id)); });

    // Method detail, one per method, in a box 250 points wide.
    auto* detail = new QWidget(this);
    detail->setFixedWidth(250);
    auto* detailRow = new QHBoxLayout(detail);
    detailRow->setContentsMargins(0, 0, 0, 0);
    const QFont caption = TextStyles::font(TextStyle::caption);
    m_heifDetail = new QWidget(detail);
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
    m_qualityDetail = new QWidget(detail);
    {
        auto* row = new QHBoxLayout(m_qualityDetail);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(
            new TextLabel(QStringLiteral("Quality"), caption, Theme::textSecondary(), this));
        m_slider = new QSlider(Qt::Horizontal, m_qualityDetail);
        m_slider->setRange(0, 18); // quality 0.10 … 1.00 in steps of 0.05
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
    m_dimensionDetail = new QWidget(detail);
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
        connect(m_dimensionPicker, &QComboBox::activated, this, [this](int index) {
            Q_EMIT maxDimensionChosen(m_dimensionPicker->itemData(index).toInt());
        });
        row->addWidget(m_dimensionPicker);
        row->addStretch(1);
    }
    detailRow->addWidget(m_heifDetail);
    detailRow->addWidget(m_qualityDetail);
    detailRow->addWidget(m_dimensionDetail);

    // Action area: the selection and its buttons, or the running batch.
    m_actionArea = new CompressionActionArea(
        QStringLiteral("No photos selected"),
        [](qsizetype count) { return PhotoCompressionSelection::compressButtonTitle(count); },
        this);
    connect(m_actionArea, &CompressionActionArea::selectAllRequested, this,
            &PhotoCompressionHeader::selectAllRequested);
    connect(m_actionArea, &CompressionActionArea::clearRequested, this,
            &PhotoCompressionHeader::clearRequested);
    connect(m_actionArea, &CompressionActionArea::compressRequested, this,
            &PhotoCompressionHeader::compressRequested);
    connect(m_actionArea, &CompressionActionArea::cancelRequested, this,
            &PhotoCompressionHeader::cancelRequested);

    m_controlsRow = new QHBoxLayout;
    m_controlsRow->setSpacing(16);
    m_controlsRow->addWidget(picker);
    m_controlsRow->addWidget(detail);
    m_controlsRow->addStretch(1);
    m_controlsRow->addWidget(m_actionArea);
    column->addLayout(m_controlsRow);

    m_actionRow = new QWidget(this);
    m_actionRowLayout = new QHBoxLayout(m_actionRow);
    m_actionRowLayout->setContentsMargins(0, 0, 0, 0);
    m_actionRowLayout->addStretch(1);
    m_actionRow->hide();
    column->addWidget(m_actionRow);

    m_description =
        new ElidedLabel(QString(), caption, Theme::textSecondary(), Qt::ElideRight, this);
    column->addWidget(m_description);
    m_note = new TextLabel(QStringLiteral("Photos Library items must be exported before "
                                          "compression."),
                           caption, Theme::textSecondary(), this);
    m_note->hide();
    column->addWidget(m_note);

    setContent(Content{});
}

QPushButton* PhotoCompressionHeader::methodButton(CompressionMethod method) const
{
    return qobject_cast<QPushButton*>(m_methods->button(int(method)));
}

void PhotoCompressionHeader::setContent(const Content& content)
{
    m_count->setText(QStringLiteral("%1 photos available · %2")
                         .arg(QLocale().toString(qint64(content.imageCount)),
                              ByteCountFormatter::string(content.imagesSize)));
    if (QAbstractButton* button = m_methods->button(int(content.method)); !button->isChecked())
        button->setChecked(true);
    m_heifDetail->setVisible(content.method == CompressionMethod::heifConversion);
    m_qualityDetail->setVisible(content.method == CompressionMethod::qualityReduction);
    m_dimensionDetail->setVisible(content.method == CompressionMethod::resolutionDownscale);
    {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(stepForQuality(content.quality));
    }
    m_qualityValue->setText(PhotoCompressionSelection::qualityText(content.quality));
    {
        const QSignalBlocker block(m_dimensionPicker);
        const int index = m_dimensionPicker->findData(content.maxDimension);
        if (index >= 0)
            m_dimensionPicker->setCurrentIndex(index);
    }

    m_actionArea->setContent({content.isCompressing, content.progress.done, content.progress.total,
                              0, content.selectedCount, content.estimatedSavings,
                              content.canSelectAll, content.canClear});

    m_description->setText(methodDescription(content.method));
    m_note->setVisible(content.hasLibraryImages);
}

void PhotoCompressionHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setWide(event->size().width() >= wideBreakpoint);
}

void PhotoCompressionHeader::setWide(bool wide)
{
    if (m_wide == wide)
        return;
    m_wide = wide;
    m_actionArea->place(wide, m_controlsRow, m_actionRow, m_actionRowLayout);
}

QString PhotoCompressionHeader::countText() const
{
    return m_count->text();
}

QString PhotoCompressionHeader::qualityText() const
{
    return m_qualityValue->text();
}

ActionButton* PhotoCompressionHeader::selectAllButton() const
{
    return m_actionArea->selectAllButton();
}

ActionButton* PhotoCompressionHeader::clearButton() const
{
    return m_actionArea->clearButton();
}

ActionButton* PhotoCompressionHeader::compressButton() const
{
    return m_actionArea->compressButton();
}

ActionButton* PhotoCompressionHeader::cancelButton() const
{
    return m_actionArea->cancelButton();
}

QProgressBar* PhotoCompressionHeader::progressBar() const
{
    return m_actionArea->progressBar();
}

QWidget* PhotoCompressionHeader::actionArea() const
{
    return m_actionArea;
}

QString PhotoCompressionHeader::summaryText() const
{
    return m_actionArea->summaryText();
}

QString PhotoCompressionHeader::progressText() const
{
    return m_actionArea->progressText();
}

QString PhotoCompressionHeader::descriptionText() const
{
    return m_description->text();
}

bool PhotoCompressionHeader::showsLibraryNote() const
{
    return !m_note->isHidden();
}

} // namespace orvanta
