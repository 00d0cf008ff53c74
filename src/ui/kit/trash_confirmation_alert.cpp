#include "ui/kit/trash_confirmation_alert.h"

#include "common/byte_count_formatter.h"

#include <QPointer>

namespace orvanta {

TrashConfirmationAlert::TrashConfirmationAlert(QObject* parent)
    : QObject(parent)
{
}

void TrashConfirmationAlert::setFigures(int itemCount, qint64 totalSize, int libraryCount,
                                        int fileCount)
{
    m_itemCount = itemCount;
    m_totalSize = totalSize;
    m_libraryCount = libraryCount;
    m_fileCount = fileCount;
}

void TrashConfirmationAlert::setOnConfirm(std::function<void()> onConfirm)
{
    m_onConfirm = std::move(onConfirm);
}

QString TrashConfirmationAlert::title()
{
    return QStringLiteral("Move to Trash");
}

QString TrashConfirmationAlert::message(int itemCount, qint64 totalSize, int libraryCount,
                                        int fileCount)
{
    QString text = QStringLiteral("Are you sure you want to move %1 %2 to the Trash?\n\n")
                       .arg(itemCount)
                       .arg(itemCount == 1 ? QStringLiteral("photo") : QStringLiteral("photos"));
    text += QStringLiteral("This will free approximately ") +
            ByteCountFormatter::string(totalSize) + u'.';
    if (libraryCount < 1)
        text += QStringLiteral("\n\nFiles will be moved to the system Trash.");
    else if (fileCount < 1)
        text += QStringLiteral("\n\nPhotos will be moved to the Trash.");
    else
        text += QStringLiteral(
                    "\n\n%1 from Photos Library (moved to Trash)\n%2 from folders (moved to Trash)")
                    .arg(libraryCount)
                    .arg(fileCount);
    return text;
}

QuestionRequest TrashConfirmationAlert::request(int itemCount, qint64 totalSize, int libraryCount,
                                                int fileCount)
{
    QuestionRequest request;
    request.title = title();
    request.text = message(itemCount, totalSize, libraryCount, fileCount);
    request.buttons = {QStringLiteral("Cancel"), QStringLiteral("Move to Trash")};
    request.defaultButton = 0;
    request.cancelButton = 0;
    request.destructive = true;
    return request;
}

void TrashConfirmationAlert::setPresented(bool presented)
{
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    const int generation = ++m_generation;
    Q_EMIT presentedChanged(presented);
    if (!presented)
        return;

    QPointer<TrashConfirmationAlert> self(this);
    DialogService::instance().ask(request(m_itemCount, m_totalSize, m_libraryCount, m_fileCount),
                                  [self, generation](int chosen) {
                                      // An answer for an alert that is gone, or that the owner
                                      // already closed, confirms nothing.
                                      if (!self || self->m_generation != generation ||
                                          !self->m_isPresented)
                                          return;
                                      const auto onConfirm = self->m_onConfirm;
                                      self->setPresented(false);
                                      if (chosen == 1 && onConfirm)
                                          onConfirm();
                                  });
}

} // namespace orvanta
