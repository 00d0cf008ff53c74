#pragma once

#include <QDialog>

namespace orvanta {

// A sheet of the main window: a window-modal dialog on the dark theme around one content
// widget, opened with open() so that nothing waits for it. Deletes itself when closed. It stays
// in front of its window: whenever that window comes forward (shown after the sheet at launch,
// or clicked while blocked), the sheet is raised and activated above it.
class SheetDialog : public QDialog {
    Q_OBJECT
public:
    SheetDialog(QWidget* content, QWidget* parent);

    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bringToFront();

    QWidget* m_content;
    bool m_bringingToFront = false;
};

} // namespace orvanta
