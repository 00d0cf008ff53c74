/*
 * Builds a contact's display name, either into a new string or into a buffer the caller reuses.
 */
#include "platform/contacts/contact.h"

namespace orvanta {

std::optional<QString> contactFullName(const Contact& contact)
{
    // The extra 2 leaves room for the two separating spaces.
    QString name;
    name.reserve(contact.givenName.size() + contact.middleName.size() + contact.familyName.size() +
                 2);
    writeContactFullName(contact, name);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

void writeContactFullName(const Contact& contact, QString& name)
{
    // Resizing to zero keeps the allocated memory, which clear() would release.
    name.resize(0);
    for (const QString* part : {&contact.givenName, &contact.middleName, &contact.familyName}) {
        if (part->isEmpty())
            continue;
        if (!name.isEmpty())
            name += u' ';
        name += *part;
    }
    if (name.isEmpty() && contact.formattedName)
        name += *contact.formattedName;
}

} // namespace orvanta
