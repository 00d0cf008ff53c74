#pragma once

#include <QString>
#include <QWidget>

namespace orvanta {

class ActionButton;
class AppState;
class TextLabel;

// The strip above the photo browser's content while listed photos were found without their
// files (in the viewer, the information panel or a move to the Trash): how many, and "Remove
// Missing Photos", which takes every listed photo whose file is gone off the list, its mark
// with it. Hidden while there are none.
class MissingPhotosBanner : public QWidget {
    Q_OBJECT
public:
    explicit MissingPhotosBanner(AppState& appState, QWidget* parent = nullptr);

    // "1 photo is missing from its folder", "3 photos are missing from their folders".
    static QString text(qsizetype count);

    ActionButton* removeButton() const { return m_remove; }
    // Takes the missing photos off the list; nothing while that runs.
    void removeMissing();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppState& m_appState;
    TextLabel* m_text;
    ActionButton* m_remove;
    bool m_removing = false;
};

} // namespace orvanta
