#pragma once

class QDialog;

namespace orvanta {

// Opens `sheet` as a window of its own over the window it was made for (its parent; window-modal,
// or application-modal without one) and deletes it when it closes. On closing, the keys go back
// to that window, whatever the window manager does.
void openSheetWindow(QDialog& sheet);

} // namespace orvanta
