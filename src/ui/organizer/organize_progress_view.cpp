/*
 * Shows how far a running execution has come and lets the user ask to stop it. Signals for
 * progress and for the execution state both lead to refresh(), which reads the state anew and
 * switches between a "Preparing..." block and the report with ring, counters and bar. The cancel
 * button leads to confirmCancel(), which passes a confirmed stop to the onCancel callback. The
 * view does not mark the run as stopping itself; it shows that once the state says so.
 */
#include "ui/organizer/organize_progress_view.h"

#include "common/byte_count_formatter.h"
#include "common/dialog_service.h"
#include "ui/kit/action_button.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/orb_spinner.h"
#include "ui/kit/progress_ring.h"
#include "ui/kit/pulsing_orb.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/organizer/scan_progress_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace orvanta {

namespace {

// The pulsing orb with the progress ring centred on it.
class RingOrb : public QWidget {
public:
    // Takes over the ring, which is created without a parent, and raises it so that the orb does
    // not cover it. The orb's size hint fixes the size of the whole.
    RingOrb(const QColor& color, ProgressRing* ring, QWidget* parent)
        : QWidget(parent)
        , m_orb(new PulsingOrb(color, 160, this))
        , m_ring(ring)
    {
        ring->setParent(this);
        ring->raise();
        setFixedSize(m_orb->sizeHint());
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The two overlap, which a box layout cannot do, so they are placed by hand. In a width of
        // 200, a child 120 wide starts at (200 - 120) / 2 = 40.
        for (QWidget* child : {static_cast<QWidget*>(m_orb), static_cast<QWidget*>(m_ring)}) {
            const QSize size = child->sizeHint();
            child->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2,
                               size.width(), size.height());
        }
    }

private:
    PulsingOrb* m_orb;
    ProgressRing* m_ring;
};

// Returns the whole item for the layout and hands the value label back through the reference,
// which is how m_files and m_bytes get set. Both have to be built before refresh() uses them.
QWidget* counter(ElidedLabel*& value, const QString& caption, QWidget* parent)
{
    auto* item = new QWidget(parent);
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QFont rounded = TextStyles::systemFont(18, QFont::DemiBold);
    // Changes with every report: it only widens during a run (see refresh), so that the layout
    // does not run again for every report.
    value = new ElidedLabel({}, rounded, Theme::textPrimary(), Qt::ElideRight, item);
    // With a fixed policy the label takes its hinted width, or the minimum width when that is
    // larger; refresh() relies on this to hold the width. The alignment then centres a shorter
    // text in it.
    value->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    value->setAlignment(Qt::AlignHCenter);
    auto* label = new TextLabel(caption, TextStyles::systemFont(11), Theme::textSecondary(), item);
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(value, 0, Qt::AlignHCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
    return item;
}

} // namespace

// A total below 1 gives 0, which avoids a division by zero. The casts make it a floating-point
// division: 3 of 12 gives 0.25.
double OrganizeProgressView::fraction(const ExecutionProgress& progress)
{
    if (progress.totalFiles < 1)
        return 0;
    return double(progress.filesProcessed) / double(progress.totalFiles);
}

QString OrganizeProgressView::filesText(const ExecutionProgress& progress)
{
    return QString::number(progress.filesProcessed) + QStringLiteral(" / ") +
           QString::number(progress.totalFiles);
}

QString OrganizeProgressView::bytesText(const ExecutionProgress& progress)
{
    return ByteCountFormatter::string(progress.bytesProcessed) + QStringLiteral(" / ") +
           ByteCountFormatter::string(progress.totalBytes);
}

// Builds both blocks up front and leaves it to the closing refresh() to hide the one that does not
// apply, so a run already under way shows correctly. The state is kept by reference and must
// outlive the view.
OrganizeProgressView::OrganizeProgressView(OrganizeWizardState& state,
                                           WizardStepCallbacks callbacks, const QColor& themeColor,
                                           QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("organizeProgress"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(24);
    // Together with the stretch at the end of the column, this centres the content vertically.
    column->addStretch(1);

    m_preparing = new QWidget(this);
    auto* preparing = new QVBoxLayout(m_preparing);
    preparing->setContentsMargins(0, 0, 0, 0);
    preparing->setSpacing(20);
    preparing->addWidget(new OrbSpinner(themeColor, 140, m_preparing), 0, Qt::AlignHCenter);
    preparing->addWidget(new TextLabel(QStringLiteral("Preparing..."),
                                       TextStyles::font(TextStyle::title3), Theme::textSecondary(),
                                       m_preparing),
                         0, Qt::AlignHCenter);
    column->addWidget(m_preparing, 0, Qt::AlignHCenter);

    m_report = new QWidget(this);
    auto* report = new QVBoxLayout(m_report);
    report->setContentsMargins(0, 0, 0, 0);
    report->setSpacing(20);
    m_ring = new ProgressRing(0, 10, 120, true, white(0.12), themeColor);
    report->addWidget(new RingOrb(themeColor, m_ring, m_report), 0, Qt::AlignHCenter);
    m_file =
        new ElidedLabel({}, monospacedFont(12), Theme::textSecondary(), Qt::ElideMiddle, m_report);
    m_file->setObjectName(QStringLiteral("currentFile"));
    // Its full width, the text centred in it: a new name every report does not run the layout.
    m_file->setFixedWidth(500);
    m_file->setAlignment(Qt::AlignHCenter);
    report->addWidget(m_file, 0, Qt::AlignHCenter);
    auto* counters = new QHBoxLayout;
    counters->setSpacing(24);
    counters->addStretch(1);
    counters->addWidget(counter(m_files, QStringLiteral("Files"), m_report));
    counters->addWidget(counter(m_bytes, QStringLiteral("Data"), m_report));
    counters->addStretch(1);
    report->addLayout(counters);
    m_bar = new LinearProgressBar(themeColor, m_report);
    m_bar->setFixedWidth(400);
    report->addWidget(m_bar, 0, Qt::AlignHCenter);
    column->addWidget(m_report, 0, Qt::AlignHCenter);

    // Outside both blocks, so that it can show while the run is still preparing as well as during
    // the report.
    m_stopping = new TextLabel(QStringLiteral("Stopping…"), TextStyles::font(TextStyle::headline),
                               Theme::textSecondary(), this);
    m_stopping->setObjectName(QStringLiteral("stopping"));
    column->addWidget(m_stopping, 0, Qt::AlignHCenter);

    m_cancel = new ActionButton(QStringLiteral("Cancel"), ActionButton::Style::bordered,
                                ActionButton::ControlSize::large, this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, &OrganizeProgressView::confirmCancel);
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(&state, &OrganizeWizardState::executionProgressChanged, this,
            &OrganizeProgressView::refresh);
    connect(&state, &OrganizeWizardState::executionStateChanged, this,
            &OrganizeProgressView::refresh);
    refresh();
}

// Asks for the block's own hidden flag rather than isVisible(), which would be false whenever the
// view itself is not on screen.
bool OrganizeProgressView::showsPreparing() const
{
    return !m_preparing->isHidden();
}

void OrganizeProgressView::refresh()
{
    const std::optional<ExecutionProgress>& progress = m_state.executionProgress();
    // Exactly one of the two blocks shows: without progress the run counts as preparing.
    m_preparing->setVisible(!progress);
    m_report->setVisible(progress.has_value());
    if (progress) {
        const double shown = fraction(*progress);
        m_ring->setProgress(shown);
        m_bar->setFraction(shown);
        m_file->setText(progress->currentFile);
        for (auto [label, text] :
             {std::pair{m_files, filesText(*progress)}, std::pair{m_bytes, bytesText(*progress)}}) {
            label->setText(text);
            // The minimum only grows: if "9 / 12" needs 50 and "10 / 12" needs 58, the label stays
            // at 58 even when a later text is narrower. The counters therefore do not jitter.
            label->setMinimumWidth(std::max(label->minimumWidth(), label->sizeHint().width()));
        }
    } else {
        // A new run starts from its own widths.
        for (ElidedLabel* label : {m_files, m_bytes})
            label->setMinimumWidth(0);
    }
    // Read apart from the progress, because a stop can be asked for before the first report.
    const bool stopping = m_state.isStoppingExecution();
    m_stopping->setVisible(stopping);
    m_cancel->setEnabled(!stopping);
}

void OrganizeProgressView::confirmCancel()
{
    // One question at a time: further calls do nothing while it is open or once the run is
    // stopping.
    if (m_asking || m_state.isStoppingExecution())
        return;
    m_asking = true;
    QuestionRequest request;
    request.title = QStringLiteral("Cancel Organization?");
    request.text = QStringLiteral("Files already processed will remain in the destination. A "
                                  "rollback manifest will still be saved.");
    request.buttons = {QStringLiteral("Continue"), QStringLiteral("Stop")};
    // "Continue" is both the default and the cancel answer, so Return or dismissing the question
    // keeps the run going.
    request.cancelButton = 0;
    request.defaultButton = 0;
    request.destructive = true;
    // The view may be destroyed before the answer comes; the pointer is then null and neither the
    // flag nor the callback is touched.
    const QPointer<OrganizeProgressView> self(this);
    DialogService::instance().ask(request, [self](int answer) {
        if (!self)
            return;
        // Cleared for either answer, so that the button can ask again after "Continue", and before
        // the callback, so that the flag is settled whatever the callback sets off.
        self->m_asking = false;
        if (answer == 1 && self->m_callbacks.onCancel)
            self->m_callbacks.onCancel();
    });
}

} // namespace orvanta
