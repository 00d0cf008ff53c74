/*
 * Turns the names of running work into the question asked before quitting and, through one key in
 * the user defaults, into a notice for the next launch. The quit path asks with quitQuestion and
 * stores the names with record; the next launch calls takeNotice, which reads and erases them.
 * Both texts join the names with the same helpers.
 */
#include "state/interrupted_work.h"

#include "common/destructive_question.h"
#include "common/user_defaults.h"

namespace orvanta::interruptedWork {

namespace {

const QString kKey = QStringLiteral("interruptedWork");

// "a comparison", "a comparison and an import", "a, b and c".
QString spoken(const QStringList& names)
{
    // An empty list gives an empty string here, so `last` below is reached only with two names or
    // more.
    if (names.size() <= 1)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           names.last();
}

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

QuestionRequest quitQuestion(const QStringList& running)
{
    const bool one = running.size() == 1;
    return destructiveQuestion(
        QStringLiteral("Quit Orvanta?"),
        capitalised(spoken(running)) +
            (one ? QStringLiteral(" is still running. Quitting stops it, and what it has "
                                  "not finished is lost.")
                 : QStringLiteral(" are still running. Quitting stops them, and what they "
                                  "have not finished is lost.")),
        QStringLiteral("Quit"));
}

void record(const QStringList& running)
{
    UserDefaults::setValue(kKey, running);
    UserDefaults::sync();
}

std::optional<QuestionRequest> takeNotice()
{
    const QStringList stopped = UserDefaults::value(kKey).toStringList();
    // An absent key means no quit was recorded, so nothing is erased or written.
    if (!UserDefaults::contains(kKey))
        return std::nullopt;
    // Erased before the notice is built, and even for an empty list, so a second call finds
    // nothing to tell.
    UserDefaults::remove(kKey);
    UserDefaults::sync();
    if (stopped.isEmpty())
        return std::nullopt;
    const bool one = stopped.size() == 1;
    QuestionRequest request;
    // One name goes into the title, as in "A comparison was interrupted"; several are listed only
    // in the text.
    request.title = one ? capitalised(stopped.first()) + QStringLiteral(" was interrupted")
                        : QStringLiteral("Work was interrupted");
    request.text = capitalised(spoken(stopped)) +
                   (one ? QStringLiteral(" was running when Orvanta quit and did not finish. "
                                         "Start it again to get its results.")
                        : QStringLiteral(" were running when Orvanta quit and did not finish. "
                                         "Start them again to get their results."));
    request.buttons = {QStringLiteral("OK")};
    // The only button also serves as the cancel button.
    request.cancelButton = 0;
    return request;
}

} // namespace orvanta::interruptedWork
