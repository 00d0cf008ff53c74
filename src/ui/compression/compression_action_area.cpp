/*
 * Builds the action area as two panes in one row, an idle pane and a running pane, of which
 * setContent shows one and hides the other. The buttons only turn clicks into signals; the area
 * keeps no selection or batch state, so its owner answers a signal by doing the work and passing a
 * fresh Content. Wording for an empty selection and for the compress button comes from the caller.
 * The area can also be moved whole between two layouts, keeping its widgets and their state.
 */
#include "ui/compression/compression_action_area.h"

#include "common/byte_count_formatter.h"
#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// The progress bar counts thousandths of an item, so the one under way moves it.
constexpr int kSteps = 1000;

} // namespace

// Both panes are created up front and kept, so the button and progress accessors work in either
// state. The summary, the compress title and the progress text stay empty until the first
// setContent. `compressTitle` must hold a callable, since setContent calls it without a check.
CompressionActionArea::CompressionActionArea(QString noneSelected,
                                             std::function<QString(qsizetype)> compressTitle,
                                             QWidget* parent)
    : QWidget(parent)
    , m_noneSelected(std::move(noneSelected))
    , m_compressTitle(std::move(compressTitle))
{
    const QFont caption = TextStyles::font(TextStyle::caption);
    auto* areaRow = new QHBoxLayout(this);
    areaRow->setContentsMargins(0, 0, 0, 0);
    m_idle = new QWidget(this);
    {
        auto* row = new QHBoxLayout(m_idle);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* summary = new QWidget(m_idle);
        // The fixed width keeps the buttons in place when the text changes, say from "9 selected"
        // to "10 selected".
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
        // A nested row, so the pair stands 2 pixels apart while the outer row's spacing of 10
        // applies only around it.
        auto* group = new QHBoxLayout;
        group->setSpacing(0);
        m_selectAll = new ActionButton(QStringLiteral("Select All"), ActionButton::Style::bordered,
                                       ActionButton::ControlSize::regular, m_idle);
        m_clear = new ActionButton(QStringLiteral("Clear"), ActionButton::Style::bordered,
                                   ActionButton::ControlSize::regular, m_idle);
        connect(m_selectAll, &QAbstractButton::clicked, this,
                &CompressionActionArea::selectAllRequested);
        connect(m_clear, &QAbstractButton::clicked, this, &CompressionActionArea::clearRequested);
        group->addWidget(m_selectAll);
        group->addSpacing(2);
        group->addWidget(m_clear);
        row->addLayout(group);
        m_compress = new ActionButton(QString(), ActionButton::Style::borderedProminent,
                                      ActionButton::ControlSize::regular, m_idle);
        m_compress->setSymbol(QStringLiteral("arrow.down.right.and.arrow.up.left"));
        // The title changes with the count; a fixed width stops the row from shifting with it.
        m_compress->setFixedWidth(205);
        connect(m_compress, &QAbstractButton::clicked, this,
                &CompressionActionArea::compressRequested);
        row->addWidget(m_compress);
    }
    m_running = new QWidget(this);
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
        connect(m_cancel, &QAbstractButton::clicked, this, &CompressionActionArea::cancelRequested);
        row->addWidget(m_cancel);
    }
    areaRow->addWidget(m_idle);
    areaRow->addWidget(m_running);
    // Without this both panes would stand side by side until the first setContent.
    m_running->hide();
}

// Takes a complete snapshot: texts, enabled flags and progress are set on every call, in the
// hidden pane too. A field left at its default therefore overwrites what an earlier call showed.
void CompressionActionArea::setContent(const Content& content)
{
    // A hidden widget takes no room in the row, so the two panes share one place.
    m_idle->setVisible(!content.isCompressing);
    m_running->setVisible(content.isCompressing);
    const qsizetype k = content.selectedCount;
    if (k > 0) {
        m_summaryTop->setText(QStringLiteral("%1 selected").arg(QLocale().toString(qint64(k))));
        m_summaryTop->setFont(TextStyles::font(TextStyle::subheadline, QFont::DemiBold));
        m_summaryTop->setColor(Theme::textPrimary());
        m_summaryBottom->setText(QStringLiteral("Est. savings ~") +
                                 ByteCountFormatter::string(content.estimatedSavings));
    } else {
        m_summaryTop->setText(m_noneSelected);
        m_summaryTop->setFont(TextStyles::font(TextStyle::subheadline));
        m_summaryTop->setColor(Theme::textSecondary());
        m_summaryBottom->setText(QStringLiteral("Estimated savings"));
    }
    m_selectAll->setEnabled(content.canSelectAll);
    m_clear->setEnabled(content.canClear);
    // The title is asked for at zero as well, so the callback needs a wording for an empty
    // selection.
    m_compress->setText(m_compressTitle(k));
    m_compress->setEnabled(k > 0);

    // At least 1, because a QProgressBar whose range is 0 to 0 turns into a busy indicator, and
    // the clamp below needs an upper bound that is not under 0.
    const int total = std::max(content.total, 1);
    // The range comes before the value: QProgressBar ignores a value outside its current range.
    m_progress->setMaximum(total * kSteps);
    // With 3 of 10 done and 0.5 under way the value is 3.5, so the bar stands at 3500 of 10000.
    // The clamp holds it at the end if the fractions still count items already in `done`.
    const double value =
        std::clamp(content.done + std::max(content.currentFraction, 0.0), 0.0, double(total));
    m_progress->setValue(int(value * kSteps));
    m_progressText->setText(
        QStringLiteral("Compressing %1/%2").arg(content.done).arg(content.total));
}

// Rounded corners go by object name: the outer buttons must be called "first" and "last", and a
// button with another name keeps square corners. The checked look needs checkable buttons.
QString CompressionActionArea::segmentStyle()
{
    return QStringLiteral(
        "QPushButton { color: rgba(255,255,255,0.85); background: rgba(255,255,255,0.06);"
        " border: 1px solid rgba(255,255,255,0.12); padding: 4px 10px; }"
        "QPushButton:checked { background: rgba(255,255,255,0.22); color: white; }"
        "QPushButton#first { border-top-left-radius: 6px; border-bottom-left-radius: 6px; }"
        "QPushButton#last { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }");
}

// Adding the area to a layout also reparents it to that layout's widget, so `ownRow` can be hidden
// without hiding the area. The area is appended at the end, which puts it after a stretch already
// in the row and so at the right edge.
void CompressionActionArea::place(bool wide, QHBoxLayout* controlsRow, QWidget* ownRow,
                                  QHBoxLayout* ownRowLayout)
{
    if (wide) {
        ownRowLayout->removeWidget(this);
        controlsRow->addWidget(this);
        ownRow->hide();
        controlsRow->setSpacing(16);
    } else {
        controlsRow->removeWidget(this);
        ownRowLayout->addWidget(this);
        ownRow->show();
        controlsRow->setSpacing(12);
    }
}

QString CompressionActionArea::summaryText() const
{
    return m_summaryTop->text() + QLatin1Char('\n') + m_summaryBottom->text();
}

QString CompressionActionArea::progressText() const
{
    return m_progressText->text();
}

} // namespace orvanta
