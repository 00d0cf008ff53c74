/*
 * Words the question asked before photos go to the Trash, passes it to DialogService and runs the
 * owner's callback if the move is chosen. The setters store the figures, the groups and the
 * callback; setPresented(true) builds the question from them, so figures and groups must be set
 * before it. A generation counter ties an answer to the presentation that asked for it.
 */
#include "ui/kit/trash_confirmation_alert.h"

#include "common/byte_count_formatter.h"
#include "common/plural.h"

#include <QPointer>

namespace orvanta {

namespace {

// Named groups and files in one question: enough to know them, never a wall of text.
constexpr qsizetype kGroupsNamed = 5;
// Together the two limits allow at most 20 file names in a question.
constexpr qsizetype kFilesNamed = 4;

QString kindOf(ComparisonMode mode)
{
    switch (mode) {
    case ComparisonMode::duplicateFiles:
        return QStringLiteral("exact copies");
    case ComparisonMode::similarPhotos:
        return QStringLiteral("similar photos");
    case ComparisonMode::seriesOfShots:
        return QStringLiteral("series of shots");
    }
    return {};
}

QString groupLine(const EmptiedGroup& group)
{
    // Positions count from 0, so 0 reads "Group 1"; a negative one marks a group without a number.
    const QString name = group.position >= 0 ? QStringLiteral("Group %1").arg(group.position + 1)
                                             : QStringLiteral("Smart Cleanup group");
    // mid() copes with shorter lists. Six names give the first four and "and 2 more".
    QString files = group.fileNames.mid(0, kFilesNamed).join(u", ");
    if (group.fileNames.size() > kFilesNamed)
        files += QStringLiteral(" and %1 more").arg(group.fileNames.size() - kFilesNamed);
    // The three texts are filled in by one arg() call, so a file name that itself contains "%2"
    // stays as it is.
    return QStringLiteral("\u2022 %1 (%2): %3").arg(name, kindOf(group.mode), files);
}

} // namespace

TrashConfirmationAlert::TrashConfirmationAlert(QObject* parent)
    : QObject(parent)
{
}

// A question already open keeps its old wording, since the figures are read when it is asked.
void TrashConfirmationAlert::setFigures(int itemCount, qint64 totalSize, int libraryCount,
                                        int fileCount)
{
    m_itemCount = itemCount;
    m_totalSize = totalSize;
    m_libraryCount = libraryCount;
    m_fileCount = fileCount;
}

void TrashConfirmationAlert::setEmptiedGroups(QList<EmptiedGroup> groups)
{
    m_emptied = std::move(groups);
}

void TrashConfirmationAlert::setOnConfirm(std::function<void()> onConfirm)
{
    m_onConfirm = std::move(onConfirm);
}

QString TrashConfirmationAlert::title()
{
    return QStringLiteral("Move to Trash");
}

QString TrashConfirmationAlert::emptiedGroupsWarning(const QList<EmptiedGroup>& emptied)
{
    if (emptied.isEmpty())
        return {};
    QString text = QStringLiteral("Warning: this moves every photo of ") +
                   counted(emptied.size(), u"group", u"groups") +
                   QStringLiteral(", keeping none of ") + nounFor(emptied.size(), u"it", u"them") +
                   u':';
    // With seven groups, five get a line of their own and the last line counts the other two.
    for (qsizetype i = 0; i < std::min(emptied.size(), kGroupsNamed); ++i)
        text += u'\n' + groupLine(emptied[i]);
    if (emptied.size() > kGroupsNamed)
        text += QStringLiteral("\n\u2022 and ") +
                counted(emptied.size() - kGroupsNamed, u"more group", u"more groups");
    return text;
}

QString TrashConfirmationAlert::message(int itemCount, qint64 totalSize, int libraryCount,
                                        int fileCount, const QList<EmptiedGroup>& emptied)
{
    QString text = QStringLiteral("Are you sure you want to move %1 to the Trash?\n\n")
                       .arg(counted(itemCount, u"photo", u"photos"));
    text += QStringLiteral("This will free approximately ") +
            ByteCountFormatter::string(totalSize) + u'.';
    // The wording follows where the photos come from. With no library photos it speaks of files,
    // even if both counts are 0; with 3 from the library and 2 from folders it lists both counts.
    if (libraryCount < 1)
        text += QStringLiteral("\n\nFiles will be moved to the system Trash.");
    else if (fileCount < 1)
        text += QStringLiteral("\n\nPhotos will be moved to the Trash.");
    else
        text += QStringLiteral(
                    "\n\n%1 from Photos Library (moved to Trash)\n%2 from folders (moved to Trash)")
                    .arg(libraryCount)
                    .arg(fileCount);
    if (!emptied.isEmpty())
        text += QStringLiteral("\n\n") + emptiedGroupsWarning(emptied);
    return text;
}

QuestionRequest TrashConfirmationAlert::request(int itemCount, qint64 totalSize, int libraryCount,
                                                int fileCount, const QList<EmptiedGroup>& emptied)
{
    QuestionRequest request;
    request.title = title();
    request.text = message(itemCount, totalSize, libraryCount, fileCount, emptied);
    // The answer comes back as a position in this list, and setPresented() takes 1 as consent, so
    // the order here and that check must change together. Cancel, at 0, is also the default.
    request.buttons = {QStringLiteral("Cancel"), QStringLiteral("Move to Trash")};
    request.defaultButton = 0;
    request.cancelButton = 0;
    request.destructive = true;
    return request;
}

void TrashConfirmationAlert::setPresented(bool presented)
{
    // Repeating the current state does nothing, so a second `true` does not ask twice.
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    // Closing raises the number as well as opening. If the alert opens as 1, closes as 2 and opens
    // again as 3, a late answer to the first question still carries 1 and is dropped.
    const int generation = ++m_generation;
    Q_EMIT presentedChanged(presented);
    if (!presented)
        return;

    QPointer<TrashConfirmationAlert> self(this);
    DialogService::instance().ask(
        request(m_itemCount, m_totalSize, m_libraryCount, m_fileCount, m_emptied),
        [self, generation](int chosen) {
            // An answer for an alert that is gone, or that the owner
            // already closed, confirms nothing.
            if (!self || self->m_generation != generation || !self->m_isPresented)
                return;
            // Copied first, because closing emits a signal whose receivers may replace the
            // callback or delete this alert. From then on the local copy alone is used.
            const auto onConfirm = self->m_onConfirm;
            // Closed before the callback runs, so the callback finds the alert dismissed and may
            // present it again.
            self->setPresented(false);
            if (chosen == 1 && onConfirm)
                onConfirm();
        });
}

} // namespace orvanta
