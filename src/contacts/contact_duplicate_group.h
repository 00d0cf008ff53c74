#pragma once

#include "platform/contacts/contact.h"

#include <QList>
#include <QString>

namespace orvanta {

// Probable duplicate contacts found together. The first contact is the one that a merge or a
// deletion of the group keeps.
struct ContactDuplicateGroup {
    QString id; // a new UUID for each group of each search
    QList<Contact> contacts;
    QString reason; // "Same name: …", "Same phone: …" or "Similar names: … / …"
};

} // namespace orvanta
