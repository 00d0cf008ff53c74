#pragma once

#include "ui/review/review_texts.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace orvanta {

class CapsuleLabel;
class TextLabel;
class ValueLabel;

// The facts under one picture of the face-to-face review: the status badges, the file rows,
// the file-size note and, when asked for, the camera rows; values that differ from the other
// photo's metadata are red.
class MetadataColumn : public QWidget {
    Q_OBJECT

public:
    explicit MetadataColumn(QWidget* parent = nullptr);

    void setContent(const MetadataColumnContent& content);
    const MetadataColumnContent& content() const { return m_content; }

    CapsuleLabel* markedBadge() const { return m_marked; }
    CapsuleLabel* lockedBadge() const { return m_locked; }
    TextLabel* sizeNote() const { return m_note; }
    // The value labels of the file rows and of the camera rows, in order (hidden ones included).
    const QList<ValueLabel*>& rowValues() const { return m_values; }
    const QList<ValueLabel*>& cameraValues() const { return m_cameraValues; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row {
        QWidget* row;
        TextLabel* label;
        ValueLabel* value;
    };
    Row makeRow(QVBoxLayout* into);
    static void fill(const Row& row, const MetadataRow& content);

    MetadataColumnContent m_content;
    bool m_filled = false;
    CapsuleLabel* m_marked;
    CapsuleLabel* m_locked;
    QList<Row> m_rows;
    QList<Row> m_cameraRows;
    QList<ValueLabel*> m_values;
    QList<ValueLabel*> m_cameraValues;
    TextLabel* m_note;
    QWidget* m_cameraDivider;
};

} // namespace orvanta
