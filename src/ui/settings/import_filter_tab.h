#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QGridLayout;
class QLineEdit;

namespace orvanta {

class AppState;
class SettingsForm;
class SwitchToggle;

// The "Import" tab: the minimum dimensions, skipped content, sidecar handling and skipped
// formats of AppState::filterSettings, each written in place. The number fields show and parse
// their number in the current locale when editing finishes: whatever parses is stored as it is
// (0 and negatives too); anything else is not written and the field shows the stored value
// again. The format grid shows `allFormats`; an extension skipped that it does not show stays
// skipped whatever its checkboxes do.
class ImportFilterTab : public QWidget {
    Q_OBJECT
public:
    // The formats the settings window offers, in this order.
    static QStringList defaultFormats();

    explicit ImportFilterTab(AppState& state, QStringList allFormats = defaultFormats(),
                             QWidget* parent = nullptr);

    void refresh();

    QLineEdit* minWidthField() const { return m_minWidth; }
    QLineEdit* minHeightField() const { return m_minHeight; }
    SwitchToggle* skipVideosSwitch() const { return m_skipVideos; }
    SwitchToggle* skipScreenshotsSwitch() const { return m_skipScreenshots; }
    SwitchToggle* sidecarSwitch() const { return m_sidecar; }
    // The checkbox of a lower-case extension of allFormats; null for another.
    QCheckBox* formatCheckbox(const QString& extension) const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commitNumber(QLineEdit* field, bool width);
    void layOutFormats();

    AppState& m_state;
    QStringList m_allFormats;
    SettingsForm* m_form;
    QLineEdit* m_minWidth;
    QLineEdit* m_minHeight;
    SwitchToggle* m_skipVideos;
    SwitchToggle* m_skipScreenshots;
    SwitchToggle* m_sidecar;
    QWidget* m_formatGrid;
    QGridLayout* m_formatLayout;
    QList<QCheckBox*> m_formats;
    int m_formatColumns = 0;
};

} // namespace orvanta
