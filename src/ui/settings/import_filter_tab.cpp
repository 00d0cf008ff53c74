/*
 * Edits the import filter settings of the application state: two number fields, three switches and
 * a grid of format checkboxes. The switches and checkboxes write at once through
 * modifyFilterSettings, while the number fields write through commitNumber when editing ends. The
 * state's change signal leads to refresh, which fills the controls without triggering new writes.
 * Separately, an event filter on the form's viewport watches for resizes and lets layOutFormats
 * fit the number of grid columns to the width.
 */
#include "ui/settings/import_filter_tab.h"

#include "state/app_state.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/switch_toggle.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvanta {

namespace {
// Used both as the least width of a checkbox and as the divisor for the number of columns; the two
// must agree for the columns to fit.
constexpr int kFormatColumnWidth = 80;
constexpr int kFieldWidth = 80;
} // namespace

// Spellings of one format, such as "jpeg" and "jpg", are separate entries, so each has its own
// checkbox and is skipped on its own. They are in lower case because formatCheckbox looks for an
// exact match.
QStringList ImportFilterTab::defaultFormats()
{
    return {"jpeg", "jpg", "png", "heif", "heic", "tiff", "tif", "bmp", "gif", "webp",
            "dng",  "cr2", "cr3", "nef",  "arw",  "orf",  "rw2", "raf", "pef", "srw"};
}

ImportFilterTab::ImportFilterTab(AppState& state, QStringList allFormats, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_allFormats(std::move(allFormats))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    // Kept because eventFilter and layOutFormats need the form's viewport after construction.
    m_form = form;
    outer->addWidget(form);
    QWidget* content = form->content();

    QVBoxLayout* dimensions = form->addSection(QStringLiteral("Minimum Dimensions"));
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(form::bodyText(QStringLiteral("Width:"), content));
    m_minWidth = new QLineEdit(content);
    sizeRow->addWidget(m_minWidth);
    sizeRow->addWidget(form::bodyText(QStringLiteral("×"), content));
    sizeRow->addWidget(form::bodyText(QStringLiteral("Height:"), content));
    m_minHeight = new QLineEdit(content);
    sizeRow->addWidget(m_minHeight);
    auto* pixels = form::bodyText(QStringLiteral("pixels"), content);
    pixels->setColor(Theme::textSecondary());
    sizeRow->addWidget(pixels);
    sizeRow->addStretch(1);
    dimensions->addLayout(sizeRow);
    dimensions->addWidget(form::captionText(
        QStringLiteral("Photos smaller than these dimensions will be skipped during import."),
        content));
    for (QLineEdit* field : {m_minWidth, m_minHeight}) {
        field->setFixedWidth(kFieldWidth);
        field->setAlignment(Qt::AlignRight);
        // Both fields share one handler; the flag tells commitNumber which of the two settings to
        // write.
        const bool width = field == m_minWidth;
        connect(field, &QLineEdit::editingFinished, this,
                [this, field, width] { commitNumber(field, width); });
    }

    QVBoxLayout* skip = form->addSection(QStringLiteral("Skip Content"));
    m_skipVideos = new SwitchToggle(QStringLiteral("Skip videos"), content);
    m_skipScreenshots = new SwitchToggle(QStringLiteral("Skip screenshots"), content);
    skip->addWidget(m_skipVideos);
    skip->addWidget(m_skipScreenshots);
    connect(m_skipVideos, &QAbstractButton::toggled, this, [this](bool on) {
        m_state.modifyFilterSettings([on](FilterSettings& f) { f.skipVideos = on; });
    });
    connect(m_skipScreenshots, &QAbstractButton::toggled, this, [this](bool on) {
        m_state.modifyFilterSettings([on](FilterSettings& f) { f.skipScreenshots = on; });
    });

    QVBoxLayout* sidecars = form->addSection(QStringLiteral("Sidecar Files"));
    m_sidecar = new SwitchToggle(
        QStringLiteral("Handle sidecar files (.xmp, .aae alongside source)"), content);
    sidecars->addWidget(m_sidecar);
    sidecars->addWidget(form::captionText(
        QStringLiteral(
            "When enabled, sidecar files are linked to their source photos and trashed together."),
        content));
    connect(m_sidecar, &QAbstractButton::toggled, this, [this](bool on) {
        m_state.modifyFilterSettings([on](FilterSettings& f) { f.enableSidecarHandling = on; });
    });

    QVBoxLayout* formats = form->addSection(QStringLiteral("Skip Formats"));
    formats->addWidget(form::captionText(
        QStringLiteral("Uncheck formats to exclude them during import:"), content));
    m_formatGrid = new QWidget(content);
    m_formatLayout = new QGridLayout(m_formatGrid);
    m_formatLayout->setContentsMargins(0, 0, 0, 0);
    m_formatLayout->setVerticalSpacing(4);
    m_formatLayout->setHorizontalSpacing(0);
    for (const QString& extension : m_allFormats) {
        auto* box = new QCheckBox(extension.toUpper(), m_formatGrid);
        box->setFont(TextStyles::font(TextStyle::caption));
        box->setMinimumWidth(kFormatColumnWidth);
        // The label is in upper case but the set of skipped formats is keyed in lower case, here
        // and in refresh.
        const QString stored = extension.toLower();
        connect(box, &QCheckBox::toggled, this, [this, stored](bool included) {
            m_state.modifyFilterSettings([&](FilterSettings& f) {
                // The set holds what is left out, so the box works in reverse: checking removes
                // the extension and unchecking inserts it.
                if (included)
                    f.skippedFormats.remove(stored);
                else
                    f.skippedFormats.insert(stored);
            });
        });
        // Boxes are appended in the order of m_allFormats, so one index serves both lists.
        // formatCheckbox and refresh depend on that.
        m_formats.append(box);
    }
    formats->addWidget(m_formatGrid);
    form->viewport()->installEventFilter(this);
    // The boxes are in no layout cell until this call. The column count starts at 0, which differs
    // from whatever is computed, so the first call places them all.
    layOutFormats();

    form->finish();
    connect(&state, &AppState::filterSettingsChanged, this, &ImportFilterTab::refresh);
    refresh();
}

// The comparison is case-sensitive, and if an extension is listed twice the first box is returned.
QCheckBox* ImportFilterTab::formatCheckbox(const QString& extension) const
{
    const qsizetype at = m_allFormats.indexOf(extension);
    return at < 0 ? nullptr : m_formats[at];
}

void ImportFilterTab::commitNumber(QLineEdit* field, bool width)
{
    // Cleared first, because after Return the field still has the focus, and refresh would take it
    // for one being edited and leave the typed text in place.
    field->setModified(false);
    bool ok = false;
    // Parsing follows the default locale, so "1,200" reads as 1200 in US English. An empty field
    // or "12px" fails and leaves the setting untouched.
    const qlonglong value = QLocale().toLongLong(field->text().trimmed(), &ok);
    if (ok)
        m_state.modifyFilterSettings(
            [&](FilterSettings& f) { (width ? f.minWidth : f.minHeight) = value; });
    refresh(); // the stored value, in the locale's format, whether or not it was written
}

// Fills the controls from the state. A number field is skipped only while it has the focus and
// holds typed changes; one that merely has the focus is updated.
void ImportFilterTab::refresh()
{
    const FilterSettings& settings = m_state.filterSettings();
    const QLocale locale;
    // A field that is being edited keeps what the user is typing.
    if (!m_minWidth->hasFocus() || !m_minWidth->isModified())
        m_minWidth->setText(locale.toString(qlonglong(settings.minWidth)));
    if (!m_minHeight->hasFocus() || !m_minHeight->isModified())
        m_minHeight->setText(locale.toString(qlonglong(settings.minHeight)));
    // The switches need blockers because setChecked emits toggled, which their handlers write to
    // the state. The number fields need none, as setText does not emit editingFinished.
    const QSignalBlocker blockVideos(m_skipVideos);
    const QSignalBlocker blockScreenshots(m_skipScreenshots);
    const QSignalBlocker blockSidecar(m_sidecar);
    m_skipVideos->setChecked(settings.skipVideos);
    m_skipScreenshots->setChecked(settings.skipScreenshots);
    m_sidecar->setChecked(settings.enableSidecarHandling);
    for (qsizetype i = 0; i < m_formats.size(); ++i) {
        // Each box is blocked just for its own update; otherwise filling the grid would edit the
        // very set being read.
        const QSignalBlocker block(m_formats[i]);
        m_formats[i]->setChecked(!settings.skippedFormats.contains(m_allFormats[i].toLower()));
    }
}

void ImportFilterTab::changeEvent(QEvent* event)
{
    // The fields hold numbers already formatted as text, so they must be written again: 1200 may
    // change from "1,200" to "1.200".
    if (event->type() == QEvent::LocaleChange)
        refresh();
    QWidget::changeEvent(event);
}

bool ImportFilterTab::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: the base class result is returned, so the viewport still handles
    // its own resize.
    if (watched == m_form->viewport() && event->type() == QEvent::Resize)
        layOutFormats();
    return QWidget::eventFilter(watched, event);
}

void ImportFilterTab::layOutFormats()
{
    // As many columns of at least 80 pixels as the card has room for (the viewport's width, as
    // the grid's own cannot shrink below its columns).
    const int viewport = m_form->viewport()->width();
    // A child widget that has not been laid out yet has Qt's default width of 100, so up to that
    // width 500 is assumed. The resize that follows brings the real width.
    const int available = SettingsForm::rowWidth(viewport > 100 ? viewport : 500);
    // A width of 410 gives 5 columns. Anything under 80 would give 0, which is raised to 1 because
    // the placement below divides by this number.
    const int columns = std::max(1, available / kFormatColumnWidth);
    // Many resizes leave the count as it was, and then the grid needs no rebuilding.
    if (columns == m_formatColumns)
        return;
    m_formatColumns = columns;
    // All boxes leave the layout before any is placed again, so none stays in an old cell. They
    // remain children of the grid widget and keep their state.
    for (QCheckBox* box : m_formats)
        m_formatLayout->removeWidget(box);
    // Fills row by row: with 5 columns, the box at index 7 goes to row 1, column 2.
    for (qsizetype i = 0; i < m_formats.size(); ++i)
        m_formatLayout->addWidget(m_formats[i], int(i / columns), int(i % columns));
}

} // namespace orvanta
