/*
 * Shows the wizard's plan before anything is executed, as badges, a filter, warnings and a list of
 * moves. A change of the plan or its index leads to refresh(), which either shows the "No plan"
 * page and empties both models, or passes the shared plan on to them and updates the texts. A
 * filter choice goes through setFilterMode(), which keeps the control, the list's layout and the
 * model in step. The execute button reaches the onExecute callback only through the question in
 * confirmExecution().
 */
#include "ui/organizer/organize_preview_view.h"

#include "common/byte_count_formatter.h"
#include "common/dialog_service.h"
#include "ui/kit/action_button.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/organizer/plan_preview_model.h"
#include "ui/organizer/rounded_panel.h"
#include "ui/organizer/segmented_control.h"
#include "ui/organizer/wizard_bar.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace orvanta {

// The plan's warnings, one line each with its severity's symbol.
class WarningListModel : public QAbstractListModel {
public:
    // Icons and font are made once here, because data() is asked for them row by row while the
    // list paints.
    WarningListModel(const QColor& themeColor, QObject* parent)
        : QAbstractListModel(parent)
        , m_font(TextStyles::systemFont(11))
    {
        // The slots follow the integer value of the severity, and data() reads them with the same
        // cast. A further severity would need a larger m_icons and its own icon here.
        m_icons[int(WarningSeverity::info)] = Symbols::icon(u"info.circle.fill", themeColor, 12);
        m_icons[int(WarningSeverity::warning)] =
            Symbols::icon(u"exclamationmark.triangle.fill", Theme::systemOrange(), 12);
        m_icons[int(WarningSeverity::error)] =
            Symbols::icon(u"xmark.circle.fill", rgb(0.9, 0.35, 0.4), 12);
    }

    void setPlan(std::shared_ptr<const OrganizationPlan> plan)
    {
        // The reset brackets the swap, so the view drops its rows before the old plan can be
        // released. A null plan is allowed and leaves the list empty.
        beginResetModel();
        m_plan = std::move(plan);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The list is flat: a valid parent is itself a row and has no children. Without a plan
        // there are no rows either.
        return parent.isValid() || !m_plan ? 0 : int(m_plan->warnings.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || !m_plan)
            return {};
        const PlanWarning& warning = m_plan->warnings.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        // The tooltip repeats the message, which helps when a row is too narrow for it, as the
        // list has no horizontal scroll bar.
        case Qt::ToolTipRole:
            return warning.message;
        case Qt::DecorationRole:
            return m_icons[int(warning.severity)];
        case Qt::FontRole:
            return m_font;
        case Qt::ForegroundRole:
            return Theme::textPrimary();
        default:
            return {};
        }
    }

private:
    // A share in the plan, so that the warnings stay alive for the rows even after the wizard has
    // moved on to another plan.
    std::shared_ptr<const OrganizationPlan> m_plan;
    QIcon m_icons[3];
    QFont m_font;
};

// Files and folders are listed even when they are 0; duplicates and savings appear only when there
// is something to tell. The result thus has two to four entries: 12 moves, 3 new folders, no
// duplicates and nothing saved give just "12 files" and "3 folders".
QList<OrganizePreviewView::Badge> OrganizePreviewView::statBadges(const OrganizationPlan& plan)
{
    QList<Badge> badges{
        {QStringLiteral("doc"), QString::number(plan.moves.size()) + QStringLiteral(" files")},
        {QStringLiteral("folder"),
         QString::number(plan.foldersToCreate.size()) + QStringLiteral(" folders")}};
    if (!plan.duplicatesToRemove.isEmpty())
        badges.append(
            {QStringLiteral("minus.circle"),
             QString::number(plan.duplicatesToRemove.size()) + QStringLiteral(" duplicates")});
    if (const std::int64_t saved = plan.spaceSaved(); saved >= 1)
        badges.append({QStringLiteral("arrow.down.circle"),
                       QStringLiteral("Save ") + ByteCountFormatter::string(saved)});
    return badges;
}

QString OrganizePreviewView::includedText(std::int64_t included, qsizetype moves)
{
    return QString::number(included) + QStringLiteral(" of ") + QString::number(qint64(moves)) +
           QStringLiteral(" files included");
}

// Counts the included files, not all planned moves, so that the user confirms what the current
// choice covers. Each mode other than move is worded as a copy. In move mode with 3 included files
// and 2 duplicate copies it starts "This will move 3 files." and ends with the sentence on the 2
// copies, which is left out when that count is 0.
QString OrganizePreviewView::confirmationMessage(const OrganizationPlan& plan,
                                                 const PlanPreviewIndex& index)
{
    const QString verb = plan.config.operationMode == OrganizationConfig::OperationMode::move
                             ? QStringLiteral("move")
                             : QStringLiteral("copy");
    QString message = QStringLiteral("This will ") + verb + u' ' +
                      QString::number(index.includedCount) +
                      QStringLiteral(" files. A rollback manifest will be saved so you can undo "
                                     "this operation.");
    // The undo brings files back; it cannot bring back what went to the Trash.
    if (index.duplicateCopies > 0)
        message += u' ' + QString::number(index.duplicateCopies) +
                   QStringLiteral(" duplicate copies will be moved to the Trash; undo does not "
                                  "restore them.");
    return message;
}

// Builds both pages once; later changes only switch and refill them. The state is kept by
// reference and must outlive the view. The closing refresh() shows a plan that already exists, for
// which no signal would come.
OrganizePreviewView::OrganizePreviewView(OrganizeWizardState& state, WizardStepCallbacks callbacks,
                                         const QColor& themeColor, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_callbacks(std::move(callbacks))
    , m_themeColor(themeColor)
{
    setObjectName(QStringLiteral("organizePreview"));
    m_pages = new QStackedLayout(this);

    m_noPlan = new QWidget(this);
    auto* noPlanColumn = new QVBoxLayout(m_noPlan);
    auto* noPlanText =
        new TextLabel(QStringLiteral("No plan generated."), TextStyles::font(TextStyle::body),
                      Theme::textSecondary(), m_noPlan);
    noPlanColumn->addWidget(noPlanText, 0, Qt::AlignCenter);
    m_pages->addWidget(m_noPlan);

    m_planPage = new QWidget(this);
    auto* column = new QVBoxLayout(m_planPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_badgeRow = new QWidget(m_planPage);
    auto* badges = new QHBoxLayout(m_badgeRow);
    badges->setContentsMargins(16, 10, 16, 10);
    badges->setSpacing(16);
    // Four is the most statBadges() returns. The widgets are reused, and refresh() hides those it
    // has no entry for, so a fifth kind of badge needs a fifth widget here.
    for (int i = 0; i < 4; ++i) {
        auto* badge = new StatBadge(themeColor, m_badgeRow);
        badges->addWidget(badge);
        m_badges.append(badge);
    }
    badges->addStretch(1);
    column->addWidget(m_badgeRow);

    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(16, 6, 16, 6);
    QStringList labels;
    // The labels follow the order of kPreviewFilterModes, so the index the control reports can be
    // looked up in the same array. setFilterMode() selects by the mode's integer value, so that
    // order and the enum's values have to agree.
    for (FilterMode mode : kPreviewFilterModes)
        labels.append(toRaw(mode));
    m_filter = new SegmentedControl(labels, m_planPage);
    m_filter->setMaximumWidth(360);
    connect(m_filter, &SegmentedControl::selected, this,
            [this](int index) { setFilterMode(kPreviewFilterModes[index]); });
    filterRow->addWidget(m_filter);
    filterRow->addStretch(1);
    column->addLayout(filterRow);

    auto* band = new RoundedPanel(0, m_planPage);
    band->setFill(withOpacity(Theme::systemOrange(), 0.06));
    m_warningsBand = band;
    // With a vertical maximum the band never grows beyond its content, and spare height goes to
    // the list of moves, which has the stretch.
    band->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(16, 8, 16, 8);
    m_warnings = new QListView(band);
    m_warningModel = new WarningListModel(themeColor, this);
    m_warnings->setModel(m_warningModel);
    m_warnings->setUniformItemSizes(true);
    m_warnings->setSpacing(2);
    m_warnings->setFrameShape(QFrame::NoFrame);
    m_warnings->setSelectionMode(QAbstractItemView::NoSelection);
    m_warnings->setFocusPolicy(Qt::NoFocus);
    m_warnings->setIconSize(QSize(12, 12));
    m_warnings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The style sheet and the viewport setting both keep the list from painting a background, so
    // the band's orange tint shows through.
    m_warnings->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_warnings->viewport()->setAutoFillBackground(false);
    bandColumn->addWidget(m_warnings);
    column->addWidget(band);

    m_model = new PlanPreviewModel(this);
    m_list = new QListView(m_planPage);
    m_list->setObjectName(QStringLiteral("planList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PlanPreviewDelegate(themeColor, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setContentsMargins(8, 0, 8, 0);
    column->addWidget(m_list, 1);

    QHBoxLayout* footer = makeWizardBar();
    m_back = makeWizardBackButton(m_callbacks.onBack, m_planPage);
    // Index 0 puts the button ahead of whatever the bar already holds; the count and the execute
    // button are appended at its end.
    footer->insertWidget(0, m_back);
    m_included = new TextLabel({}, TextStyles::systemFont(11), Theme::textSecondary(), m_planPage);
    m_included->setObjectName(QStringLiteral("included"));
    footer->addWidget(m_included);
    footer->addSpacing(12);
    m_execute = new ActionButton(QStringLiteral("Execute"), ActionButton::Style::borderedProminent,
                                 ActionButton::ControlSize::large, m_planPage);
    m_execute->setObjectName(QStringLiteral("execute"));
    m_execute->setSymbol(QStringLiteral("play.fill"));
    m_execute->setTint(themeColor);
    connect(m_execute, &QAbstractButton::clicked, this, &OrganizePreviewView::confirmExecution);
    footer->addWidget(m_execute);
    column->addLayout(footer);
    m_pages->addWidget(m_planPage);

    // The plan and its index are announced separately, so refresh() may run with only one of them
    // present and treats that as no plan.
    connect(&state, &OrganizeWizardState::planChanged, this, &OrganizePreviewView::refresh);
    connect(&state, &OrganizeWizardState::planIndexChanged, this, &OrganizePreviewView::refresh);
    connect(&state, &OrganizeWizardState::currentStepChanged, this, [this] {
        // The filter starts afresh each time the step is shown.
        if (m_state.currentStep() == OrganizeStep::preview)
            setFilterMode(FilterMode::all);
    });
    refresh();
}

// Null while the empty page shows, as there is nothing to execute then; callers have to check.
QAbstractButton* OrganizePreviewView::primaryButton() const
{
    return showsPlan() ? m_execute : nullptr;
}

// Judged by the page on screen and not by the state, so the answer changes only once refresh() has
// run.
bool OrganizePreviewView::showsPlan() const
{
    return m_pages->currentWidget() == m_planPage;
}

// Serves both the control and the code that resets the filter. The uniform-size hint is set before
// the model changes, so that duplicate groups are not laid out with the height of the first row.
// The list goes back to the top because the old offset belonged to other rows.
void OrganizePreviewView::setFilterMode(FilterMode mode)
{
    m_filterMode = mode;
    m_filter->setCurrentIndex(int(mode));
    // Move rows share one height; duplicate groups grow with their copies.
    m_list->setUniformItemSizes(mode != FilterMode::duplicates);
    m_model->setFilterMode(mode);
    m_list->scrollToTop();
}

// Reads the rows back from the model, so the result matches what the list shows. Rows for which
// moveAt() gives null are skipped, and the moves are copied out.
QList<PlannedMove> OrganizePreviewView::filteredMoves() const
{
    QList<PlannedMove> moves;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (const PlannedMove* move = m_model->moveAt(row))
            moves.append(*move);
    return moves;
}

void OrganizePreviewView::refresh()
{
    const std::shared_ptr<const OrganizationPlan>& plan = m_state.plan();
    const std::shared_ptr<const PlanPreviewIndex>& index = m_state.planIndex();
    // Both parts are needed. Emptying the models as well gives up their hold on the previous plan.
    if (!plan || !index) {
        m_pages->setCurrentWidget(m_noPlan);
        m_model->setPlan(nullptr, nullptr);
        m_warningModel->setPlan(nullptr);
        return;
    }
    m_pages->setCurrentWidget(m_planPage);
    const QList<Badge> badges = statBadges(*plan);
    // With three entries, the first three widgets are filled and shown and the fourth is hidden.
    for (int i = 0; i < m_badges.size(); ++i) {
        m_badges.at(i)->setVisible(i < badges.size());
        if (i < badges.size())
            m_badges.at(i)->setBadge(badges.at(i).symbol, badges.at(i).text);
    }
    m_warningsBand->setVisible(!plan->warnings.isEmpty());
    m_warningModel->setPlan(plan);
    // Seven warnings give 4 lines and the list scrolls to the rest. A line is at least as high as
    // the 16 set here, plus the list's spacing above and below: a font height of 14 and a spacing
    // of 2 give 20, so 4 lines take 82 with the extra 2.
    const int lines = int(std::min<qsizetype>(plan->warnings.size(), kWarningLinesShown));
    const int lineHeight =
        std::max(16, QFontMetrics(TextStyles::systemFont(11)).height()) + 2 * m_warnings->spacing();
    m_warnings->setFixedHeight(lines * lineHeight + 2);
    // The folder that was scanned takes precedence over the one currently chosen; with neither,
    // the model gets an empty URL. It is set before the plan, so it is in place when the new rows
    // arrive.
    if (const std::shared_ptr<const ScanResult>& scan = m_state.scanResult())
        m_model->setSourceFolder(scan->sourceURL);
    else
        m_model->setSourceFolder(m_state.sourceFolder().value_or(QUrl()));
    m_model->setPlan(plan, index);
    m_included->setText(includedText(index->includedCount, plan->moves.size()));
}

void OrganizePreviewView::confirmExecution()
{
    // Copies of the shared pointers, so plan and index stay alive until this method returns,
    // whatever happens to the state meanwhile.
    const std::shared_ptr<const OrganizationPlan> plan = m_state.plan();
    const std::shared_ptr<const PlanPreviewIndex> index = m_state.planIndex();
    if (!plan || !index)
        return;
    QuestionRequest request;
    request.title = QStringLiteral("Confirm Organization");
    request.text = confirmationMessage(*plan, *index);
    request.buttons = {QStringLiteral("Cancel"), QStringLiteral("Execute")};
    // It moves or copies the whole folder: Return cancels, Execute takes a click.
    request.cancelButton = 0;
    request.defaultButton = 0;
    request.destructive = true;
    // The answer may come after the view is gone; the guarded pointer is then null and the answer
    // is dropped.
    const QPointer<OrganizePreviewView> self(this);
    DialogService::instance().ask(request, [self](int answer) {
        // The answer is an index into the buttons above: 1 is "Execute", and anything else leaves
        // the files alone.
        if (self && answer == 1 && self->m_callbacks.onExecute)
            self->m_callbacks.onExecute();
    });
}

// ---- StatBadge ----

namespace {
// Shared by sizeHint() and paintEvent(), whose horizontal offsets have to match.
constexpr int kBadgeSymbol = 10;
} // namespace

StatBadge::StatBadge(const QColor& tint, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
{
    setFont(TextStyles::systemFont(12));
}

// Unchanged content returns early, since refresh() sets the badges again on each change. New text
// can change the width, so the layout is told as well as the painter.
void StatBadge::setBadge(const QString& symbol, const QString& text)
{
    if (symbol == m_symbol && text == m_text)
        return;
    m_symbol = symbol;
    m_text = text;
    updateGeometry();
    update();
}

// Adds margin, symbol, gap, text and margin: a text 50 wide gives 10 + 10 + 4 + 50 + 10 = 84. The
// minimum size is the same, so a layout does not squeeze the text.
QSize StatBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(10 + kBadgeSymbol + 4 + metrics.horizontalAdvance(m_text) + 10,
                 5 + metrics.height() + 5);
}

void StatBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, white(0.07));
    Symbols::paint(painter, QRectF(10, 0, kBadgeSymbol, height()), m_symbol, m_tint, kBadgeSymbol);
    painter.setPen(Theme::textPrimary());
    // The text starts at 24, after margin, symbol and gap, as sizeHint() reckons. It is drawn in
    // the widget's own font, the one measured there.
    painter.drawText(QRectF(10 + kBadgeSymbol + 4, 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

} // namespace orvanta
