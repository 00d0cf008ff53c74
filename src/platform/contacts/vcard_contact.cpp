/*
 * Turns a parsed vCard into a contact. One pass over the card's lines fills the fields: the first
 * N, FN and ORG count, while TEL and EMAIL lines accumulate in card order. Each phone number and
 * address gets a label, looked up across the whole card, and the index of its line.
 */
#include "platform/contacts/vcard_contact.h"

#include "platform/contacts/vcard_text.h"

namespace orvanta {

namespace {

QString component(const QStringList& components, qsizetype index)
{
    return index < components.size() ? unescapeValue(components[index]) : QString();
}

QString labelOf(const VCardCard& card, const VCardLine& line)
{
    // A label line belongs to the value sharing its group: "item1.X-ABLabel" names "item1.TEL".
    // Without one, the types serve as label, so CELL, VOICE and pref give "CELL".
    if (!line.group.isEmpty()) {
        for (const VCardLine& other : card.lines)
            if (other.name == "X-ABLABEL" &&
                other.group.compare(line.group, Qt::CaseInsensitive) == 0)
                return plainValueText(other);
    }
    QStringList types;
    for (const QString& type : line.types())
        if (type.compare(u"pref", Qt::CaseInsensitive) != 0 &&
            type.compare(u"voice", Qt::CaseInsensitive) != 0 &&
            type.compare(u"internet", Qt::CaseInsensitive) != 0)
            types.append(type);
    return types.join(u',');
}

} // namespace

QString phoneText(const QString& value)
{
    return value.startsWith(u"tel:", Qt::CaseInsensitive) ? value.mid(4) : value;
}

Contact contactFromCard(const VCardCard& card, const QString& identifier)
{
    Contact contact;
    contact.identifier = identifier;
    bool haveName = false;
    bool haveOrganization = false;
    for (int i = 0; i < card.lines.size(); ++i) {
        const VCardLine& line = card.lines[i];
        if (line.name == "N" && !haveName) {
            haveName = true;
            // Splitting comes before unescaping, so that an escaped semicolon stays inside its
            // component.
            const QStringList parts = splitComponents(decodeValueText(line));
            contact.familyName = component(parts, 0);
            contact.givenName = component(parts, 1);
            contact.middleName = component(parts, 2);
        } else if (line.name == "FN" && !contact.formattedName) {
            contact.formattedName = plainValueText(line);
        } else if (line.name == "ORG" && !haveOrganization) {
            haveOrganization = true;
            contact.organizationName = component(splitComponents(decodeValueText(line)), 0);
        } else if (line.name == "TEL") {
            // `i` counts from zero over all lines of the card, not just phone lines, so it stays
            // valid only while `card.lines` keeps its order.
            contact.phoneNumbers.append(
                {labelOf(card, line), phoneText(plainValueText(line)), {identifier, i}});
        } else if (line.name == "EMAIL") {
            contact.emailAddresses.append(
                {labelOf(card, line), plainValueText(line), {identifier, i}});
        }
    }
    return contact;
}

QString cardUid(const VCardCard& card)
{
    // The first UID line decides, even when its trimmed text is empty.
    for (const VCardLine& line : card.lines)
        if (line.name == "UID")
            return plainValueText(line).trimmed();
    return {};
}

} // namespace orvanta
