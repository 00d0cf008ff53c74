#pragma once

#include "platform/contacts/contact.h"
#include "platform/contacts/vcard_document.h"

namespace orvanta {

// The contact record of a valid card: names from N (family, given, middle), FN, the first
// component of ORG, and every TEL and EMAIL in order, labelled by the X-ABLabel of their group
// or else by their types. The identifier and source are left to the caller.
Contact contactFromCard(const VCardCard& card, const QString& identifier);

// The card's UID, trimmed; empty when it has none.
QString cardUid(const VCardCard& card);

// The phone text of a TEL value: a 4.0 "tel:" URI without its scheme.
QString phoneText(const QString& value);

} // namespace orvanta
