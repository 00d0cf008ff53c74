/*
 * Builds the texts around the cleanup of one group of duplicates: the questions asked before it
 * and the messages for afterwards. The first contact of a group is the one that stays, so the
 * questions split the list after it and the messages count one less than the group. A group must
 * therefore hold at least one contact.
 */
#include "contacts/contact_cleanup_questions.h"

#include "common/destructive_question.h"
#include "common/plural.h"

#include <QStringList>

namespace orvanta::contactQuestions {

namespace {

QString nameOf(const Contact& contact)
{
    const QString name = contactFullName(contact).value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("(no name)") : name;
}

QString bulleted(const QList<Contact>& contacts)
{
    QStringList lines;
    for (const Contact& contact : contacts)
        lines.append(QStringLiteral("\u2022 ") + describe(contact));
    return lines.join(u'\n');
}

QString groupedBy(const ContactDuplicateGroup& group)
{
    return QStringLiteral("They were grouped by “%1”. Make sure they are one person: a shared "
                          "number or a similar name can belong to someone else.")
        .arg(group.reason);
}

} // namespace

// With both details the text is “name (number, address)”; with neither, the brackets are left out.
QString describe(const Contact& contact)
{
    QStringList details;
    if (!contact.phoneNumbers.isEmpty())
        details.append(contact.phoneNumbers.front().value);
    if (!contact.emailAddresses.isEmpty())
        details.append(contact.emailAddresses.front().value);
    if (details.isEmpty())
        return nameOf(contact);
    return nameOf(contact) + QStringLiteral(" (") + details.join(QStringLiteral(", ")) + u')';
}

QuestionRequest merge(const ContactDuplicateGroup& group)
{
    const QList<Contact>& contacts = group.contacts;
    const QList<Contact> others = contacts.sliced(1);
    // The title counts the whole group, the list only the others: three contacts give “Merge 3
    // contacts?” above two bullets. All texts go into one arg() call, which fills the places in a
    // single pass, so a “%1” inside a contact's name stays as it is.
    return destructiveQuestion(
        QStringLiteral("Merge %1?").arg(counted(contacts.size(), u"contact", u"contacts")),
        QStringLiteral("“%1” is kept and takes in the numbers, e-mail addresses and other details "
                       "it lacks from:\n%2\nThen %3 to the Trash; Undo puts %4 back.\n\n%5")
            .arg(describe(contacts.front()), bulleted(others),
                 others.size() == 1 ? QStringLiteral("that card goes")
                                    : QStringLiteral("those cards go"),
                 others.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"),
                 groupedBy(group)),
        QStringLiteral("Merge"));
}

QuestionRequest deleteDuplicates(const ContactDuplicateGroup& group)
{
    const QList<Contact>& contacts = group.contacts;
    const QList<Contact> others = contacts.sliced(1);
    // Here the title counts only the cards that go, so three contacts give “Delete 2 duplicates?”.
    return destructiveQuestion(
        QStringLiteral("Delete %1?").arg(counted(others.size(), u"duplicate", u"duplicates")),
        QStringLiteral("%1 to the Trash:\n%2\n“%3” is kept as it is; nothing of the others is "
                       "added to it. Undo puts %4 back.\n\n%5")
            .arg(others.size() == 1 ? QStringLiteral("This card goes")
                                    : QStringLiteral("These cards go"),
                 bulleted(others), describe(contacts.front()),
                 others.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"),
                 groupedBy(group)),
        QStringLiteral("Delete Duplicates"));
}

QString merged(const ContactDuplicateGroup& group)
{
    // The kept card is not counted: a group of three reports two contacts merged.
    return QStringLiteral("Merged %1 into “%2”.")
        .arg(counted(group.contacts.size() - 1, u"contact", u"contacts"),
             nameOf(group.contacts.front()));
}

QString deleted(const ContactDuplicateGroup& group)
{
    return QStringLiteral("Moved %1 of “%2” to the Trash.")
        .arg(counted(group.contacts.size() - 1, u"duplicate", u"duplicates"),
             nameOf(group.contacts.front()));
}

} // namespace orvanta::contactQuestions
