/*
 * Sets a dialog's lifetime, modality and focus hand-back before open(), which returns at once.
 */
#include "ui/kit/sheet_window.h"

#include <QDialog>

namespace orvanta {

void openSheetWindow(QDialog& sheet)
{
    // Qt deletes the sheet itself, so it must come from new.
    sheet.setAttribute(Qt::WA_DeleteOnClose);
    QWidget* window = sheet.parentWidget();
    sheet.setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    if (window) {
        QObject::connect(&sheet, &QDialog::finished, window, [window] {
            if (window->isVisible())
                window->activateWindow();
        });
    }
    sheet.open();
}

} // namespace orvanta
