/*
 * Turns widgets into PNG files in the build's gallery folder and looks up the visible message box
 * among the top-level windows.
 */
#include "support/gallery.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace orvanta::test {

QString galleryFolder()
{
    const QString folder = QStringLiteral(ORVANTA_GALLERY_DIR);
    QDir().mkpath(folder);
    return folder;
}

void saveToGallery(QWidget& widget, const QString& name)
{
    widget.show();
    QApplication::processEvents();
    const QPixmap shot = widget.grab();
    // A failed assertion leaves only this function, so the calling test goes on unless it checks
    // for the failure itself.
    ASSERT_FALSE(shot.isNull()) << name.toStdString();
    const QString path = galleryFolder() + u'/' + name + QStringLiteral(".png");
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
}

QMessageBox* shownMessageBox()
{
    QMessageBox* box = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<QMessageBox*>(window); shown && shown->isVisible())
            box = shown;
    return box;
}

} // namespace orvanta::test
