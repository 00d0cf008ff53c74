/*
 * Folds a contact update into the kept card, along with what the merged cards hold beyond it.
 * Changed lines get new rendered text in place, while new lines gather in one buffer that is
 * inserted before the card's last line at the very end. An index of the names, values and groups
 * of the kept card grows with each copied line, so that a remaining property shared by several
 * sources comes over once. The revision is written last, because it depends on whether anything
 * else changed.
 */
#include "platform/contacts/vcard_merge.h"

#include "platform/contacts/vcard_render.h"
#include "platform/contacts/vcard_text.h"

#include <QSet>

#include <algorithm>

namespace orvanta {

namespace {

// Properties a merge never copies: the card's frame and identity, and what the merge writes
// itself (names, phone numbers, e-mail addresses).
bool isNeverCopied(QByteArrayView name)
{
    // Matching is case-sensitive, so a line's name has to be in upper case to be found here.
    static const QSet<QByteArray> names = {"BEGIN", "END", "VERSION", "UID", "REV",  "PRODID",
                                           "N",     "FN",  "ORG",     "TEL", "EMAIL"};
    return names.contains(name.toByteArray());
}

// Properties a card has at most once: taken only when the kept card has none.
bool isSingle(QByteArrayView name)
{
    static const QSet<QByteArray> names = {"BDAY", "PHOTO", "ANNIVERSARY", "GENDER", "KIND"};
    return names.contains(name.toByteArray());
}

QString joinedName(const Contact& contact)
{
    // Empty parts are left out, so "Ann", "", "Doe" gives "Ann Doe" with a single space, and a
    // contact without these names gives an empty string.
    QStringList parts;
    for (const QString* part : {&contact.givenName, &contact.middleName, &contact.familyName})
        if (!part->isEmpty())
            parts.append(*part);
    return parts.join(u' ');
}

// What the kept card holds, growing with every line added.
class KeptIndex {
public:
    explicit KeptIndex(const VCardCard& card)
    {
        for (const VCardLine& line : card.lines)
            if (!line.isBlank())
                add(line);
    }

    void add(const VCardLine& line)
    {
        m_names.insert(line.name);
        // The value of a single property is not stored, since has() looks only at its name.
        if (!isSingle(line.name))
            m_values.insert(key(line));
        if (!line.group.isEmpty())
            m_groups.insert(line.group.toLower());
    }

    bool has(const VCardLine& line) const
    {
        // With a BDAY on the kept card, a source's BDAY counts as held even when the day differs;
        // a NOTE counts as held only when its text is the same.
        return isSingle(line.name) ? m_names.contains(line.name) : m_values.contains(key(line));
    }

    // The name is reserved at once, so two calls never return the same one: with item1 and item3
    // taken, the first call gives item2 and the next item4. Groups are stored in lower case, so
    // ITEM1 blocks item1 too.
    QByteArray freeGroup()
    {
        for (int n = 1;; ++n) {
            const QByteArray group = "item" + QByteArray::number(n);
            if (!m_groups.contains(group)) {
                m_groups.insert(group);
                return group;
            }
        }
    }

private:
    static QString key(const VCardLine& line)
    {
        // Parameters and group stay out of the key, so lines that differ only in those count as
        // the same value.
        return QString::fromLatin1(line.name) + u':' + plainValueText(line).trimmed();
    }

    QSet<QByteArray> m_names;
    QSet<QString> m_values;
    QSet<QByteArray> m_groups;
};

// The line a group is about: the first that is not its label.
const VCardLine* mainLineOfGroup(const VCardCard& card, const QByteArray& group)
{
    const VCardLine* first = nullptr;
    for (const VCardLine& line : card.lines) {
        if (line.group.compare(group, Qt::CaseInsensitive) != 0)
            continue;
        if (!first)
            first = &line;
        // A label says nothing by itself, so it stands for the group only when the group has no
        // other line.
        if (line.name != "X-ABLABEL")
            return &line;
    }
    return first;
}

// The first ORG line of a source whose organisation is the one the update took.
std::pair<const VCardMergeSource*, const VCardLine*>
organizationLine(const QList<VCardMergeSource>& sources, const Contact& after)
{
    for (const VCardMergeSource& source : sources) {
        if (source.contact->organizationName != after.organizationName)
            continue;
        for (const VCardLine& line : source.card->lines)
            if (line.name == "ORG")
                return {&source, &line};
    }
    return {nullptr, nullptr};
}

VCardLine* firstLine(VCardCard& card, QByteArrayView name)
{
    for (VCardLine& line : card.lines)
        if (line.name == name)
            return &line;
    return nullptr;
}

} // namespace

void applyContactUpdate(VCardCard& kept, const Contact& before, const Contact& after,
                        const QList<VCardMergeSource>& sources, const QDateTime& now)
{
    const VCardVersion version = vcardVersionOf(kept.version);
    const QByteArray lineEnd = kept.lineEnd;
    QByteArray added;
    KeptIndex index(kept);
    // The card is part of the key because two sources may both use a group such as item1 for
    // unrelated lines.
    QSet<QPair<const VCardCard*, QByteArray>> copiedGroups;

    // A line of a source card, with the rest of its group under a group name of the kept card.
    auto copyLine = [&](const VCardMergeSource& source, const VCardLine& line) {
        const VCardVersion from = vcardVersionOf(source.card->version);
        if (line.group.isEmpty()) {
            added += transplantLine(line, *source.bytes, from, version, {}, lineEnd);
            index.add(line);
            return;
        }
        const QPair<const VCardCard*, QByteArray> unit{source.card, line.group.toLower()};
        if (copiedGroups.contains(unit))
            return;
        // Marked before copying, so that a later request for another member of the group does not
        // copy the whole group again.
        copiedGroups.insert(unit);
        const QByteArray group = index.freeGroup();
        for (const VCardLine& member : source.card->lines) {
            if (member.group.compare(line.group, Qt::CaseInsensitive) != 0)
                continue;
            added += transplantLine(member, *source.bytes, from, version, group, lineEnd);
            index.add(member);
        }
    };

    auto sourceOf = [&](const QString& identifier) -> const VCardMergeSource* {
        for (const VCardMergeSource& source : sources)
            if (source.contact->identifier == identifier)
                return &source;
        return nullptr;
    };

    const std::pair<const QList<ContactLabeledValue>*, QByteArray> valueLists[] = {
        {&after.phoneNumbers, "TEL"}, {&after.emailAddresses, "EMAIL"}};
    for (const auto& [values, name] : valueLists) {
        for (const ContactLabeledValue& value : *values) {
            // The kept card already has this value on a line of its own.
            if (value.origin.contactIdentifier == before.identifier)
                continue;
            const VCardMergeSource* source = sourceOf(value.origin.contactIdentifier);
            // The recorded line number is trusted only if it lies within the card and names a
            // property of the right kind; otherwise the value is written as a new line.
            if (source && value.origin.line >= 0 &&
                value.origin.line < source->card->lines.size() &&
                source->card->lines[value.origin.line].name == name) {
                copyLine(*source, source->card->lines[value.origin.line]);
            } else {
                // A value no source card holds: a line of its own.
                VCardPropertyParts parts;
                parts.name = name;
                parts.text = escapeValue(value.value);
                added += renderParts(parts, version, lineEnd);
            }
        }
    }

    // Names: the components that changed, written into N and ORG.
    if (after.familyName != before.familyName || after.givenName != before.givenName ||
        after.middleName != before.middleName) {
        VCardLine* n = firstLine(kept, "N");
        QStringList components = n ? splitComponents(decodeValueText(*n)) : QStringList();
        // N has five components, so a short or absent one is padded before it is indexed. Changing
        // the given name in "Doe;Ann;;Dr.;" to "Anna" yields "Doe;Anna;;Dr.;", the other
        // components staying as they were.
        while (components.size() < 5)
            components.append(QString());
        if (after.familyName != before.familyName)
            components[0] = escapeValue(after.familyName);
        if (after.givenName != before.givenName)
            components[1] = escapeValue(after.givenName);
        if (after.middleName != before.middleName)
            components[2] = escapeValue(after.middleName);
        const QString value = components.join(u';');
        if (n) {
            n->rendered = renderWithValue(*n, version, value, lineEnd);
        } else {
            VCardPropertyParts parts;
            parts.name = "N";
            parts.text = value;
            added += renderParts(parts, version, lineEnd);
        }
    }
    if (after.organizationName != before.organizationName) {
        if (VCardLine* org = firstLine(kept, "ORG")) {
            QStringList components = splitComponents(decodeValueText(*org));
            // Only the first component is the organisation's name; the departments after it are
            // kept.
            components[0] = escapeValue(after.organizationName);
            org->rendered = renderWithValue(*org, version, components.join(u';'), lineEnd);
        } else if (const auto [source, line] = organizationLine(sources, after); source) {
            // The whole line the name came from, departments included.
            copyLine(*source, *line);
        } else {
            VCardPropertyParts parts;
            parts.name = "ORG";
            parts.text = escapeValue(after.organizationName);
            added += renderParts(parts, version, lineEnd);
        }
    }
    const QString oldName = joinedName(before);
    const QString newName = joinedName(after);
    if (newName != oldName && !newName.isEmpty()) {
        if (VCardLine* fn = firstLine(kept, "FN")) {
            const QString shown = plainValueText(*fn);
            // FN follows the name only when it was blank or exactly the old joined name. "Ann Doe"
            // becomes "Ann Marie Doe" when a middle name is added, but a display name such as "Dr.
            // Ann Doe" is left alone.
            if ((shown == oldName && !oldName.isEmpty()) || shown.trimmed().isEmpty())
                fn->rendered = renderWithValue(*fn, version, escapeValue(newName), lineEnd);
        }
    }

    // Everything else the merged cards hold and the kept card lacks.
    for (const VCardMergeSource& source : sources) {
        QSet<QByteArray> seenGroups;
        for (const VCardLine& line : source.card->lines) {
            if (line.isBlank() || isNeverCopied(line.name))
                continue;
            const VCardLine* main = &line;
            if (!line.group.isEmpty()) {
                const QByteArray group = line.group.toLower();
                if (seenGroups.contains(group))
                    continue;
                seenGroups.insert(group);
                // A group is judged once, by its main line, and copied or left as a whole, so a
                // label never arrives without the line it describes.
                main = mainLineOfGroup(*source.card, line.group);
                // The label of a phone number passes the first check under its own name, but its
                // group belongs to the TEL line and is left out here.
                if (isNeverCopied(main->name))
                    continue;
            }
            if (!index.has(*main))
                copyLine(source, *main);
        }
    }

    const bool rewritten =
        std::any_of(kept.lines.cbegin(), kept.lines.cend(),
                    [](const VCardLine& line) { return line.rendered.has_value(); });
    // Without a change the old revision stays. A card without lines has no last line to insert
    // before.
    if ((added.isEmpty() && !rewritten) || kept.lines.isEmpty())
        return;
    // The card changed: its revision says when, so that sync tools take it as the newer one.
    const QString revision = now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    if (VCardLine* rev = firstLine(kept, "REV")) {
        rev->rendered = renderWithValue(*rev, version, revision, lineEnd);
    } else {
        VCardPropertyParts parts;
        parts.name = "REV";
        parts.text = revision;
        added += renderParts(parts, version, lineEnd);
    }
    VCardLine insertion;
    insertion.rendered = added;
    // All the new text travels as one entry placed before the last line, so that line still closes
    // the card. The insertion has to come after the edits above, because it can move the lines
    // that the pointers from firstLine() refer to.
    kept.lines.insert(kept.lines.size() - 1, insertion);
}

} // namespace orvanta
