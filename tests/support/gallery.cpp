#include "support/gallery.h"

#include <QApplication>
#include <QDir>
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
    ASSERT_FALSE(shot.isNull()) << name.toStdString();
    const QString path = galleryFolder() + u'/' + name + QStringLiteral(".png");
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
}

} // namespace orvanta::test
