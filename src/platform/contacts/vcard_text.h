#pragma once

#include "platform/contacts/vcard_document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvanta {

enum class VCardVersion { v21, v30, v40 };

// "2.1", "4.0"; anything else reads as 3.0.
VCardVersion vcardVersionOf(QByteArrayView text);

// "=XX" decoded, soft line breaks ("=" at the end of a line) removed.
QByteArray decodeQuotedPrintable(QByteArrayView encoded);
// Every byte outside printable ASCII, and "=", as "=XX"; no line breaks.
QByteArray encodeQuotedPrintable(QByteArrayView bytes);

// The value of a line as text with its backslash escapes still in: quoted-printable undone and
// the bytes decoded by CHARSET (UTF-8 when absent, Windows-1252 when they are not UTF-8).
QString decodeValueText(const VCardLine& line);
// The value as plain text: decoded and unescaped ("\n", "\,", "\;", "\\").
QString plainValueText(const VCardLine& line);

QString unescapeValue(QStringView escaped);
// Escapes "\", new lines, "," and ";" for a 3.0 or 4.0 value.
QString escapeValue(QStringView plain);
// Splits a structured value (N, ORG, ADR) on the ";" that are not escaped; escapes stay in.
QStringList splitComponents(QStringView escaped);

// A logical line folded into physical lines of at most 75 octets, never inside a UTF-8
// character; every physical line ends with `lineEnd`.
QByteArray foldLine(QByteArrayView logical, QByteArrayView lineEnd);
// A quoted-printable line of 2.1: `header` and the encoded value, broken with soft line breaks
// into lines of at most 75 octets, never inside an "=XX".
QByteArray foldQuotedPrintable(QByteArrayView header, QByteArrayView encodedValue,
                               QByteArrayView lineEnd);

} // namespace orvanta
