#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace orvanta {

// A parameter of a property: "TYPE=HOME,CELL", "TYPE=\"home,work\"", or a bare 2.1 parameter
// ("HOME", "QUOTED-PRINTABLE"), read as TYPE or ENCODING. Values are decoded: quotes removed and
// ^-escapes undone.
struct VCardParameter {
    QByteArray name; // upper-case
    QStringList values;
    bool bare = false;

    friend bool operator==(const VCardParameter&, const VCardParameter&) = default;
};

// One property line of a card (or a blank line inside it), with its bytes as they were read.
struct VCardLine {
    // Where the line's bytes lie in the document; both -1 for a line made here.
    qsizetype begin = -1;
    qsizetype end = -1;
    int lineNumber = 0; // first physical line, 1-based
    // Bytes that replace the read ones when the card is written back.
    std::optional<QByteArray> rendered;

    // Unfolded, without its line end; QP soft breaks still in. The card a 2.1 AGENT holds is
    // part of its line: its logical lines follow, each after a '\n'.
    QByteArray logical;
    QByteArray group; // "item1" in "item1.TEL", as written
    QByteArray name;  // upper-case; empty for a blank line
    QList<VCardParameter> parameters;
    QByteArray value; // the bytes after the first ':' outside quotes

    bool isBlank() const { return name.isEmpty(); }
    // The first value of a parameter, upper-case; empty when the parameter is absent.
    QByteArray parameter(QByteArrayView name) const;
    bool hasParameter(QByteArrayView name) const;
    // All values of every TYPE parameter, in order.
    QStringList types() const;
};

struct VCardCard {
    int ordinal = 0;     // 1-based position among the document's cards
    qsizetype begin = 0; // from the start of BEGIN:VCARD …
    qsizetype end = 0;   // … to the end of END:VCARD with its line end
    int lineNumber = 0;
    QByteArray version;     // from VERSION; "3.0" when absent
    QByteArray lineEnd;     // that of the BEGIN line: "\r\n" or "\n"
    QList<VCardLine> lines; // BEGIN to END; empty for a malformed card
    QString error;          // set on a malformed card, which is skipped and kept as it was
    bool removed = false;

    bool isValid() const { return error.isEmpty(); }
};

struct VCardLimits {
    qsizetype maxCardBytes = 16 << 20;
    int maxLinesPerCard = 20'000;
    int maxParameters = 100;
    int maxCards = 250'000;
};

// A file of vCards (2.1, 3.0 or 4.0) as bytes and the cards found in them. Bytes between and
// around cards, malformed cards and every line no edit touched are written back byte for byte.
struct VCardDocument {
    QByteArray bytes;
    QList<VCardCard> cards;
    QStringList errors; // one per malformed card: file, card, line and why

    static VCardDocument parse(QByteArray bytes, const QString& fileName,
                               const VCardLimits& limits = {});

    // The document with every edit: removed cards left out, rendered lines in place of theirs.
    QByteArray serialize() const;
    // One card's bytes as they would be written.
    QByteArray cardBytes(const VCardCard& card) const;
    // The card's bytes as read.
    QByteArray originalCardBytes(const VCardCard& card) const;
};

// A stable 64-bit hash of bytes (FNV-1a), to tell whether a card is still the one read.
std::uint64_t vcardBytesHash(QByteArrayView bytes);

// Parses the part of a logical line before its value: group, name and parameters. Returns the
// position of the ':' that starts the value, or -1 when there is none.
qsizetype parsePropertyHeader(QByteArrayView logical, VCardLine& into, int maxParameters = 100);

} // namespace orvanta
