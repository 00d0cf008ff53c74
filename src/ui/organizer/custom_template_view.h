#pragma once

#include "organizer/folder_template_engine.h"
#include "organizer/organize_wizard_state.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLineEdit;

namespace orvanta {

class TextLabel;

// A token's chip: the token in a small monospaced capsule; its tooltip says what it stands for.
class TokenChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit TokenChip(const FolderTemplateEngine::TokenInfo& token, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Edits the folder and file templates of the wizard's settings: two fields, token chips that
// append to them, four presets, and a live preview on the scan's first file. Every edit goes
// straight into the wizard's settings.
class CustomTemplateView : public QWidget {
    Q_OBJECT
public:
    struct Preset {
        QString title;
        QString folderPattern;
        QString filePattern;
    };
    struct Preview {
        QString folder;
        QString file;
        QString fullPath;
        friend bool operator==(const Preview&, const Preview&) = default;
    };

    static const QList<Preset>& presets();
    // "4-digit year — e.g., 2019".
    static QString chipTooltip(const FolderTemplateEngine::TokenInfo& token);
    // The templates applied to `sample` by the template engine itself, nothing cached.
    static Preview livePreview(const OrganizationConfig& config, const FileAnalysis& sample);

    explicit CustomTemplateView(OrganizeWizardState& state, QWidget* parent = nullptr);

    QLineEdit* folderField() const { return m_folderField; }
    QLineEdit* fileField() const { return m_fileField; }
    QList<TokenChip*> folderChips() const { return m_folderChips; }
    QList<TokenChip*> fileChips() const { return m_fileChips; }
    QAbstractButton* presetButton(const QString& title) const;
    // Null when hidden.
    QGroupBox* previewBox() const;
    const Preview& shownPreview() const { return m_shownPreview; }

private:
    void refresh();
    void appendToken(bool folder, const QString& token);

    OrganizeWizardState& m_state;
    QLineEdit* m_folderField;
    QLineEdit* m_fileField;
    QList<TokenChip*> m_folderChips;
    QList<TokenChip*> m_fileChips;
    QList<QAbstractButton*> m_presetButtons;
    QGroupBox* m_previewBox;
    TextLabel* m_previewFolder;
    TextLabel* m_previewFile;
    TextLabel* m_previewFull;
    Preview m_shownPreview;
};

} // namespace orvanta
