/*
 * Shows a prepared set of facts in widgets that are built once. The constructor lays out the
 * badges, the file rows, the note and the camera rows; setContent then only fills, recolours,
 * shows or hides them, so no widget is created or deleted when the photo changes. Each row is
 * reused, which is why its text, colour and visibility are all set again on a fill.
 */
#include "ui/review/metadata_column.h"

#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/review/review_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// These are upper limits: a content with more rows than this has the surplus left out, so a new
// kind of row may need a higher number here.
constexpr int kFileRows = 9;
constexpr int kCameraRows = 7;

CapsuleSpec badge(const QString& text, const QString& symbol, const QColor& fill)
{
    return {text, symbol, TextStyles::font(TextStyle::caption, QFont::Medium), fill, 8, 3};
}

} // namespace

MetadataColumn::MetadataColumn(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);

    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    m_marked = new CapsuleLabel(
        badge(QStringLiteral("Marked"), QStringLiteral("trash.fill"), Theme::systemRed()), this);
    m_locked = new CapsuleLabel(
        badge(QStringLiteral("Locked"), QStringLiteral("lock.fill"), Theme::systemYellow()), this);
    status->addWidget(m_marked);
    status->addWidget(m_locked);
    status->addStretch();
    // The row keeps its height while it holds no badge.
    auto* statusHolder = new QWidget(this);
    statusHolder->setLayout(status);
    // A layout set on a widget would otherwise take the style's margins and push the badges out of
    // line with the rows below.
    status->setContentsMargins(0, 0, 0, 0);
    statusHolder->setFixedHeight(m_marked->sizeHint().height());
    column->addWidget(statusHolder);

    for (int i = 0; i < kFileRows; ++i) {
        m_rows.append(makeRow(column));
        // The same label is held twice, in the row for filling and in this list for rowValues(),
        // so both lists must grow together.
        m_values.append(m_rows.last().value);
    }
    m_note =
        new TextLabel(QString(), TextStyles::font(TextStyle::caption), Theme::systemGreen(), this);
    column->addWidget(m_note);
    // The divider sits in a box with its padding, so hiding the box takes the 4 pixels above and
    // below away too.
    auto* dividerBox = new QWidget(this);
    auto* dividerPad = new QVBoxLayout(dividerBox);
    dividerPad->setContentsMargins(0, 4, 0, 4);
    dividerPad->addWidget(reviewDivider(dividerBox));
    m_cameraDivider = dividerBox;
    column->addWidget(dividerBox);
    for (int i = 0; i < kCameraRows; ++i) {
        m_cameraRows.append(makeRow(column));
        m_cameraValues.append(m_cameraRows.last().value);
    }
    column->addStretch();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Brings the column into its empty state, with the unused rows hidden. It gets past the
    // equality check because m_filled is still false.
    setContent({});
}

MetadataColumn::Row MetadataColumn::makeRow(QVBoxLayout* into)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label =
        new TextLabel(QString(), TextStyles::font(TextStyle::caption), Theme::textSecondary(), row);
    label->setFixedWidth(78);
    auto* value = new ValueLabel(TextStyles::font(TextStyle::caption, QFont::Medium),
                                 Theme::textPrimary(), ValueLabel::Fit::middle, row);
    layout->addWidget(label);
    layout->addWidget(value, 1);
    into->addWidget(row);
    // The pointers are not owned by the struct: the column is the parent of the row, and the row
    // of both labels.
    return {row, label, value};
}

void MetadataColumn::fill(const Row& row, const MetadataRow& content)
{
    row.label->setText(content.label);
    row.value->setValue(content.value);
    // Set in both cases, or a red value would stay red for the next photo.
    row.value->setColor(content.differs ? Theme::systemRed() : Theme::textPrimary());
    // An earlier, shorter content may have hidden this row.
    row.row->setVisible(true);
}

void MetadataColumn::setContent(const MetadataColumnContent& content)
{
    // Equal content needs no work, except on the first call, when the widgets have not been set up
    // yet.
    if (m_filled && content == m_content)
        return;
    m_filled = true;
    m_content = content;
    m_marked->setVisible(content.marked);
    m_locked->setVisible(content.locked);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // With 7 rows of content, rows 0 to 6 are filled and rows 7 and 8 are hidden.
        if (i < content.rows.size())
            fill(m_rows.at(i), content.rows.at(i));
        else
            m_rows.at(i).row->setVisible(false);
    }
    m_note->setVisible(content.sizeNote.has_value());
    if (content.sizeNote) {
        m_note->setText(content.sizeNote->text);
        m_note->setColor(content.sizeNote->larger ? Theme::systemGreen() : Theme::systemRed());
    }
    m_cameraDivider->setVisible(content.showsCameraRows);
    for (qsizetype i = 0; i < m_cameraRows.size(); ++i) {
        // The flag wins over the data: camera rows present in the content stay hidden while it is
        // off.
        if (content.showsCameraRows && i < content.cameraRows.size())
            fill(m_cameraRows.at(i), content.cameraRows.at(i));
        else
            m_cameraRows.at(i).row->setVisible(false);
    }
}

void MetadataColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), white(0.07));
}

} // namespace orvanta
