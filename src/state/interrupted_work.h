#pragma once

#include "common/dialog_service.h"

#include <QStringList>

#include <optional>

namespace orvanta {

// Long work that quitting would stop (a comparison, an import, a compression, an organisation):
// the question before quitting names it, Cancel its default, and the next launch says once that
// it was interrupted. Each piece of work is named as the words of a sentence ("a comparison").
namespace interruptedWork {

// Asks whether to quit while `running` runs; the first button quits.
QuestionRequest quitQuestion(const QStringList& running);
// Remembers for the next launch what quitting stopped (written at once, the quit may follow).
void record(const QStringList& running);
// What the last quit stopped, told once: the notice to show, and the record forgotten. Absent
// when nothing was stopped.
std::optional<QuestionRequest> takeNotice();

} // namespace interruptedWork

} // namespace orvanta
