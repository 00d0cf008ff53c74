/*
 * Builds the comparison dialog and keeps its controls in step with the comparison settings held by
 * AppState. User input goes one way, from a control through write() into AppState; display goes
 * the other, from AppState's change signal through refresh() back to the controls, with their
 * signals blocked so that the two paths do not feed each other. The one value held back is the
 * starting matching level in m_startLevel, which overrides the stored level on screen until the
 * slider is moved or compare() writes it. Closing by button, Escape or Compare goes through
 * setPresented(), which tells listeners before the dialog ends. compare() closes the sheet first
 * and only then hands over to the question about marks and the comparison itself.
 */
#include "ui/review/compare_settings_sheet.h"

#include "comparison/display_names.h"
#include "state/app_state.h"
#include "state/mark_questions.h"
#include "state/settings_preferences.h"
#include "ui/kit/indicator_style.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/review/segmented_picker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta {

namespace {

// Callers whose text depends on the settings pass an empty string and keep the pointer, and
// refresh() fills it in; fixed hints are passed in whole and not kept.
TextLabel* note(const QString& text, QWidget* parent, TextStyle style = TextStyle::caption,
                const QColor& color = Theme::textSecondary())
{
    auto* label = new TextLabel(text, TextStyles::font(style), color, parent);
    label->setWordWrap(true);
    return label;
}

// The left margin of 20 puts a note under the label of the radio button or check box above it.
// Adding the widget to the row makes the holder its parent, whatever parent it was created with.
QWidget* indented(QWidget* widget, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(20, 0, 0, 0);
    row->addWidget(widget);
    return holder;
}

// The position in this array is also the button id in m_modes and the index into the constructor's
// symbols array. A new or moved mode has to be changed in both arrays and in the loops that count
// to 3.
constexpr ComparisonMode kModes[] = {ComparisonMode::duplicateFiles, ComparisonMode::similarPhotos,
                                     ComparisonMode::seriesOfShots};
// The position is the segment index of the method picker: the segments are created from entries 0
// to 2 in this order, activated() hands the index back, and refresh() searches here for the index
// to select.
constexpr ComparisonMethod kMethods[] = {ComparisonMethod::bitmaps, ComparisonMethod::histograms,
                                         ComparisonMethod::subjects};

} // namespace

// The values are seconds, for example 1 week = 7 × 86400 = 604800. Row numbers of the time gap box
// index straight into this list, so the box has to be filled from it in the same order. The list
// is built on the first call and shared afterwards, which is why a reference can be returned.
const QList<CompareSettingsSheet::TimeGapChoice>& CompareSettingsSheet::timeGapChoices()
{
    static const QList<TimeGapChoice> choices = {
        {QStringLiteral("5 seconds"), 5},    {QStringLiteral("10 seconds"), 10},
        {QStringLiteral("30 seconds"), 30},  {QStringLiteral("1 minute"), 60},
        {QStringLiteral("2 minutes"), 120},  {QStringLiteral("5 minutes"), 300},
        {QStringLiteral("15 minutes"), 900}, {QStringLiteral("30 minutes"), 1800},
        {QStringLiteral("1 hour"), 3600},    {QStringLiteral("4 hours"), 14400},
        {QStringLiteral("1 day"), 86400},    {QStringLiteral("1 week"), 604800},
    };
    return choices;
}

// The switch has no default branch, so a compiler that checks enum switches can point out a mode
// added without a text. The empty return after it covers a value outside the listed cases.
QString CompareSettingsSheet::modeDescription(ComparisonMode mode)
{
    switch (mode) {
    case ComparisonMode::duplicateFiles:
        return QStringLiteral("Find exact duplicate files by comparing file hashes. This is the "
                              "fastest and most accurate mode for detecting identical copies.");
    case ComparisonMode::similarPhotos:
        return QStringLiteral("Find visually similar photos using perceptual hashing and bitmap "
                              "comparison. Detects near-duplicates even if files differ in size "
                              "or format.");
    case ComparisonMode::seriesOfShots:
        return QStringLiteral("Find bursts and series of shots taken within a short time window. "
                              "Groups photos by capture time proximity.");
    }
    return {};
}

QString CompareSettingsSheet::methodDescription(ComparisonMethod method)
{
    switch (method) {
    case ComparisonMethod::bitmaps:
        return QStringLiteral("Resizes photos to small thumbnails and compares pixel data "
                              "directly. Works well for near-identical images with minor edits "
                              "or crops.");
    case ComparisonMethod::histograms:
        return QStringLiteral("Compares the color distribution of photos using histograms. "
                              "Effective for finding images with similar color palettes "
                              "regardless of composition.");
    case ComparisonMethod::subjects:
        return QStringLiteral("Uses on-device feature analysis to compare the primary subjects "
                              "in photos. Best for matching photos of the same person or "
                              "object.");
    }
    return {};
}

// Shown in smaller, paler type below the method's description; refresh() sets both texts from the
// same method, so a new method needs an entry in each function.
QString CompareSettingsSheet::methodSpeedNote(ComparisonMethod method)
{
    switch (method) {
    case ComparisonMethod::bitmaps:
        return QStringLiteral("Fast — scales linearly with photo count and bitmap size.");
    case ComparisonMethod::histograms:
        return QStringLiteral("Moderate — histogram computation is efficient but comparison is "
                              "O(n²) across groups.");
    case ComparisonMethod::subjects:
        return QStringLiteral("Slow — requires on-device feature analysis per photo. Best used "
                              "on smaller collections.");
    }
    return {};
}

QString CompareSettingsSheet::bitmapSizeNote(BitmapSize size)
{
    switch (size) {
    case BitmapSize::size16:
        return QStringLiteral("Fastest comparison, lowest precision. Good for finding obvious "
                              "duplicates in very large libraries.");
    case BitmapSize::size32:
        return QStringLiteral("Fast comparison with reasonable precision. Recommended starting "
                              "point for most workflows.");
    case BitmapSize::size48:
        return QStringLiteral("Balanced speed and accuracy. Catches subtle differences while "
                              "remaining performant.");
    case BitmapSize::size64:
        return QStringLiteral("High precision comparison. Recommended for finding "
                              "near-duplicates with minor edits.");
    case BitmapSize::size96:
        return QStringLiteral("Maximum precision, slowest comparison. Best for small collections "
                              "where accuracy is critical.");
    }
    return {};
}

// The order inside matters: each control is created and connected first, the boxes are laid out
// next, then the starting level is chosen, and refresh() comes last because it uses nearly every
// control pointer, and the header gives those no initial value.
CompareSettingsSheet::CompareSettingsSheet(AppState& appState, std::function<void()> onCompare,
                                           QWidget* parent)
    : QDialog(parent)
    , m_appState(appState)
    , m_onCompare(std::move(onCompare))
{
    setWindowTitle(QStringLiteral("Comparison Settings"));
    setWindowModality(Qt::WindowModal);
    // The size stays the same while boxes appear and disappear with the mode; the scroll area
    // between header and footer takes up the difference.
    setFixedSize(520, 620);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 14, 16, 14);
    header->addWidget(new TextLabel(QStringLiteral("Comparison Settings"),
                                    TextStyles::font(TextStyle::title2, QFont::DemiBold),
                                    Theme::textPrimary(), this));
    header->addStretch();
    auto* close = new QToolButton(this);
    close->setAutoRaise(true);
    close->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), Theme::textSecondary(), 18));
    close->setIconSize(QSize(18, 18));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &CompareSettingsSheet::cancel);
    header->addWidget(close);
    column->addLayout(header);
    auto* topLine = new QFrame(this);
    topLine->setFrameShape(QFrame::HLine);
    column->addWidget(topLine);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* boxes = new QVBoxLayout(body);
    boxes->setContentsMargins(16, 16, 16, 16);
    boxes->setSpacing(20);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // Comparison Mode.
    {
        auto* content = new QWidget(body);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(4, 4, 4, 4);
        // A button group is exclusive by default, so checking one mode unchecks the others, and
        // refresh() only has to check the right one.
        m_modes = new QButtonGroup(this);
        // Matched to kModes by position: entry i becomes the icon of the radio button for
        // kModes[i].
        const QString symbols[] = {QStringLiteral("doc.on.doc"),
                                   QStringLiteral("photo.on.rectangle.angled"),
                                   QStringLiteral("rectangle.stack")};
        for (int i = 0; i < 3; ++i) {
            auto* radio = new QRadioButton(displayName(kModes[i]), content);
            radio->setIcon(Symbols::icon(symbols[i], Theme::textPrimary(), 16));
            m_modes->addButton(radio, i);
            layout->addWidget(radio);
        }
        m_modeDescription = note(QString(), content);
        layout->addWidget(indented(m_modeDescription, content));
        // idClicked comes from clicks, not from setChecked(), and its id is the index given to
        // addButton(). The inner lambda may capture by reference because write() runs it before
        // returning.
        connect(m_modes, &QButtonGroup::idClicked, this,
                [this](int id) { write([&](ComparisonSettings& s) { s.mode = kModes[id]; }); });
        m_modeBox = box(QStringLiteral("Comparison Mode"), content);
    }
    // Comparison Method.
    {
        auto* content = new QWidget(body);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(12);
        m_method = new SegmentedPicker(QStringLiteral("Method"), content);
        m_method->setSegments({{displayName(kMethods[0]), {}},
                               {displayName(kMethods[1]), {}},
                               {displayName(kMethods[2]), {}}});
        connect(m_method, &SegmentedPicker::activated, this, [this](int index) {
            write([&](ComparisonSettings& s) { s.method = kMethods[index]; });
        });
        m_methodDescription = note(QString(), content);
        m_methodSpeed = note(QString(), content, TextStyle::caption2, Theme::textTertiary());
        layout->addWidget(m_method);
        layout->addWidget(m_methodDescription);
        layout->addWidget(m_methodSpeed);
        m_methodBox = box(QStringLiteral("Comparison Method"), content);
    }
    // Bitmap Settings.
    {
        auto* content = new QWidget(body);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(12);
        auto* sizeRow = new QHBoxLayout;
        sizeRow->addWidget(new TextLabel(QStringLiteral("Bitmap Size:"),
                                         TextStyles::font(TextStyle::body), Theme::textPrimary(),
                                         content));
        m_bitmapSize = new QComboBox(content);
        m_bitmapSize->setFixedWidth(200);
        m_bitmapSize->setAccessibleName(QStringLiteral("Size"));
        // Rows follow kAllBitmapSizes, so the row number handed to activated() indexes that array
        // directly. The raw value is stored as item data too, which is how refresh() finds the row
        // for a size. Both %1 marks take the same number: a raw value of 32 reads 32×32.
        for (BitmapSize size : kAllBitmapSizes)
            m_bitmapSize->addItem(QStringLiteral("%1\u00D7%1").arg(rawValue(size)), rawValue(size));
        connect(m_bitmapSize, &QComboBox::activated, this, [this](int index) {
            write([&](ComparisonSettings& s) { s.bitmapSize = kAllBitmapSizes[index]; });
        });
        sizeRow->addWidget(m_bitmapSize);
        sizeRow->addStretch();
        layout->addLayout(sizeRow);
        m_bitmapNote = note(QString(), content);
        layout->addWidget(m_bitmapNote);
        auto* blurRow = new QHBoxLayout;
        blurRow->addWidget(new TextLabel(QStringLiteral("Blur Radius:"),
                                         TextStyles::font(TextStyle::body), Theme::textPrimary(),
                                         content));
        m_blur = new QSlider(Qt::Horizontal, content);
        m_blur->setRange(0, 20); // half steps of 0 … 10
        // The slider counts in whole numbers, so position 7 is stored as a radius of 3.5.
        // valueChanged also fires when code moves the slider, unlike activated() on the combo
        // boxes, so refresh() has to block it.
        connect(m_blur, &QSlider::valueChanged, this, [this](int value) {
            write([&](ComparisonSettings& s) { s.blurRadius = value / 2.0; });
        });
        m_blurValue = new TextLabel(QString(), TextStyles::font(TextStyle::body),
                                    Theme::textPrimary(), content);
        m_blurValue->setFixedWidth(30);
        blurRow->addWidget(m_blur, 1);
        blurRow->addWidget(m_blurValue);
        layout->addLayout(blurRow);
        layout->addWidget(note(QStringLiteral("Smooth edges before comparison. Higher = more "
                                              "tolerant of minor differences."),
                               content));
        m_bitmapBox = box(QStringLiteral("Bitmap Settings"), content);
    }
    // Preprocessing.
    {
        auto* content = new QWidget(body);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(8);
        m_alignColors = new QCheckBox(QStringLiteral("Align Colors"), content);
        m_grayscale = new QCheckBox(QStringLiteral("Grayscale"), content);
        // toggled also fires on setChecked(), so this connection and the next depend on the signal
        // blockers in refresh().
        connect(m_alignColors, &QCheckBox::toggled, this,
                [this](bool on) { write([&](ComparisonSettings& s) { s.alignColors = on; }); });
        connect(m_grayscale, &QCheckBox::toggled, this,
                [this](bool on) { write([&](ComparisonSettings& s) { s.grayscale = on; }); });
        layout->addWidget(m_alignColors);
        layout->addWidget(indented(
            note(QStringLiteral("Normalize brightness and contrast before comparison."), content),
            content));
        layout->addWidget(m_grayscale);
        layout->addWidget(indented(
            note(QStringLiteral("Convert to grayscale. Faster, ignores color edits."), content),
            content));
        m_preprocessingBox = box(QStringLiteral("Preprocessing"), content);
    }
    // Matching Level.
    {
        auto* content = new QWidget(body);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(8);
        auto* row = new QHBoxLayout;
        row->addWidget(new TextLabel(QStringLiteral("Threshold:"),
                                     TextStyles::font(TextStyle::body), Theme::textPrimary(),
                                     content));
        m_matching = new QSlider(Qt::Horizontal, content);
        m_matching->setRange(0, 100);
        // The starting level has to be dropped before the write, since the change signal leads to
        // refresh(), which prefers m_startLevel. With a start of 85 and the slider moved to 90,
        // the reverse order would have refresh() put the slider back to 85.
        connect(m_matching, &QSlider::valueChanged, this, [this](int value) {
            m_startLevel.reset();
            write([&](ComparisonSettings& s) { s.matchingLevel = value; });
        });
        m_matchingValue = new TextLabel(QString(), TextStyles::font(TextStyle::body, QFont::Medium),
                                        Theme::textPrimary(), content);
        m_matchingValue->setFixedWidth(40);
        row->addWidget(m_matching, 1);
        row->addWidget(m_matchingValue);
        layout->addLayout(row);
        layout->addWidget(note(QStringLiteral("Higher = stricter matching (fewer but more "
                                              "accurate groups). Recommended: 85%+"),
                               content));
        m_matchingBox = box(QStringLiteral("Matching Level"), content);
    }
    // Time Gap.
    {
        auto* content = new QWidget(body);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(8);
        auto* row = new QHBoxLayout;
        row->addWidget(new TextLabel(QStringLiteral("Max gap:"), TextStyles::font(TextStyle::body),
                                     Theme::textPrimary(), content));
        m_timeGap = new QComboBox(content);
        m_timeGap->setFixedWidth(150);
        m_timeGap->setAccessibleName(QStringLiteral("Time Gap"));
        for (const TimeGapChoice& choice : timeGapChoices())
            m_timeGap->addItem(choice.label, choice.value);
        // activated() is sent only when the user picks a row, so the index is a valid position in
        // timeGapChoices() and never the -1 that refresh() may set.
        connect(m_timeGap, &QComboBox::activated, this, [this](int index) {
            write([&](ComparisonSettings& s) { s.timeGap = timeGapChoices().at(index).value; });
        });
        row->addWidget(m_timeGap);
        row->addStretch();
        layout->addLayout(row);
        m_timeGapNote = note(QString(), content);
        layout->addWidget(m_timeGapNote);
        m_timeGapBox = box(QStringLiteral("Time Gap"), content);
    }
    // box() appended the groups in the order they were built, and that order becomes the order on
    // screen.
    for (QWidget* groupBox : std::as_const(m_boxes))
        boxes->addWidget(groupBox);
    // Takes the spare height when few boxes are visible, so that they stay at the top instead of
    // spreading out.
    boxes->addStretch();

    auto* bottomLine = new QFrame(this);
    bottomLine->setFrameShape(QFrame::HLine);
    column->addWidget(bottomLine);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 12, 16, 12);
    // Two lists to compare need photos in both; the sheet says which one is missing.
    m_refusal = new QLabel(refusal(appState), this);
    m_refusal->setWordWrap(true);
    m_refusal->setVisible(!m_refusal->text().isEmpty());
    footer->addWidget(m_refusal, 1);
    footer->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a dialog are auto-default unless told otherwise, so a focused Cancel would
    // answer Return. With this off, Return on Cancel still goes to Compare, the default button.
    m_cancel->setAutoDefault(false);
    m_compare = new QPushButton(QStringLiteral("Compare"), this);
    m_compare->setDefault(true);
    m_compare->setAutoDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &CompareSettingsSheet::cancel);
    connect(m_compare, &QPushButton::clicked, this, &CompareSettingsSheet::compare);
    footer->addWidget(m_cancel);
    footer->addWidget(m_compare);
    // The button follows the refusal text read while the sheet is built; refresh() updates
    // neither, and compare() asks refusal() again when it runs.
    m_compare->setEnabled(m_refusal->text().isEmpty());
    column->addLayout(footer);

    // The matching level starts at the user's default (Settings › General), not wherever the
    // results' slider last left the current one; it is written when the user moves it or
    // compares, so that Cancel leaves the current results' level alone.
    if (const double level = preferences::defaultMatchingLevel();
        level != appState.comparisonSettings().matchingLevel)
        m_startLevel = level;
    // Changes made elsewhere while the sheet exists arrive here as well as its own. Naming this
    // sheet as receiver ends the connection when the sheet is destroyed.
    connect(&appState, &AppState::comparisonSettingsChanged, this, &CompareSettingsSheet::refresh);
    IndicatorStyle::applyTo(this);
    // Fills the notes created empty above and hides the boxes that do not apply, before the sheet
    // is first shown.
    refresh();
}

// Wraps the content in a titled group and records the group in m_boxes, which decides both the
// layout order and the order of visibleBoxes(). The group takes the content's former parent, and
// the layout then moves the content into the group. Callers keep the returned pointer to show or
// hide the whole box.
QWidget* CompareSettingsSheet::box(const QString& title, QWidget* content)
{
    auto* group = new QGroupBox(title, content->parentWidget());
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(content);
    m_boxes.append(group);
    return group;
}

// Changes one field on a fresh copy of the current settings and sets the whole copy back, so the
// other fields keep what AppState holds now, not what the controls show. The change runs before
// this returns, so callers may capture locals by reference.
void CompareSettingsSheet::write(const std::function<void(ComparisonSettings&)>& change)
{
    ComparisonSettings settings = m_appState.comparisonSettings();
    change(settings);
    m_appState.setComparisonSettings(settings);
}

// Copies the settings into the controls and writes nothing back. It runs once from the constructor
// and then on each settings change, including those caused by write(), so it sets every control
// again whichever field changed.
void CompareSettingsSheet::refresh()
{
    const ComparisonSettings& s = m_appState.comparisonSettings();
    // Without the blockers, setting a control would call write() again. Rounding makes that more
    // than wasted work: for a starting level of 84.6 the slider is set to 84, and its handler
    // would clear m_startLevel and store 84. The blockers last until the function returns.
    const QSignalBlocker b1(m_modes), b2(m_method), b3(m_bitmapSize), b4(m_blur), b5(m_alignColors),
        b6(m_grayscale), b7(m_matching), b8(m_timeGap);
    for (int i = 0; i < 3; ++i)
        if (kModes[i] == s.mode)
            m_modes->button(i)->setChecked(true);
    m_modeDescription->setText(modeDescription(s.mode));
    for (int i = 0; i < 3; ++i)
        if (kMethods[i] == s.method)
            m_method->setCurrentIndex(i);
    m_methodDescription->setText(methodDescription(s.method));
    m_methodSpeed->setText(methodSpeedNote(s.method));
    m_bitmapSize->setCurrentIndex(m_bitmapSize->findData(rawValue(s.bitmapSize)));
    m_bitmapNote->setText(bitmapSizeNote(s.bitmapSize));
    // The reverse of the slider's value / 2.0: a radius of 3.5 gives position 7. A radius between
    // half steps is rounded for the slider only; 3.3 gives 6.6 and so position 7, while the label
    // still reads 3.3.
    m_blur->setValue(static_cast<int>(std::lround(s.blurRadius * 2)));
    m_blurValue->setText(QString::asprintf("%.1f", s.blurRadius));
    m_alignColors->setChecked(s.alignColors);
    m_grayscale->setChecked(s.grayscale);
    // While m_startLevel is set it hides the stored level, so slider and label show the user's
    // default although AppState still holds another value. Both drop the fraction, so 84.6 shows
    // as 84%, but compare() writes the full value.
    const double level = m_startLevel.value_or(s.matchingLevel);
    m_matching->setValue(static_cast<int>(level));
    m_matchingValue->setText(QString::number(static_cast<int>(level)) + u'%');
    // Stays -1 when the stored gap is not one of the offered values, for example 90 seconds, and
    // the combo box then shows no selection instead of a wrong one. The stored gap is left as it
    // is until the user picks a row.
    int gap = -1;
    for (int i = 0; i < timeGapChoices().size(); ++i)
        if (timeGapChoices().at(i).value == s.timeGap)
            gap = i;
    m_timeGap->setCurrentIndex(gap);
    // The same gap serves two modes: for similar photos it limits which pairs are compared, for a
    // series it forms the groups. The second text is also set for duplicate files, where the box
    // is hidden.
    m_timeGapNote->setText(
        s.mode == ComparisonMode::similarPhotos
            ? QStringLiteral("Only compare photos taken within this time window.")
            : QStringLiteral("Photos taken within this gap are grouped as a "
                             "series."));

    // The mode box is always shown. Duplicate files add nothing to it, a series of shots adds Time
    // Gap, and similar photos add all the others, with Bitmap Settings only while the method is
    // bitmaps. Hidden boxes keep their values in the settings.
    const bool similar = s.mode == ComparisonMode::similarPhotos;
    m_methodBox->setVisible(similar);
    m_bitmapBox->setVisible(similar && s.method == ComparisonMethod::bitmaps);
    m_preprocessingBox->setVisible(similar);
    m_matchingBox->setVisible(similar);
    m_timeGapBox->setVisible(similar || s.mode == ComparisonMode::seriesOfShots);
}

// isHidden() tells whether a box itself was hidden, so the answer is right even before the sheet
// is on screen, when isVisible() would be false for each box. The cast relies on box() being the
// only place that adds to m_boxes, and it adds group boxes.
QStringList CompareSettingsSheet::visibleBoxes() const
{
    QStringList titles;
    for (QWidget* groupBox : m_boxes)
        if (!groupBox->isHidden())
            titles.append(static_cast<QGroupBox*>(groupBox)->title());
    return titles;
}

// A repeated value is ignored, so presentedChanged is sent once per change. Passing true sets the
// flag and sends the signal but does not open the dialog; the presenter does that. A sheet shown
// again after closing needs the flag raised first, or cancel() would return early and leave it
// open.
void CompareSettingsSheet::setPresented(bool presented)
{
    if (m_isPresented == presented)
        return;
    // Set before the signal, so a listener that reads isPresented() sees the new state and one
    // that calls back with the same value stops at the check above.
    m_isPresented = presented;
    Q_EMIT presentedChanged(presented);
    // The result code is Rejected after Compare too, so a presenter cannot tell Compare from
    // Cancel by it; the comparison is reported through onCompare.
    if (!presented)
        QDialog::done(QDialog::Rejected);
}

// Outside the two-list way of working the answer is empty, whatever the lists hold. Callers use
// the empty text as the sign that Compare is allowed, so each reason needs a text.
QString CompareSettingsSheet::refusal(const AppState& appState)
{
    if (appState.operatingMode() != OperatingMode::sideToSide)
        return {};
    const bool left = appState.leftPhotos().isEmpty();
    const bool right = appState.rightPhotos().isEmpty();
    if (left && right)
        return QStringLiteral("Both lists are empty. Add photos to the left and the right list "
                              "before comparing.");
    if (left)
        return QStringLiteral("The left list is empty. Add photos to it before comparing.");
    if (right)
        return QStringLiteral("The right list is empty. Add photos to it before comparing.");
    return {};
}

void CompareSettingsSheet::compare()
{
    // Checked again because the lists may have changed since the button was enabled, and because
    // this method is public and can be called without the button.
    if (!refusal(m_appState).isEmpty())
        return;
    // The flag is cleared before the presenter's action runs. The comparison replaces the
    // results and their marks: asked first, over the main window, while some are marked.
    if (const std::optional<double> level = std::exchange(m_startLevel, std::nullopt))
        write([&](ComparisonSettings& s) { s.matchingLevel = *level; });
    // The members are still read after this call, so a presentedChanged listener must not delete
    // the sheet on the spot; deleteLater() is fine.
    setPresented(false);
    // The action below captures a guarded pointer and a copy of m_onCompare instead of the sheet,
    // so it can run after the sheet is gone. If AppState is gone as well and there is no
    // onCompare, it does nothing.
    QPointer<AppState> state(&m_appState);
    markQuestions::beforeComparison(m_appState, [state, onCompare = m_onCompare] {
        if (onCompare)
            onCompare();
        else if (state)
            state->compareFromSheet();
    });
}

// Settings changed in the sheet stay changed, as they were written at once. Only an untouched
// starting level is left unwritten.
void CompareSettingsSheet::cancel()
{
    setPresented(false);
}

// Going through setPresented() makes sure listeners hear of the closing. With the flag already
// down that call would return without closing anything, so the base class ends the dialog instead.
void CompareSettingsSheet::reject()
{
    // Escape, and closing the window.
    if (m_isPresented)
        setPresented(false);
    else
        QDialog::reject();
}

} // namespace orvanta
