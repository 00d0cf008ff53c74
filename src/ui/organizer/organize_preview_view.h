#pragma once

#include "organizer/organize_wizard_state.h"
#include "organizer/plan_preview_index.h"
#include "ui/organizer/wizard_step.h"

#include <QList>
#include <QWidget>

class QListView;
class QStackedLayout;

namespace orvanta {

class ActionButton;
class PlanPreviewModel;
class SegmentedControl;
class StatBadge;
class TextLabel;
class WarningListModel;

// The preview step: badges of what the plan does, a filter, the plan's warnings, the moves (or
// the duplicate groups) as a painted list, and "Execute" behind a confirmation. It only reads the
// wizard's plan and the index made with it.
class OrganizePreviewView : public QWidget, public WizardStepScreen {
    Q_OBJECT
public:
    using FilterMode = PreviewFilterMode;

    struct Badge {
        QString symbol;
        QString text;
        friend bool operator==(const Badge&, const Badge&) = default;
    };
    static QList<Badge> statBadges(const OrganizationPlan& plan);
    // "3 of 12 files included".
    static QString includedText(std::int64_t included, qsizetype moves);
    static QString confirmationMessage(const OrganizationPlan& plan, const PlanPreviewIndex& index);
    // The warnings band shows at most this many lines at once and scrolls the rest.
    static constexpr int kWarningLinesShown = 4;

    OrganizePreviewView(OrganizeWizardState& state, WizardStepCallbacks callbacks,
                        const QColor& themeColor, QWidget* parent = nullptr);

    QAbstractButton* primaryButton() const override;
    ActionButton* backButton() const { return m_back; }
    FilterMode filterMode() const { return m_filterMode; }
    void setFilterMode(FilterMode mode);
    // The moves the list shows for the current filter, in plan order.
    QList<PlannedMove> filteredMoves() const;
    SegmentedControl* filterControl() const { return m_filter; }
    QListView* list() const { return m_list; }
    PlanPreviewModel* model() const { return m_model; }
    QListView* warningsList() const { return m_warnings; }
    QWidget* warningsBand() const { return m_warningsBand; }
    QList<StatBadge*> badges() const { return m_badges; }
    TextLabel* includedLabel() const { return m_included; }
    bool showsPlan() const;

private:
    void refresh();
    void confirmExecution();

    OrganizeWizardState& m_state;
    WizardStepCallbacks m_callbacks;
    QColor m_themeColor;
    FilterMode m_filterMode = FilterMode::all;
    QStackedLayout* m_pages;
    QWidget* m_noPlan;
    QWidget* m_planPage;
    QWidget* m_badgeRow;
    QList<StatBadge*> m_badges;
    SegmentedControl* m_filter;
    QWidget* m_warningsBand;
    QListView* m_warnings;
    WarningListModel* m_warningModel;
    QListView* m_list;
    PlanPreviewModel* m_model;
    TextLabel* m_included;
    ActionButton* m_back;
    ActionButton* m_execute;
};

// A stat badge: a symbol and a text on a small rounded fill.
class StatBadge : public QWidget {
    Q_OBJECT
public:
    StatBadge(const QColor& tint, QWidget* parent = nullptr);
    void setBadge(const QString& symbol, const QString& text);
    QString symbol() const { return m_symbol; }
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
    QString m_symbol;
    QString m_text;
};

} // namespace orvanta
