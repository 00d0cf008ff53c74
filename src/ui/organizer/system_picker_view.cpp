/*
 * Lets the user choose how photos are sorted into folders, with a card for each system. The choice
 * lives in the wizard's configuration, not in the cards: a click writes the system there, and the
 * change signals lead to refresh, which gives every card its selected and recommended state. The
 * recommendation comes from the scan result and only moves the badge; it never changes the
 * selection. The folder template is left alone until the user goes on, when it is set from the
 * chosen system before the next step is called.
 */
#include "ui/organizer/system_picker_view.h"

#include "organizer/organization_system_info.h"
#include "ui/kit/action_button.h"
#include "ui/kit/shapes.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/organizer/rounded_panel.h"
#include "ui/organizer/wizard_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

// Limits the lines on a card only; exampleTree still returns the whole tree.
constexpr int kTreeLines = 6;

QStringList treeLines(OrganizationSystem system)
{
    switch (system) {
    case OrganizationSystem::chronological:
        return {u"Photos/"_s,          u"├── 2019/"_s,        u"│   ├── 2019-01/"_s,
                u"│   ├── 2019-07/"_s, u"│   └── 2019-12/"_s, u"├── 2020/"_s,
                u"│   ├── 2020-03/"_s, u"│   └── 2020-08/"_s, u"└── 2024/"_s,
                u"    └── 2024-11/"_s};
    case OrganizationSystem::eventBased:
        return {u"Photos/"_s,
                u"├── 2019/"_s,
                u"│   ├── 2019-07-15_Sydney-Trip/"_s,
                u"│   ├── 2019-07-20_Birthday-Party/"_s,
                u"│   └── 2019-12-25_Christmas/"_s,
                u"└── 2024/"_s,
                u"    ├── 2024-03-10_Hiking/"_s,
                u"    └── 2024-11-28_Concert/"_s};
    case OrganizationSystem::cameraFirst:
        return {u"Photos/"_s,
                u"├── Canon-5DMkIV/"_s,
                u"│   ├── 2019/"_s,
                u"│   │   ├── 2019-07/"_s,
                u"│   │   └── 2019-12/"_s,
                u"│   └── 2020/"_s,
                u"├── iPhone-12-Pro/"_s,
                u"│   └── 2024/"_s,
                u"└── DJI-Mavic-3/"_s,
                u"    └── 2024/"_s};
    case OrganizationSystem::flatChronological:
        return {u"Photos/"_s,         u"├── 2019-07-15/"_s, u"├── 2019-07-16/"_s,
                u"├── 2019-12-25/"_s, u"├── 2020-03-10/"_s, u"└── 2024-11-28/"_s};
    // Unlike the others, this example opens with two explanatory lines, which count towards the
    // card's line limit and leave room for four lines of tree.
    case OrganizationSystem::custom:
        return {u"(User-defined structure)"_s,
                u"Example: {year}/{month_name}/{camera_short}/"_s,
                u"Photos/"_s,
                u"├── 2019/"_s,
                u"│   └── July/"_s,
                u"│       ├── Canon-5DMkIV/"_s,
                u"│       └── iPhone-12-Pro/"_s,
                u"└── 2024/"_s,
                u"    └── November/"_s,
                u"        └── iPhone-14-Pro/"_s};
    }
    return {};
}

} // namespace

// The tests run in order of priority. More than three cameras settles it before location data is
// looked at, and location data comes before the single-camera case. With one camera and 5 files, 5
// / 2 is 2, so 3 files with GPS give eventBased while 2 give flatChronological. An empty scan
// fails the GPS test, as 0 is not above 0.
OrganizationSystem SystemPickerView::recommendedSystem(const ScanResult* scan)
{
    if (!scan)
        return OrganizationSystem::chronological;
    if (scan->camerasDetected.size() > 3)
        return OrganizationSystem::chronological;
    // Whole-number halving, as "more than half" is meant.
    if (scan->withGPS > scan->totalFileCount / 2)
        return OrganizationSystem::eventBased;
    if (scan->camerasDetected.size() == 1)
        return OrganizationSystem::flatChronological;
    // Covers none, two or three cameras without enough GPS data.
    return OrganizationSystem::chronological;
}

QString SystemPickerView::exampleTree(OrganizationSystem system)
{
    return treeLines(system).join(u'\n');
}

SystemPickerView::SystemPickerView(OrganizeWizardState& state, WizardStepCallbacks callbacks,
                                   const QColor& themeColor, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("systemPicker"));
    // The title and cards are parented to the widget that holds the column, so they belong to the
    // page's content; the two buttons go into the bar instead.
    const auto [column, bar] = makeWizardPage(this, QMargins(24, 24, 24, 24), 16);
    QWidget* content = column->parentWidget();
    auto* title = new TextLabel(QStringLiteral("Choose Organization System"),
                                TextStyles::font(TextStyle::title2, QFont::Bold),
                                Theme::textPrimary(), content);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(4, 0, 4, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    // The order of kSystems must match the enum's numbers, because card() looks a card up by
    // int(system).
    for (OrganizationSystem system : kSystems) {
        auto* card = new SystemCard(system, themeColor, content);
        card->setObjectName(QStringLiteral("card:") + toRaw(system));
        connect(card, &QAbstractButton::clicked, this, [this, system] { selectSystem(system); });
        // The count before appending is the new card's index. Two per row puts indexes 0 to 4 at
        // (0,0), (0,1), (1,0), (1,1) and (2,0), so the fifth card stands alone in the left column.
        const int index = int(m_cards.size());
        grid->addWidget(card, index / 2, index % 2);
        m_cards.append(card);
    }
    // Equal stretch with the same small minimum keeps both columns equally wide, whatever the
    // length of the texts in them.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(1, 10);
    column->addLayout(grid);
    column->addStretch(1);

    // Uses the member, since the callbacks parameter was already moved from in the initialiser
    // list. Back goes in at the front of the bar and Next at its end.
    m_back = makeWizardBackButton(m_callbacks.onBack, this);
    bar->insertWidget(0, m_back);
    m_next = new ActionButton(QStringLiteral("Next"), ActionButton::Style::borderedProminent,
                              ActionButton::ControlSize::large, this);
    m_next->setObjectName(QStringLiteral("next"));
    m_next->setTint(themeColor);
    connect(m_next, &QAbstractButton::clicked, this, &SystemPickerView::continueWithSystem);
    bar->addWidget(m_next);

    // The selection depends on the configuration and the badge on the scan result, so a change in
    // either has to restyle the cards.
    connect(&state, &OrganizeWizardState::configChanged, this, &SystemPickerView::refresh);
    connect(&state, &OrganizeWizardState::scanResultChanged, this, &SystemPickerView::refresh);
    // Runs last because it needs the finished list of cards; without it no card would show as
    // selected until the first change.
    refresh();
}

void SystemPickerView::selectSystem(OrganizationSystem system)
{
    // Edits a copy and hands the whole configuration back, so the other settings survive. The
    // template pattern still belongs to the earlier choice until continueWithSystem runs.
    OrganizationConfig config = m_state.config();
    config.system = system;
    m_state.setConfig(std::move(config));
}

void SystemPickerView::continueWithSystem()
{
    OrganizationConfig config = m_state.config();
    // Replaces whatever pattern was there, even when the system is the same as before, so a
    // customised pattern does not survive passing through this step again.
    config.folderTemplate.pattern = defaultFolderTemplate(config.system);
    // Stored before onNext is called, so that the following step already finds the new pattern. An
    // empty callback is allowed and simply leaves the wizard where it is.
    m_state.setConfig(std::move(config));
    if (m_callbacks.onNext)
        m_callbacks.onNext();
}

QAbstractButton* SystemPickerView::primaryButton() const
{
    return m_next;
}

void SystemPickerView::refresh()
{
    const OrganizationSystem selected = m_state.config().system;
    // The pointer is null when there is no scan, which recommendedSystem accepts. It is used only
    // within this statement and not kept.
    const OrganizationSystem recommended = recommendedSystem(m_state.scanResult().get());
    // The two flags are independent: one card may carry both, or the selection and the badge may
    // sit on different cards.
    for (SystemCard* card : std::as_const(m_cards))
        card->setState(card->system() == selected, card->system() == recommended);
}

// ---- SystemCard ----

SystemCard::SystemCard(OrganizationSystem system, const QColor& themeColor, QWidget* parent)
    : QAbstractButton(parent)
    , m_system(system)
    , m_themeColor(themeColor)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setText(displayName(system));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    m_symbol = new SymbolView(iconName(system), TextStyles::metrics(TextStyle::title2).size,
                              Theme::textSecondary(), this);
    top->addWidget(m_symbol, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(new TextLabel(displayName(system), TextStyles::font(TextStyle::headline),
                                      Theme::textPrimary(), this));
    m_badge = new RoundedPanel(0, this);
    m_badge->setObjectName(QStringLiteral("recommendedBadge"));
    m_badge->setCapsule(true);
    auto* badgeLayout = new QHBoxLayout(m_badge);
    badgeLayout->setContentsMargins(6, 2, 6, 2);
    m_badgeText = new TextLabel(QStringLiteral("Recommended"),
                                TextStyles::systemFont(9, QFont::DemiBold), m_themeColor, m_badge);
    badgeLayout->addWidget(m_badgeText);
    titleRow->addWidget(m_badge);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    m_description =
        new TextLabel(summary(system), TextStyles::systemFont(11), Theme::textSecondary(), this);
    m_description->setWordWrap(true);
    texts->addWidget(m_description);
    top->addLayout(texts, 1);
    column->addLayout(top);
    m_rule = new QWidget(this);
    m_rule->setFixedHeight(1);
    // The rule is a bare widget whose visible line is its own background, filled from the palette
    // that setState changes.
    m_rule->setAutoFillBackground(true);
    column->addWidget(m_rule);
    m_tree = new TextLabel(shownTree(), monospacedFont(10), Theme::textSecondary(), this);
    m_tree->setObjectName(QStringLiteral("exampleTree"));
    m_tree->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_tree->setMinimumHeight(72);
    column->addWidget(m_tree, 1);
    // Has to come after all child widgets are created, because setState uses the symbol, texts,
    // badge and rule without checking them.
    setState(false, false);
}

QString SystemCard::shownTree() const
{
    // Splits at the same line break that exampleTree joins with. The chronological tree has ten
    // lines, so the card ends with "├── 2020/…"; the flat one has exactly six and is shown whole,
    // without the ellipsis.
    QStringList lines = SystemPickerView::exampleTree(m_system).split(u'\n');
    if (lines.size() > kTreeLines) {
        lines = lines.mid(0, kTreeLines);
        lines.last() += QStringLiteral("\u2026");
    }
    return lines.join(u'\n');
}

// Sets the children's colours here, while the card's own fill and border are drawn in paintEvent
// from m_selected; hence the update() at the end.
void SystemCard::setState(bool selected, bool recommended)
{
    m_selected = selected;
    m_recommended = recommended;
    m_symbol->setColor(selected ? Theme::textPrimary() : Theme::textSecondary());
    m_description->setColor(selected ? white(0.8) : Theme::textSecondary());
    m_tree->setColor(selected ? white(0.7) : Theme::textSecondary());
    m_badge->setVisible(recommended);
    m_badge->setFill(withOpacity(m_themeColor, selected ? 0.5 : 0.2));
    m_badgeText->setColor(selected ? Qt::white : m_themeColor);
    // The Window role is the one that automatic background filling uses, so this recolours the
    // line.
    QPalette palette = m_rule->palette();
    palette.setColor(QPalette::Window, white(selected ? 0.2 : 0.08));
    m_rule->setPalette(palette);
    update();
}

QSize SystemCard::sizeHint() const
{
    // The constructor installs a layout, so the size follows the content; the fixed size is only a
    // fallback.
    return layout() ? layout()->sizeHint() : QSize(300, 180);
}

void SystemCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box(rect());
    painter.fillPath(Shapes::continuousRoundedRect(box, 12),
                     m_selected ? withOpacity(m_themeColor, 0.3) : white(0.07));
    const qreal width = m_selected ? 2 : 1;
    // A stroke is centred on its path, so the path moves in by half the pen's width to keep the
    // border inside the card. Selected, that is an inset of 1 and a radius of 11; otherwise 0.5
    // and 11.5, which keeps the corners concentric with the fill.
    const QRectF inner = box.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(m_selected ? withOpacity(m_themeColor, 0.6) : white(0.12), width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Shapes::continuousRoundedRect(inner, 12 - width / 2));
}

} // namespace orvanta
