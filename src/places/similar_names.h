#pragma once

#include "platform/contacts/contact.h"

#include <QList>

namespace orvanta {

// The candidate groups of the similar-names rule over `contacts` in their order: each contact
// not yet in a group opens one and takes every later contact not yet in a group whose lower-case
// full name is within `maxDistance` edits of its own (names of fewer than 3 characters never
// pair; contacts without a name take no part). Only groups of two or more are returned.
//
// For distances up to 2 this finds the pairs without comparing all of them: each name is
// indexed under every form it takes with up to `maxDistance` characters deleted, two names
// within the distance always share one such form, and only names that share one are compared.
// The result is the same as comparing each contact with every later one.
QList<QList<Contact>> findSimilarNameGroups(const QList<Contact>& contacts, int maxDistance);

// The same with each contact's lower-case full name given, one per contact, in their order.
QList<QList<Contact>> findSimilarNameGroups(const QList<Contact>& contacts,
                                            const QList<QString>& lowerCaseNames, int maxDistance);

} // namespace orvanta
