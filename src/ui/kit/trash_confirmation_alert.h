#pragma once

#include "common/dialog_service.h"
#include "state/emptied_groups.h"

#include <QObject>
#include <QString>

#include <functional>

namespace orvanta {

// The confirmation asked before marked items are moved to the Trash. The owner sets the figures,
// then shows it with setPresented(true); the alert sets itself back to false when it closes and
// calls onConfirm only for "Move to Trash".
class TrashConfirmationAlert : public QObject {
    Q_OBJECT
public:
    explicit TrashConfirmationAlert(QObject* parent = nullptr);

    void setFigures(int itemCount, qint64 totalSize, int libraryCount, int fileCount);
    // The groups the move would leave without a photo; the question names them.
    void setEmptiedGroups(QList<EmptiedGroup> groups);
    void setOnConfirm(std::function<void()> onConfirm);

    bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);

    static QString title();
    static QString message(int itemCount, qint64 totalSize, int libraryCount, int fileCount,
                           const QList<EmptiedGroup>& emptied = {});
    // The warning about groups left without a photo, naming them; empty when there are none.
    static QString emptiedGroupsWarning(const QList<EmptiedGroup>& emptied);
    // The question as the dialog service receives it: Cancel (the default) and Move to Trash.
    static QuestionRequest request(int itemCount, qint64 totalSize, int libraryCount, int fileCount,
                                   const QList<EmptiedGroup>& emptied = {});

Q_SIGNALS:
    void presentedChanged(bool presented);

private:
    int m_itemCount = 0;
    qint64 m_totalSize = 0;
    int m_libraryCount = 0;
    int m_fileCount = 0;
    QList<EmptiedGroup> m_emptied;
    std::function<void()> m_onConfirm;
    bool m_isPresented = false;
    int m_generation = 0;
};

} // namespace orvanta
