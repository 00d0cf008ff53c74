#pragma once

#include <QScrollArea>
#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace orvanta {

class TextLabel;

// A tab's grouped form: a column of sections, each a title over a rounded card holding its rows,
// padded on every edge and scrolling when the window is too short for it.
class SettingsForm : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);

    // A new section at the bottom; rows go into the returned layout of its card.
    QVBoxLayout* addSection(const QString& title);
    // Ends the column, so that the sections keep to the top.
    void finish();
    QWidget* content() const { return m_content; }
    // The width a section's rows get in a viewport of `viewportWidth`.
    static int rowWidth(int viewportWidth);

private:
    QWidget* m_content;
    QVBoxLayout* m_column;
};

namespace form {

// Texts of a form: plain text in the body font, or in the caption font and secondary colour.
TextLabel* bodyText(const QString& text, QWidget* parent);
TextLabel* captionText(const QString& text, QWidget* parent);

// A row of a label at the leading edge and a value in the secondary colour at the trailing edge;
// returns the value's label.
TextLabel* addValueRow(QBoxLayout* layout, const QString& label, const QString& value,
                       QWidget* parent);

} // namespace form
} // namespace orvanta
