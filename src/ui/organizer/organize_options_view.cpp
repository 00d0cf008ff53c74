/*
 * Lets the user edit the wizard's OrganizationConfig on a page of titled sections. A control's
 * change goes through edit(), which copies the config from OrganizeWizardState, alters the copy
 * and hands it back. The state's configChanged signal then runs refresh(), which writes the config
 * into the controls with their signals blocked, so the circle ends there. A new scan result runs
 * refresh() too, because the file name example is built from a scanned file. The event and custom
 * template sections come and go with the chosen system and are found by their position in
 * m_sections.
 */
#include "ui/organizer/organize_options_view.h"

#include "organizer/folder_template_engine.h"
#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/organizer/custom_template_view.h"
#include "ui/organizer/rounded_panel.h"
#include "ui/organizer/wizard_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

// Positions in m_sections, counted from 0 in the order of the addSection() calls: naming,
// behavior, missing dates, events (3), after, conflicts, custom (6). Adding or moving a section
// ahead of these means changing the numbers, or refresh() would hide the wrong one.
constexpr int kEventSection = 3;
constexpr int kCustomSection = 6;

// One menu entry: the value stored in the config and the text shown for it. Labels are read as
// Latin-1, so other characters would come out garbled.
template <class E>
struct Choice {
    E value;
    const char* label;
};

// The order in these tables is the order in the menus. A combo box row indexes straight into its
// table and indexOf() goes the other way, so entries may be reordered as long as the menu and its
// handler use the same table.
constexpr Choice<SeparatorStyle> kSeparators[] = {{SeparatorStyle::hyphen, "Hyphen (-)"},
                                                  {SeparatorStyle::underscore, "Underscore (_)"},
                                                  {SeparatorStyle::dot, "Dot (.)"}};
constexpr Choice<SequenceScope> kScopes[] = {{SequenceScope::perDay, "Per Day"},
                                             {SequenceScope::perEvent, "Per Event"},
                                             {SequenceScope::global, "Global"}};
constexpr Choice<OrganizationConfig::OperationMode> kModes[] = {
    {OrganizationConfig::OperationMode::copy, "Copy (Safe)"},
    {OrganizationConfig::OperationMode::move, "Move (Fast)"}};
constexpr Choice<NoDateStrategy> kStrategies[] = {
    {NoDateStrategy::useFileSystemDate, "Use file system date"},
    {NoDateStrategy::moveToNoDateFolder, "Move to _No-Date folder"},
    {NoDateStrategy::parseFromFilename, "Parse date from filename"},
    {NoDateStrategy::parseFromFolderName, "Parse date from folder name"},
    {NoDateStrategy::chainAllFallbacks, "Try all fallbacks in order"}};
constexpr Choice<ConflictResolution> kResolutions[] = {
    {ConflictResolution::addSuffix, "Add suffix (-1, -2, ...)"},
    {ConflictResolution::skip, "Skip conflicting files"},
    {ConflictResolution::ask, "Ask for each conflict"}};

template <class E, std::size_t N>
QComboBox* makeMenu(const Choice<E> (&choices)[N], QWidget* parent)
{
    auto* menu = new QComboBox(parent);
    for (const Choice<E>& choice : choices)
        menu->addItem(QString::fromLatin1(choice.label));
    return menu;
}

// Gives the menu row of a value, for example 1 for SequenceScope::perEvent in kScopes. A value
// missing from the table gives N, one past the last row, so a new enum value needs an entry before
// refresh() can select it.
template <class E, std::size_t N>
int indexOf(const Choice<E> (&choices)[N], E value)
{
    const auto* found = std::find_if(std::begin(choices), std::end(choices),
                                     [value](const Choice<E>& c) { return c.value == value; });
    return int(found - std::begin(choices));
}

TextLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new TextLabel(text, TextStyles::systemFont(11), Theme::textSecondary(), parent);
    label->setWordWrap(true);
    return label;
}

QFormLayout* makeForm(QWidget* panel)
{
    auto* form = new QFormLayout(panel);
    form->setContentsMargins(16, 12, 16, 12);
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(10);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return form;
}

} // namespace

QString OrganizeOptionsView::sequenceDigitsLabel(int digits)
{
    return QStringLiteral("Sequence digits: ") + QString::number(qint64(digits));
}

QString OrganizeOptionsView::timeGapLabel(double hours)
{
    // asprintf writes in the C locale: "2.0", never "2,0".
    return QStringLiteral("Time gap: ") + QString::asprintf("%.1f", hours) +
           QStringLiteral(" hours");
}

// The fraction is cut, not rounded: 250.9 reads "Location gap: 250m".
QString OrganizeOptionsView::locationGapLabel(double meters)
{
    return QStringLiteral("Location gap: ") + QString::number(qint64(std::trunc(meters))) +
           QStringLiteral("m");
}

QString OrganizeOptionsView::operationModeExplanation(OrganizationConfig::OperationMode mode)
{
    return mode == OrganizationConfig::OperationMode::move
               ? QStringLiteral("Moves files to the destination. Faster but originals are "
                                "relocated.")
               : QStringLiteral("Copies files to the destination, keeping originals untouched.");
}

// There is no default case, so a compiler with switch warnings on can point out an enum value
// without a text.
QString OrganizeOptionsView::noDateExplanation(NoDateStrategy strategy)
{
    switch (strategy) {
    case NoDateStrategy::useFileSystemDate:
        return QStringLiteral("Fast but may be inaccurate after copying.");
    case NoDateStrategy::moveToNoDateFolder:
        return QStringLiteral("Files without dates go into a special folder.");
    case NoDateStrategy::parseFromFilename:
        return QStringLiteral("Tries to extract a date from the filename pattern.");
    case NoDateStrategy::parseFromFolderName:
        return QStringLiteral("Tries to extract a date from the parent folder name.");
    case NoDateStrategy::chainAllFallbacks:
        return QStringLiteral("Tries EXIF, filename, folder, then file system date in order.");
    }
    return {};
}

// Names the first scanned file with sequence number 1 under the given config. A null scan and an
// empty file list both give nullopt, which refresh() turns into a hidden panel; the test also
// guards first(), which must not be called on an empty list.
std::optional<QString> OrganizeOptionsView::exampleFilename(const OrganizationConfig& config,
                                                            const ScanResult* scan)
{
    if (!scan || scan->files.isEmpty())
        return std::nullopt;
    return FolderTemplateEngine::generateFilename(config.fileTemplate.pattern, scan->files.first(),
                                                  1, config);
}

bool OrganizeOptionsView::showsEventDetection(OrganizationSystem system)
{
    return system == OrganizationSystem::chronological || system == OrganizationSystem::eventBased;
}

OrganizeOptionsView::OrganizeOptionsView(OrganizeWizardState& state, WizardStepCallbacks callbacks,
                                         const QColor& themeColor, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("organizeOptions"));
    const auto [column, bar] = makeWizardPage(this, QMargins(24, 16, 24, 16), 6);

    // ---- File Naming ----
    auto* naming = new QWidget;
    QFormLayout* form = makeForm(naming);
    m_separator = makeMenu(kSeparators, naming);
    // activated fires for the user's choice and not for setCurrentIndex(), unlike the toggled and
    // valueChanged signals of the other controls.
    connect(m_separator, &QComboBox::activated, this,
            [this](int i) { edit([i](auto& c) { c.separator = kSeparators[i].value; }); });
    form->addRow(QStringLiteral("Separator style"), m_separator);
    m_includeTime = new QCheckBox(QStringLiteral("Include time in filename"), naming);
    connect(m_includeTime, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](auto& c) { c.includeTimeInFilename = on; }); });
    form->addRow(m_includeTime);
    m_includeCamera = new QCheckBox(QStringLiteral("Include camera in filename"), naming);
    connect(m_includeCamera, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](auto& c) { c.includeCameraInFilename = on; }); });
    form->addRow(m_includeCamera);
    m_digits = new QSpinBox(naming);
    // The range has to come before the connect below. Raising the minimum moves the box from its
    // initial 0 to 3 and emits valueChanged, which would otherwise write 3 into the config while
    // the page is being built.
    m_digits->setRange(3, 5);
    m_digits->setSingleStep(1);
    m_digitsLabel = new TextLabel({}, TextStyles::font(TextStyle::body), Theme::textPrimary());
    connect(m_digits, &QSpinBox::valueChanged, this,
            [this](int value) { edit([value](auto& c) { c.sequenceDigits = value; }); });
    form->addRow(m_digitsLabel, m_digits);
    m_scope = makeMenu(kScopes, naming);
    connect(m_scope, &QComboBox::activated, this,
            [this](int i) { edit([i](auto& c) { c.sequenceScope = kScopes[i].value; }); });
    form->addRow(QStringLiteral("Sequence scope"), m_scope);
    auto* example = new RoundedPanel(6, naming);
    example->setFill(withOpacity(themeColor, 0.08));
    auto* exampleColumn = new QVBoxLayout(example);
    exampleColumn->setContentsMargins(8, 8, 8, 8);
    exampleColumn->setSpacing(6);
    exampleColumn->addWidget(new TextLabel(QStringLiteral("Preview"),
                                           TextStyles::systemFont(11, QFont::Medium),
                                           Theme::textSecondary(), example));
    m_example = new TextLabel({}, monospacedFont(12), themeColor, example);
    m_example->setObjectName(QStringLiteral("example"));
    exampleColumn->addWidget(m_example);
    m_examplePanel = example;
    form->addRow(example);
    addSection(QStringLiteral("File Naming"), naming);

    // ---- Behavior ----
    auto* behavior = new QWidget;
    form = makeForm(behavior);
    m_operationMode = makeMenu(kModes, behavior);
    connect(m_operationMode, &QComboBox::activated, this,
            [this](int i) { edit([i](auto& c) { c.operationMode = kModes[i].value; }); });
    form->addRow(QStringLiteral("Operation mode"), m_operationMode);
    m_operationNote = note({}, behavior);
    form->addRow(m_operationNote);
    // Makes a check box tied to one bool of the config. The member pointer is captured by value
    // because the inner lambda runs long after addSwitch has returned. The cast is unchecked, so
    // the parent must already have its layout from makeForm().
    const auto addSwitch = [&](QWidget* parent, const QString& title,
                               bool OrganizationConfig::*field) {
        auto* box = new QCheckBox(title, parent);
        connect(box, &QCheckBox::toggled, this,
                [this, field](bool on) { edit([field, on](auto& c) { c.*field = on; }); });
        static_cast<QFormLayout*>(parent->layout())->addRow(box);
        return box;
    };
    m_removeDuplicates =
        addSwitch(behavior, QStringLiteral("Remove duplicates during organization"),
                  &OrganizationConfig::removeDuplicatesDuringOrganize);
    m_keepPairs = addSwitch(behavior, QStringLiteral("Keep RAW+JPEG pairs together"),
                            &OrganizationConfig::keepRAWJPEGPairsTogether);
    m_separateVideos = addSwitch(behavior, QStringLiteral("Separate videos into _Videos/ tree"),
                                 &OrganizationConfig::separateVideos);
    m_sidecars = addSwitch(behavior, QStringLiteral("Handle sidecar files (.xmp, .aae, etc.)"),
                           &OrganizationConfig::handleSidecars);
    addSection(QStringLiteral("Behavior"), behavior);

    // ---- Files Without EXIF Date ----
    auto* noDate = new QWidget;
    form = makeForm(noDate);
    m_strategy = makeMenu(kStrategies, noDate);
    connect(m_strategy, &QComboBox::activated, this,
            [this](int i) { edit([i](auto& c) { c.noDateStrategy = kStrategies[i].value; }); });
    form->addRow(QStringLiteral("Strategy"), m_strategy);
    m_strategyNote = note({}, noDate);
    form->addRow(m_strategyNote);
    addSection(QStringLiteral("Files Without EXIF Date"), noDate);

    // ---- Event Detection ----
    auto* events = new QWidget;
    auto* eventColumn = new QVBoxLayout(events);
    eventColumn->setContentsMargins(16, 12, 16, 12);
    eventColumn->setSpacing(6);
    // The label and slider parameters are references to the member pointers, which this call
    // fills. Steps start at 1, so a gap cannot be dragged to zero. Here too setRange() moves the
    // value from 0 to 1 and emits, so the sliders are connected only after both calls.
    const auto addGap = [&](TextLabel*& label, QSlider*& slider, int steps, const QString& text) {
        label = new TextLabel({}, TextStyles::systemFont(12), Theme::textPrimary(), events);
        slider = new QSlider(Qt::Horizontal, events);
        slider->setRange(1, steps);
        slider->setSingleStep(1);
        slider->setPageStep(1);
        eventColumn->addWidget(label);
        eventColumn->addWidget(slider);
        eventColumn->addWidget(note(text, events));
    };
    addGap(m_timeGapLabel, m_timeGap, kTimeGapSteps,
           QStringLiteral("Photos separated by more than this time start a new event."));
    eventColumn->addSpacing(8);
    addGap(m_locationGapLabel, m_locationGap, kLocationGapSteps,
           QStringLiteral("Photos further apart than this distance start a new event."));
    // One step is half an hour, so position 3 gives 3 * 0.5 = 1.5 hours. The distance slider
    // counts hundreds of meters: position 5 gives 500. refresh() converts back and must use the
    // same factors.
    connect(m_timeGap, &QSlider::valueChanged, this,
            [this](int half) { edit([half](auto& c) { c.eventTimeGapHours = half * 0.5; }); });
    connect(m_locationGap, &QSlider::valueChanged, this, [this](int hundreds) {
        edit([hundreds](auto& c) { c.eventLocationGapMeters = hundreds * 100.0; });
    });
    addSection(QStringLiteral("Event Detection"), events);

    // ---- After Organization ----
    auto* after = new QWidget;
    // The returned form is not needed, but the call is: addSwitch adds its rows through
    // after->layout(), which would be null without it.
    makeForm(after);
    m_deleteEmpty = addSwitch(after, QStringLiteral("Delete empty folders in source"),
                              &OrganizationConfig::deleteEmptyFoldersAfter);
    m_verify = addSwitch(after, QStringLiteral("Verify file integrity after completion"),
                         &OrganizationConfig::verifyIntegrityAfter);
    addSection(QStringLiteral("After Organization"), after);

    // ---- Conflict Resolution ----
    auto* conflicts = new QWidget;
    form = makeForm(conflicts);
    m_conflicts = makeMenu(kResolutions, conflicts);
    connect(m_conflicts, &QComboBox::activated, this, [this](int i) {
        edit([i](auto& c) { c.conflictResolution = kResolutions[i].value; });
    });
    form->addRow(QStringLiteral("When files conflict"), m_conflicts);
    addSection(QStringLiteral("Conflict Resolution"), conflicts);

    // ---- Custom Template ----
    m_editor = new CustomTemplateView(state);
    m_editor->setContentsMargins(16, 12, 16, 12);
    addSection(QStringLiteral("Custom Template"), m_editor);

    // Headers and panels have no parent until they are placed here, and the page follows the order
    // of the addSection() calls.
    for (const Section& section : std::as_const(m_sections)) {
        column->addWidget(section.header);
        column->addWidget(section.body);
    }
    column->addStretch(1);

    // The buttons take their functions from m_callbacks because the callbacks parameter was moved
    // from in the initializer list. Back goes to the front of the bar and next to its end, around
    // whatever the bar already holds.
    m_back = makeWizardBackButton(m_callbacks.onBack, this);
    bar->insertWidget(0, m_back);
    m_next = makeWizardNextButton(QStringLiteral("Generate Preview"), themeColor,
                                  m_callbacks.onNext, this);
    m_next->setSymbol(QStringLiteral("eye"));
    bar->addWidget(m_next);

    // The first refresh() is called by hand, since the state may already hold a config and a scan
    // for which no signal will come.
    connect(&state, &OrganizeWizardState::configChanged, this, &OrganizeOptionsView::refresh);
    connect(&state, &OrganizeWizardState::scanResultChanged, this, &OrganizeOptionsView::refresh);
    refresh();
}

// Puts content in a rounded panel under a headline and appends the pair to m_sections. The panel
// becomes the parent of content, so hiding the body hides the controls with it. Placing the pair
// on the page is left to the constructor's loop.
OrganizeOptionsView::Section OrganizeOptionsView::addSection(const QString& title, QWidget* content)
{
    auto* header =
        new TextLabel(title, TextStyles::font(TextStyle::headline), Theme::textSecondary());
    header->setContentsMargins(4, 12, 0, 2);
    auto* panel = new RoundedPanel(10);
    panel->setFill(white(0.05));
    panel->setBorder(white(0.08));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    m_sections.append({header, panel});
    return m_sections.last();
}

QAbstractButton* OrganizeOptionsView::primaryButton() const
{
    return m_next;
}

// isHidden() asks about the header itself. isVisible() also depends on the parents and would be
// false for all headers until the window is shown, leaving the list empty.
QStringList OrganizeOptionsView::sectionTitles() const
{
    QStringList titles;
    for (const Section& section : m_sections)
        if (!section.header->isHidden())
            titles.append(section.header->text());
    return titles;
}

// The change is made on a copy, so the state gets one whole new config through setConfig(). Labels
// and notes are not touched here; they follow when configChanged arrives.
void OrganizeOptionsView::edit(const std::function<void(OrganizationConfig&)>& change)
{
    OrganizationConfig config = m_state.config();
    change(config);
    m_state.setConfig(std::move(config));
}

void OrganizeOptionsView::refresh()
{
    const OrganizationConfig& c = m_state.config();
    {
        const QList<QWidget*> controls{
            m_separator,      m_includeTime,   m_includeCamera,    m_digits,
            m_scope,          m_operationMode, m_removeDuplicates, m_keepPairs,
            m_separateVideos, m_sidecars,      m_strategy,         m_timeGap,
            m_locationGap,    m_deleteEmpty,   m_verify,           m_conflicts};
        // While blocked, setValue() and setChecked() cannot reach edit(). Otherwise a stored gap
        // of 1.3 hours would round to position 3 and be written back as 1.5, in the middle of this
        // method. QSignalBlocker cannot be copied, hence the shared pointers; the block's closing
        // brace releases them. A new control connected by toggled or valueChanged belongs in the
        // list above.
        QList<std::shared_ptr<QSignalBlocker>> blockers;
        for (QWidget* control : controls)
            blockers.append(std::make_shared<QSignalBlocker>(control));
        m_separator->setCurrentIndex(indexOf(kSeparators, c.separator));
        m_includeTime->setChecked(c.includeTimeInFilename);
        m_includeCamera->setChecked(c.includeCameraInFilename);
        m_digits->setValue(c.sequenceDigits);
        m_scope->setCurrentIndex(indexOf(kScopes, c.sequenceScope));
        m_operationMode->setCurrentIndex(indexOf(kModes, c.operationMode));
        m_removeDuplicates->setChecked(c.removeDuplicatesDuringOrganize);
        m_keepPairs->setChecked(c.keepRAWJPEGPairsTogether);
        m_separateVideos->setChecked(c.separateVideos);
        m_sidecars->setChecked(c.handleSidecars);
        m_strategy->setCurrentIndex(indexOf(kStrategies, c.noDateStrategy));
        // Takes the nearest step: 2.0 hours is position 4, and 250 meters, at 2.5, becomes 3
        // because lround takes halves away from zero. Results beyond the slider's range are held
        // at its ends.
        m_timeGap->setValue(int(std::lround(c.eventTimeGapHours * 2)));
        m_locationGap->setValue(int(std::lround(c.eventLocationGapMeters / 100)));
        m_deleteEmpty->setChecked(c.deleteEmptyFoldersAfter);
        m_verify->setChecked(c.verifyIntegrityAfter);
        m_conflicts->setCurrentIndex(indexOf(kResolutions, c.conflictResolution));
    }
    // The texts come from the config, not from the controls, so a gap of 1.3 hours is shown as 1.3
    // while its slider stands at 3.
    m_digitsLabel->setText(sequenceDigitsLabel(c.sequenceDigits));
    m_operationNote->setText(operationModeExplanation(c.operationMode));
    m_strategyNote->setText(noDateExplanation(c.noDateStrategy));
    m_timeGapLabel->setText(timeGapLabel(c.eventTimeGapHours));
    m_locationGapLabel->setText(locationGapLabel(c.eventLocationGapMeters));
    const std::optional<QString> example = exampleFilename(c, m_state.scanResult().get());
    // Without an example the panel goes and its text is emptied too, so no old name is left in the
    // label.
    m_examplePanel->setVisible(example.has_value());
    m_example->setText(example.value_or(QString()));

    // Header and body switch together, and sectionTitles() relies on the header's state.
    // eventBased shows section 3 and hides 6, while custom does the reverse. Hiding leaves the
    // config alone, so this method does not lose the gaps when the system changes.
    const bool events = showsEventDetection(c.system);
    const bool custom = c.system == OrganizationSystem::custom;
    m_sections.at(kEventSection).header->setVisible(events);
    m_sections.at(kEventSection).body->setVisible(events);
    m_sections.at(kCustomSection).header->setVisible(custom);
    m_sections.at(kCustomSection).body->setVisible(custom);
}

} // namespace orvanta
