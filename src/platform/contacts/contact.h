#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvanta {

// Where a labelled value was read: the contact and the position of its property among the lines
// of that contact's card. A merge uses it to copy the value's own line with its parameters.
struct ContactValueOrigin {
    QString contactIdentifier;
    int line = -1;

    friend bool operator==(const ContactValueOrigin&, const ContactValueOrigin&) = default;
};

// A phone number or an e-mail address with its label ("_$!<Mobile>!$_", "CELL", "home,work"…).
struct ContactLabeledValue {
    QString label;
    QString value;
    ContactValueOrigin origin;

    friend bool operator==(const ContactLabeledValue&, const ContactLabeledValue&) = default;
};

// The state of a file when contacts were read from it; a change to any part means that someone
// else wrote it since.
struct ContactFileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;

    friend bool operator==(const ContactFileStamp&, const ContactFileStamp&) = default;
};

// The card a contact was read from.
struct ContactSource {
    QString filePath; // absolute; empty for a contact that no file holds
    int card = 0;     // 1-based position among the file's cards
    ContactFileStamp stamp;
    std::uint64_t cardHash = 0; // of the card's bytes as read

    friend bool operator==(const ContactSource&, const ContactSource&) = default;
};

// One entry of the address book with the properties the contact cleanup reads. Every other
// property stays in the card and is never lost by a save.
struct Contact {
    QString identifier;
    QString givenName;
    QString middleName;
    QString familyName;
    QString organizationName;
    std::optional<QString> formattedName; // FN as written
    QList<ContactLabeledValue> phoneNumbers;
    QList<ContactLabeledValue> emailAddresses;
    ContactSource source;

    friend bool operator==(const Contact&, const Contact&) = default;
};

// The name of the given, middle and family names joined by single spaces (empty parts left
// out), else the formatted name; absent when that is empty too.
std::optional<QString> contactFullName(const Contact& contact);
// The same written into `name` (empty when absent), reusing its memory: for passes over a whole
// address book.
void writeContactFullName(const Contact& contact, QString& name);

} // namespace orvanta
