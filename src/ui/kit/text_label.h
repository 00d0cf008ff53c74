#pragma once

#include "ui/kit/text_styles.h"

#include <QColor>
#include <QLabel>

namespace orvanta {

// A label for texts that may come from files or metadata: always plain text, never rich text or
// links, in a given font and colour.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(QWidget* parent = nullptr);
    TextLabel(const QString& text, const QFont& font, const QColor& color,
              QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const;
};

} // namespace orvanta
