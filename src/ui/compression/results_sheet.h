#pragma once

#include "compression/results_summary.h"
#include "compression/trash_originals.h"

#include <QDialog>
#include <QPointer>

#include <QSet>

#include <functional>
#include <memory>

class QListView;

namespace orvanta {

class ActionButton;
class TextLabel;

// The sheet at the end of a compression batch, for photos and videos alike: what was saved,
// one row per item (its copy's sizes, or why it was skipped or failed), and the originals of
// the good copies to the Trash after a confirmation, their copies shown in the file manager, or
// Done. The sheet changes no file itself: the move is the screen's, through the callback.
class ResultsSheet : public QDialog {
    Q_OBJECT
public:
    ResultsSheet(ResultsSheetContent content, std::function<void()> onMoveOriginalsToTrash,
                 std::function<void()> onDone, QWidget* parent = nullptr);
    ~ResultsSheet() override;

    // A sheet over `parent`, opened window-modal and deleted once closed.
    static ResultsSheet* present(ResultsSheetContent content,
                                 std::function<void()> onMoveOriginalsToTrash,
                                 std::function<void()> onDone, QWidget* parent);
    // Hides and deletes the sheet held in `sheet`, if any, and forgets it.
    static void dismiss(QPointer<ResultsSheet>& sheet);

    const ResultsSheetContent& content() const { return m_content; }
    ActionButton* trashButton() const { return m_trashButton; }
    ActionButton* revealButton() const { return m_revealButton; }
    ActionButton* doneButton() const { return m_doneButton; }
    QListView* resultList() const { return m_list; }
    QString summaryText() const;
    // True while the confirmation is asked.
    bool showTrashConfirm() const { return m_showTrashConfirm; }

    // The row colours of each status.
    static QColor statusColor(ResultsSheetRow::Status status, ResultsSheetContent::Kind kind);
    static QString statusSymbol(ResultsSheetRow::Status status);

    // Dismissing the sheet (Escape, closing its window) is Done.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void askToMoveOriginals();
    void reveal();

    ResultsSheetContent m_content;
    std::function<void()> m_onMoveOriginalsToTrash;
    std::function<void()> m_onDone;
    bool m_showTrashConfirm = false;
    TextLabel* m_summary = nullptr;
    QListView* m_list = nullptr;
    ActionButton* m_trashButton = nullptr;
    ActionButton* m_revealButton = nullptr;
    ActionButton* m_doneButton = nullptr;
};

// The sheet's Trash action of a screen: moves `originals` to the Trash unless a move is already
// under way (`busy`, the screen's flag), then `done` hears the ids moved, at once and with none
// when there is nothing to move. A screen closed before the move ends drops the answer.
void moveOriginalsFromSheet(QList<TrashableOriginal> originals,
                            const std::shared_ptr<TrashService>& trash, QObject* screen, bool& busy,
                            std::function<void(const QSet<QString>&)> done);

} // namespace orvanta
