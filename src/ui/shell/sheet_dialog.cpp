#include "ui/shell/sheet_dialog.h"

#include "ui/kit/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace orvanta {

SheetDialog::SheetDialog(QWidget* content, QWidget* parent)
    : QDialog(parent)
    , m_content(content)
{
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    content->setParent(this);
    column->addWidget(content);
}

void SheetDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::backgroundGradient(Screen::welcome).over(rect()));
    p.fillRect(rect(), white(0.04));
}

} // namespace orvanta
