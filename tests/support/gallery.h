#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace orvanta::test {

// The folder every gallery picture goes to: <build>/ui-gallery, made on first use.
QString galleryFolder();

// Shows `widget` at its present size, lets it lay out and paint, and saves what it shows as
// <build>/ui-gallery/<name>.png, for looking at a screen without a display. A failure to grab
// or to write fails the current test.
void saveToGallery(QWidget& widget, const QString& name);

// The message box shown now (the last one opened when there are several); null when none is.
QMessageBox* shownMessageBox();

} // namespace orvanta::test
