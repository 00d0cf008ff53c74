#pragma once

#include <QDialog>

namespace orvanta {

// A sheet of the main window: a window-modal dialog on the dark theme around one content
// widget, opened with open() so that nothing waits for it. Deletes itself when closed.
class SheetDialog : public QDialog {
    Q_OBJECT
public:
    SheetDialog(QWidget* content, QWidget* parent);

    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
};

} // namespace orvanta
