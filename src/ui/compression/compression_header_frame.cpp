/*
 * Lays out the header shared by the compression screens as one column, and moves the action area
 * between the picker's row and a row of its own as the width changes. A resize leads to setWide,
 * which calls the area's place only when the breakpoint is crossed. The area's four signals are
 * passed on unchanged, so a screen connects to the header alone. Reacting to a chosen segment is
 * left to the derived header, which fills the setting row and the lines.
 */
#include "ui/compression/compression_header_frame.h"

#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace orvanta {

// Leaves each segment unchecked, the count empty and the note hidden; the derived header sets
// them.
CompressionHeaderFrame::CompressionHeaderFrame(const Texts& texts, const QList<Segment>& segments,
                                               QWidget* parent)
    : QWidget(parent)
    , m_segments(new QButtonGroup(this))
{
    // The header takes the width it is given and arranges itself for it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(8);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(
        new TextLabel(QStringLiteral("Make smaller copies — originals stay untouched."),
                      TextStyles::font(TextStyle::subheadline), Theme::textSecondary(), this));
    titleRow->addStretch(1);
    m_count = new TextLabel(QString(), TextStyles::font(TextStyle::subheadline),
                            Theme::textSecondary(), this);
    titleRow->addWidget(m_count);
    column->addLayout(titleRow);

    auto* picker = new QWidget(this);
    picker->setAccessibleName(texts.pickerName);
    // A style sheet on the picker reaches its child buttons, so they need only the right object
    // names.
    picker->setStyleSheet(CompressionActionArea::segmentStyle());
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(0);
    for (qsizetype i = 0; i < segments.size(); ++i) {
        auto* button = new QPushButton(segments[i].label, picker);
        button->setCheckable(true);
        // Tab can reach the button, but a click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        // These names are matched by the selectors in segmentStyle, so change them together. Three
        // segments become first, middle and last; "middle" has no rule and stays square.
        button->setObjectName(i == 0                     ? QStringLiteral("first")
                              : i == segments.size() - 1 ? QStringLiteral("last")
                                                         : QStringLiteral("middle"));
        // The id must not be -1: QButtonGroup would then assign one of its own and a lookup by the
        // segment's id would fail.
        m_segments->addButton(button, segments[i].id);
        pickerRow->addWidget(button);
    }
    m_segments->setExclusive(true);

    auto* settingBox = new QWidget(this);
    settingBox->setFixedWidth(250);
    m_settingRow = new QHBoxLayout(settingBox);
    m_settingRow->setContentsMargins(0, 0, 0, 0);

    m_actionArea = new CompressionActionArea(texts.noneSelected, texts.compressTitle, this);
    connect(m_actionArea, &CompressionActionArea::selectAllRequested, this,
            &CompressionHeaderFrame::selectAllRequested);
    connect(m_actionArea, &CompressionActionArea::clearRequested, this,
            &CompressionHeaderFrame::clearRequested);
    connect(m_actionArea, &CompressionActionArea::compressRequested, this,
            &CompressionHeaderFrame::compressRequested);
    connect(m_actionArea, &CompressionActionArea::cancelRequested, this,
            &CompressionHeaderFrame::cancelRequested);

    // The area starts in this row to match the initial `m_wide` of true. setWide acts only on a
    // change, so the two must agree.
    m_controlsRow = new QHBoxLayout;
    m_controlsRow->setSpacing(16);
    m_controlsRow->addWidget(picker);
    m_controlsRow->addWidget(settingBox);
    m_controlsRow->addStretch(1);
    m_controlsRow->addWidget(m_actionArea);
    column->addLayout(m_controlsRow);

    m_actionRow = new QWidget(this);
    m_actionRowLayout = new QHBoxLayout(m_actionRow);
    m_actionRowLayout->setContentsMargins(0, 0, 0, 0);
    m_actionRowLayout->addStretch(1);
    // While hidden, the row adds neither height nor spacing to the column.
    m_actionRow->hide();
    column->addWidget(m_actionRow);

    m_lines = new QVBoxLayout;
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(8);
    column->addLayout(m_lines);

    m_note = new TextLabel(texts.libraryNote, TextStyles::font(TextStyle::caption),
                           Theme::textSecondary(), this);
    m_note->hide();
    column->addWidget(m_note);
}

// Null for an id that belongs to no segment.
QPushButton* CompressionHeaderFrame::segmentButton(int id) const
{
    return qobject_cast<QPushButton*>(m_segments->button(id));
}

// Ignores an unknown id. Checking by code emits toggled but not clicked, and the exclusive group
// unchecks the previous segment.
void CompressionHeaderFrame::checkSegment(int id)
{
    if (QAbstractButton* button = m_segments->button(id); button && !button->isChecked())
        button->setChecked(true);
}

void CompressionHeaderFrame::setCountText(const QString& text)
{
    m_count->setText(text);
}

void CompressionHeaderFrame::setNoteVisible(bool visible)
{
    m_note->setVisible(visible);
}

QString CompressionHeaderFrame::countText() const
{
    return m_count->text();
}

// Asks isHidden because isVisible would be false for as long as the header itself is not on
// screen.
bool CompressionHeaderFrame::showsLibraryNote() const
{
    return !m_note->isHidden();
}

void CompressionHeaderFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setWide(event->size().width() >= wideBreakpoint);
}

// Resize events come for many widths on the same side of the breakpoint; only a crossing, such as
// 1139 to 1140, moves the area.
void CompressionHeaderFrame::setWide(bool wide)
{
    if (m_wide == wide)
        return;
    m_wide = wide;
    m_actionArea->place(wide, m_controlsRow, m_actionRow, m_actionRowLayout);
}

} // namespace orvanta
