/*
 * Edits the folder and file patterns held in the wizard's state and previews their effect. Typing,
 * clicking a chip and picking a preset all work alike: copy the current settings, change the copy,
 * and hand it to setConfig(). The state's change signals run refresh(), which brings the fields
 * and the preview in line with the state. The fields are therefore a view of the state, and new
 * ways of editing should go through setConfig() as well.
 */
#include "ui/organizer/custom_template_view.h"

#include "ui/kit/action_button.h"
#include "ui/kit/shapes.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/organizer/flow_layout.h"
#include "ui/organizer/wizard_step.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// Builds one wrapping row of chips and appends them to `chips` in token order, so the caller can
// connect them. The widgets belong to `parent` through the Qt object tree.
QWidget* chipFlow(const QList<FolderTemplateEngine::TokenInfo>& tokens, QList<TokenChip*>& chips,
                  QWidget* parent)
{
    auto* flow = new QWidget(parent);
    auto* layout = new FlowLayout(4, flow);
    for (const auto& token : tokens) {
        auto* chip = new TokenChip(token, flow);
        layout->addWidget(chip);
        chips.append(chip);
    }
    // Preferred lets the flow become narrower than its one-row size hint, and the flag tells the
    // surrounding layout that the height follows from the width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    flow->setSizePolicy(policy);
    return flow;
}

} // namespace

// ---- TokenChip ----

TokenChip::TokenChip(const FolderTemplateEngine::TokenInfo& token, QWidget* parent)
    : QAbstractButton(parent)
{
    // The text is more than a label: a click appends it to the pattern, so it has to be the token
    // exactly.
    setText(token.token);
    setToolTip(CustomTemplateView::chipTooltip(token));
    setCursor(Qt::PointingHandCursor);
    // A click on a chip leaves the keyboard focus where it was, for instance in the field being
    // edited.
    setFocusPolicy(Qt::NoFocus);
    setFont(monospacedFont(10));
}

QSize TokenChip::sizeHint() const
{
    // Leaves 6 pixels at each side and 2 above and below the centred text: a token measuring 40 by
    // 13 makes a chip of 52 by 17.
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 12, metrics.height() + 4);
}

void TokenChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box(rect());
    painter.fillPath(Shapes::capsule(box), white(isDown() ? 0.14 : 0.07));
    painter.setPen(QPen(white(0.12), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Shapes::capsule(box.adjusted(0.5, 0.5, -0.5, -0.5)));
    painter.setPen(Theme::textPrimary());
    painter.drawText(box, Qt::AlignCenter, text());
}

// ---- CustomTemplateView ----

const QList<CustomTemplateView::Preset>& CustomTemplateView::presets()
{
    // Built on the first call and shared afterwards. Titles have to differ, since they become the
    // button texts that presetButton() searches.
    static const QList<Preset> list = {
        {QStringLiteral("Date-based"), QStringLiteral("{year}/{year}-{month}"),
         QStringLiteral("{date}_{time}_{camera_short}_{seq}")},
        {QStringLiteral("Camera-based"), QStringLiteral("{camera_short}/{year}/{year}-{month}"),
         QStringLiteral("{date}_{time}_{seq}")},
        {QStringLiteral("Simple"), QStringLiteral("{date}"), QStringLiteral("{date}_{time}_{seq}")},
        {QStringLiteral("Original names"), QStringLiteral("{year}/{year}-{month}"),
         QStringLiteral("{original_name}")},
    };
    return list;
}

QString CustomTemplateView::chipTooltip(const FolderTemplateEngine::TokenInfo& token)
{
    return token.description + QStringLiteral(" \u2014 e.g., ") + token.example;
}

CustomTemplateView::Preview CustomTemplateView::livePreview(const OrganizationConfig& config,
                                                            const FileAnalysis& sample)
{
    Preview preview;
    // The underscore conversion works on the pattern, before any value is filled in. Sanitizing
    // comes last, so it also covers the text that the sample's values bring into the path.
    const QString converted =
        FolderTemplateEngine::convertUnderscores(config.folderTemplate.pattern, config);
    preview.folder = FolderTemplateEngine::sanitizeFolderPath(
        FolderTemplateEngine::applyFolderTokens(converted, sample, nullptr), config);
    preview.file =
        FolderTemplateEngine::generateFilename(config.fileTemplate.pattern, sample, 1, config);
    preview.fullPath = preview.folder + u'/' + preview.file;
    return preview;
}

CustomTemplateView::CustomTemplateView(OrganizeWizardState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("customTemplate"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Builds one heading, field and chip row. The `folder` flag selects the pattern that is
    // edited, the tokens on offer and the list that keeps the chips.
    const auto section = [this, column](const QString& heading, const QString& placeholder,
                                        bool folder) {
        auto* part = new QVBoxLayout;
        part->setSpacing(6);
        part->addWidget(new TextLabel(heading, TextStyles::systemFont(12, QFont::DemiBold),
                                      Theme::textPrimary(), this));
        auto* field = new QLineEdit(this);
        field->setPlaceholderText(placeholder);
        field->setFont(monospacedFont(12));
        // textEdited fires only for the user's own input, not for setText(), so writing to the
        // field in refresh() does not come back here as an edit.
        connect(field, &QLineEdit::textEdited, this, [this, folder](const QString& text) {
            OrganizationConfig config = m_state.config();
            (folder ? config.folderTemplate.pattern : config.fileTemplate.pattern) = text;
            m_state.setConfig(std::move(config));
        });
        part->addWidget(field);
        // The folder pattern offers folder tokens only; the file pattern offers the file tokens
        // first and the folder tokens after them.
        QList<FolderTemplateEngine::TokenInfo> tokens = FolderTemplateEngine::folderTokens();
        if (!folder)
            tokens = FolderTemplateEngine::fileTokens() + tokens;
        QList<TokenChip*>& chips = folder ? m_folderChips : m_fileChips;
        part->addWidget(chipFlow(tokens, chips, this));
        // Goes through the whole member list, which holds just this section's chips because the
        // lambda runs once for each list. A second run for the same list would connect the earlier
        // chips twice.
        for (TokenChip* chip : std::as_const(chips))
            connect(chip, &QAbstractButton::clicked, this,
                    [this, folder, chip] { appendToken(folder, chip->text()); });
        column->addLayout(part);
        return field;
    };
    m_folderField =
        section(QStringLiteral("Folder Template"), QStringLiteral("Folder pattern"), true);
    m_folderField->setObjectName(QStringLiteral("folderPattern"));
    m_fileField = section(QStringLiteral("File Template"), QStringLiteral("File pattern"), false);
    m_fileField->setObjectName(QStringLiteral("filePattern"));

    auto* presetRow = new QHBoxLayout;
    presetRow->setSpacing(8);
    presetRow->addWidget(new TextLabel(QStringLiteral("Presets:"), TextStyles::systemFont(11),
                                       Theme::textSecondary(), this));
    for (const Preset& preset : presets()) {
        auto* button = new ActionButton(preset.title, ActionButton::Style::bordered,
                                        ActionButton::ControlSize::small, this);
        button->setObjectName(QStringLiteral("preset:") + preset.title);
        // Both patterns change in one setConfig() call, so the state does not pass through a mix
        // of the old and the new preset.
        connect(button, &QAbstractButton::clicked, this, [this, preset] {
            OrganizationConfig config = m_state.config();
            config.folderTemplate.pattern = preset.folderPattern;
            config.fileTemplate.pattern = preset.filePattern;
            m_state.setConfig(std::move(config));
        });
        presetRow->addWidget(button);
        m_presetButtons.append(button);
    }
    presetRow->addStretch(1);
    column->addLayout(presetRow);

    m_previewBox = new QGroupBox(QStringLiteral("Live Preview"), this);
    m_previewBox->setObjectName(QStringLiteral("livePreview"));
    auto* lines = new QVBoxLayout(m_previewBox);
    lines->setContentsMargins(4, 4, 4, 4);
    lines->setSpacing(4);
    const QFont mono = monospacedFont(11);
    m_previewFolder = new TextLabel({}, mono, Theme::textPrimary(), m_previewBox);
    m_previewFile = new TextLabel({}, mono, Theme::textPrimary(), m_previewBox);
    m_previewFull = new TextLabel({}, mono, Theme::textSecondary(), m_previewBox);
    for (TextLabel* line : {m_previewFolder, m_previewFile, m_previewFull})
        lines->addWidget(line);
    column->addWidget(m_previewBox);

    connect(&state, &OrganizeWizardState::configChanged, this, &CustomTemplateView::refresh);
    connect(&state, &OrganizeWizardState::scanResultChanged, this, &CustomTemplateView::refresh);
    // Has to come last: refresh() uses the fields, the preview box and its three labels.
    refresh();
}

QAbstractButton* CustomTemplateView::presetButton(const QString& title) const
{
    for (QAbstractButton* button : m_presetButtons)
        if (button->text() == title)
            return button;
    return nullptr;
}

// isVisibleTo() tells whether the box would show if this view did, so the answer does not depend
// on the view being on screen. Its parameter is not const, hence the cast.
QGroupBox* CustomTemplateView::previewBox() const
{
    return m_previewBox->isVisibleTo(const_cast<CustomTemplateView*>(this)) ? m_previewBox
                                                                            : nullptr;
}

// Adds the token at the end of the pattern, wherever the caret is: "{year}" followed by a click on
// "{month}" gives "{year}{month}".
void CustomTemplateView::appendToken(bool folder, const QString& token)
{
    OrganizationConfig config = m_state.config();
    (folder ? config.folderTemplate.pattern : config.fileTemplate.pattern) += token;
    m_state.setConfig(std::move(config));
}

void CustomTemplateView::refresh()
{
    const OrganizationConfig& config = m_state.config();
    // A field keeps its caret while the user types; only other changes are written into it.
    if (m_folderField->text() != config.folderTemplate.pattern)
        m_folderField->setText(config.folderTemplate.pattern);
    if (m_fileField->text() != config.fileTemplate.pattern)
        m_fileField->setText(config.fileTemplate.pattern);
    const std::shared_ptr<const ScanResult>& result = m_state.scanResult();
    // There may be no scan result yet, or a scan that found no files; both hide the preview.
    const bool hasSample = result && !result->files.isEmpty();
    m_previewBox->setVisible(hasSample);
    if (!hasSample) {
        // Cleared so that shownPreview() does not return values from an earlier scan while the box
        // is hidden.
        m_shownPreview = {};
        return;
    }
    m_shownPreview = livePreview(config, result->files.first());
    m_previewFolder->setText(QStringLiteral("Folder: ") + m_shownPreview.folder);
    m_previewFile->setText(QStringLiteral("File: ") + m_shownPreview.file);
    m_previewFull->setText(QStringLiteral("Full path: ") + m_shownPreview.fullPath);
}

} // namespace orvanta
