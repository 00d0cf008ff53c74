#pragma once

#include "common/dialog_service.h"

#include <QString>

namespace orvanta {

// A question before something that cannot be taken back: `action` and Cancel, with Cancel the
// button that Return and Escape choose.
QuestionRequest destructiveQuestion(QString title, QString text, QString action);

} // namespace orvanta
