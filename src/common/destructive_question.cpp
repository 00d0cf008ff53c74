/*
 * Fills in a two-button request whose default and cancel indexes are both 1, the place of Cancel
 * in the button list.
 */
#include "common/destructive_question.h"

namespace orvanta {

QuestionRequest destructiveQuestion(QString title, QString text, QString action)
{
    QuestionRequest request;
    request.title = std::move(title);
    request.text = std::move(text);
    request.buttons = {std::move(action), QStringLiteral("Cancel")};
    request.defaultButton = 1;
    request.cancelButton = 1;
    request.destructive = true;
    return request;
}

} // namespace orvanta
