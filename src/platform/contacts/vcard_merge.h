#pragma once

#include "platform/contacts/contact.h"
#include "platform/contacts/vcard_document.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace orvanta {

// A card that a merge takes values and properties from.
struct VCardMergeSource {
    const Contact* contact = nullptr; // as read from `card`
    const VCardCard* card = nullptr;
    const QByteArray* bytes = nullptr; // the bytes of the card's document
};

// Writes into `kept` the change from `before` (the kept card as read) to `after`:
// - phone numbers and e-mail addresses of `after` that came from a source card are added as
//   copies of their own lines, with their parameters; a grouped line comes with the rest of its
//   group (its X-ABLabel) under a group name the kept card does not use;
// - changed given, middle, family and organisation names are written into N and ORG (a missing
//   one is added), and FN follows when it held the old full name or nothing;
// - then every other property of the sources, in their order, that the kept card lacks: one
//   with the same name and value; BDAY, PHOTO, ANNIVERSARY, GENDER and KIND only when it has
//   none; never VERSION, UID, REV or PRODID.
// When anything changed, REV is set to `now` (added when the card had none). Lines the change
// does not touch keep their bytes, VERSION, UID and PRODID among them; new lines go before END
// in the kept card's version and line end.
void applyContactUpdate(VCardCard& kept, const Contact& before, const Contact& after,
                        const QList<VCardMergeSource>& sources,
                        const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace orvanta
