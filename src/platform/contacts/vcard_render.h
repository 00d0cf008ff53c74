#pragma once

#include "platform/contacts/vcard_document.h"
#include "platform/contacts/vcard_text.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvanta {

// A property apart from the way one version writes it: parameters without ENCODING and CHARSET,
// the value as 3.0 text (decoded, backslash escapes in) or, for a binary value, its base64.
struct VCardPropertyParts {
    QByteArray group;
    QByteArray name;
    QList<VCardParameter> parameters;
    QString text;
    std::optional<QByteArray> base64;
    QByteArray mediaType; // "image/jpeg" for a binary value, when known
};

VCardPropertyParts decomposeLine(const VCardLine& line, VCardVersion from);
// The property as `to` writes it, folded, every physical line ending with `lineEnd`.
QByteArray renderParts(const VCardPropertyParts& parts, VCardVersion to, QByteArrayView lineEnd);

// A line of a card in `sourceBytes` written for another card: under `group` (empty for none),
// in that card's version and line end. Within one version the line keeps its parameters and
// value as written; across versions it is decoded and written the target's way.
QByteArray transplantLine(const VCardLine& line, const QByteArray& sourceBytes, VCardVersion from,
                          VCardVersion to, QByteArrayView group, QByteArrayView lineEnd);

// `line` with a new value (escaped text), keeping its group and parameters where the version
// allows.
QByteArray renderWithValue(const VCardLine& line, VCardVersion version, const QString& escaped,
                           QByteArrayView lineEnd);

} // namespace orvanta
