/*
 * Rewrites contact properties from one card version's notation into another's by taking a parsed
 * line apart into version-neutral parts and writing them out again. decomposeLine yields either
 * base64 or escaped text, and renderParts picks its branch by whether base64 is set.
 * transplantLine needs that pair only when the versions differ; within one version it reuses the
 * line's own characters and swaps just the group. renderWithValue keeps the written header where
 * it can and takes the route through the parts when an encoding or character set stands in the
 * way. No state is kept between calls.
 */
#include "platform/contacts/vcard_render.h"

namespace orvanta {

namespace {

// BASE64 is the 2.1 spelling and B the 3.0 one. The comparison is exact, so the name must arrive
// in upper case.
bool isBinaryEncoding(QByteArrayView encoding)
{
    return encoding == "BASE64" || encoding == "B";
}

// "PNG" becomes "image/png"; "jpg" needs its own case because the media type is spelled
// "image/jpeg". A value with a slash counts as a full media type and is only lowered.
QByteArray mediaTypeOfFormat(const QString& format)
{
    const QByteArray lower = format.toUtf8().toLower();
    if (lower.contains('/'))
        return lower;
    if (lower == "jpg")
        return "image/jpeg";
    return "image/" + lower;
}

// "image/jpeg" gives "JPEG". An empty media type gives an empty format, which renderParts takes as
// nothing to write.
QByteArray formatOfMediaType(QByteArrayView mediaType)
{
    const qsizetype slash = mediaType.indexOf('/');
    return (slash >= 0 ? mediaType.sliced(slash + 1) : mediaType).toByteArray().toUpper();
}

// Decides which TYPE values decomposeLine takes out as the picture's format; a value not
// recognised here, such as "HOME", stays an ordinary type.
bool isImageFormat(const QString& type)
{
    static const QStringList formats = {"JPEG", "JPG", "PNG", "GIF", "BMP", "TIFF", "HEIC", "WEBP"};
    return formats.contains(type.toUpper()) || type.startsWith(u"image/", Qt::CaseInsensitive);
}

bool needsQuotes(const QString& value)
{
    for (const QChar c : value)
        if (c == u';' || c == u':' || c == u',' || c == u'"' || c.unicode() < 0x20)
            return true;
    return false;
}

// Quotes only when a delimiter or control character demands it. 4.0 has caret escapes, so a"b
// becomes "a^'b"; earlier versions have no way to write a quote inside quotes, so it is dropped
// along with control characters and the result is "ab".
QByteArray parameterValue(const QString& value, VCardVersion to)
{
    if (!needsQuotes(value))
        return value.toUtf8();
    QString inner;
    for (const QChar c : value) {
        if (to == VCardVersion::v40) {
            if (c == u'^')
                inner += u"^^";
            else if (c == u'\n')
                inner += u"^n";
            else if (c == u'"')
                inner += u"^'";
            else
                inner += c;
        } else if (c != u'"' && c.unicode() >= 0x20) {
            inner += c;
        }
    }
    return '"' + inner.toUtf8() + '"';
}

// Collects types and preference first, because each version places them differently. The types
// HOME and pref give ";HOME;PREF" in 2.1, ";TYPE=HOME,pref" in 3.0 and ";TYPE=HOME;PREF=1" in 4.0.
QByteArray renderParameters(QList<VCardParameter> parameters, VCardVersion to)
{
    QByteArray out;
    // PREF is a parameter of its own in 4.0 and a type before it.
    QStringList types;
    bool preferred = false;
    QList<VCardParameter> others;
    for (const VCardParameter& p : parameters) {
        if (p.name == "TYPE") {
            for (const QString& t : p.values) {
                if (t.compare(u"pref", Qt::CaseInsensitive) == 0)
                    preferred = true;
                else if (!t.isEmpty())
                    types.append(t);
            }
        } else if (p.name == "PREF") {
            // Only the presence of PREF is noted, not its number, since 2.1 and 3.0 can say no
            // more than preferred or not.
            preferred = true;
        } else {
            others.append(p);
        }
    }
    // This branch writes bare types and does no quoting, so a value that would need quotes is left
    // out, as is a parameter with no value or several.
    if (to == VCardVersion::v21) {
        for (const QString& t : types)
            if (!needsQuotes(t))
                out += ';' + t.toUtf8().toUpper();
        if (preferred)
            out += ";PREF";
        for (const VCardParameter& p : others)
            if (p.values.size() == 1 && !needsQuotes(p.values.front()))
                out += ';' + p.name + '=' + p.values.front().toUtf8();
        return out;
    }
    if (preferred && to == VCardVersion::v30)
        types.append(QStringLiteral("pref"));
    if (!types.isEmpty()) {
        out += ";TYPE=";
        for (qsizetype i = 0; i < types.size(); ++i)
            out += (i ? "," : "") + parameterValue(types[i], to);
    }
    if (preferred && to == VCardVersion::v40)
        out += ";PREF=1";
    for (const VCardParameter& p : others) {
        out += ';' + p.name;
        // A parameter without values is written as its bare name, with no "=".
        if (p.values.isEmpty())
            continue;
        out += '=';
        for (qsizetype i = 0; i < p.values.size(); ++i)
            out += (i ? "," : "") + parameterValue(p.values[i], to);
    }
    return out;
}

// The logical line's text from its name on, without a group.
QByteArrayView withoutGroup(const VCardLine& line)
{
    QByteArrayView logical = line.logical;
    if (!line.group.isEmpty()) {
        // The group ends at the first dot. Asking line.group beforehand keeps a dot in the value
        // of an ungrouped line from being taken for the separator.
        const qsizetype dot = logical.indexOf('.');
        if (dot >= 0)
            logical = logical.sliced(dot + 1);
    }
    return logical;
}

QByteArray withGroup(QByteArrayView group, QByteArrayView rest)
{
    QByteArray out;
    if (!group.isEmpty())
        out += group.toByteArray() + '.';
    out += rest;
    return out;
}

// Drops the "\r" of each "\r\n" and replaces each "\n", so both kinds of input end up with
// `lineEnd` exactly once. A "\r" on its own is kept.
QByteArray normaliseLineEnds(QByteArrayView bytes, QByteArrayView lineEnd)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        if (bytes[i] == '\n')
            out.append(lineEnd.data(), lineEnd.size());
        else
            out += bytes[i];
    }
    return out;
}

} // namespace

// Tries the binary reading first and returns with base64 set; otherwise the value is decoded into
// text and base64 stays unset. ENCODING and CHARSET are dropped because they describe the old
// bytes, and renderParts writes the ones its own output needs.
VCardPropertyParts decomposeLine(const VCardLine& line, VCardVersion from)
{
    VCardPropertyParts parts;
    parts.group = line.group;
    parts.name = line.name;
    const QByteArray encoding = line.parameter("ENCODING");
    bool uriValue = false;
    for (const VCardParameter& p : line.parameters) {
        if (p.name == "ENCODING" || p.name == "CHARSET")
            continue;
        // VALUE is held back until the value's form is known. Data turned into base64 is no longer
        // a URI, nor is a number whose "tel:" was cut off, so VALUE=uri is added again at the end
        // only for other text.
        if (p.name == "VALUE") {
            uriValue = p.values.contains(u"uri", Qt::CaseInsensitive);
            continue;
        }
        parts.parameters.append(VCardParameter{p.name, p.values, false});
    }

    const QByteArray trimmed = line.value.trimmed();
    if (isBinaryEncoding(encoding) || trimmed.startsWith("data:")) {
        QByteArray data;
        if (trimmed.startsWith("data:")) {
            // For "data:image/png;base64,AAAA" the comma is at 21, so the header is the 16
            // characters "image/png;base64"; chopping the 7 of ";base64" leaves the media type.
            const qsizetype comma = trimmed.indexOf(',');
            const QByteArray header = trimmed.mid(5, comma < 0 ? -1 : comma - 5);
            if (comma >= 0 && header.endsWith(";base64")) {
                parts.mediaType = header.chopped(7);
                data = trimmed.mid(comma + 1);
            }
        } else {
            data = line.value;
        }
        // `data` is still null for a data: URI without ";base64"; that one falls through and is
        // kept as text.
        if (!data.isNull()) {
            // Folding and indentation can leave blanks within the data. The buffer is sized for
            // the case that nothing is dropped, then cut to what was kept; the base64 itself is
            // not decoded or checked.
            QByteArray compact(data.size(), Qt::Uninitialized);
            qsizetype kept = 0;
            for (const char c : std::as_const(data))
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                    compact[kept++] = c;
            compact.truncate(kept);
            parts.base64 = compact;
            // The picture's format stands among the types before 4.0.
            for (VCardParameter& p : parts.parameters) {
                if (p.name != "TYPE")
                    continue;
                // Format names leave TYPE because renderParts writes the format itself and would
                // otherwise name it twice. The first one sets the media type unless a data: URI
                // already did. Stepping `i` back after a removal keeps the next value from being
                // skipped.
                for (qsizetype i = 0; i < p.values.size(); ++i) {
                    if (isImageFormat(p.values[i])) {
                        if (parts.mediaType.isEmpty())
                            parts.mediaType = mediaTypeOfFormat(p.values[i]);
                        p.values.removeAt(i--);
                    }
                }
            }
            // MEDIATYPE is assigned without a check, so it wins over the data: header and the TYPE
            // values. A TYPE left empty by the loop above goes too.
            for (qsizetype i = 0; i < parts.parameters.size(); ++i) {
                const VCardParameter& p = parts.parameters[i];
                if (p.name == "MEDIATYPE" && !p.values.isEmpty()) {
                    parts.mediaType = p.values.front().toUtf8();
                    parts.parameters.removeAt(i--);
                } else if (p.name == "TYPE" && p.values.isEmpty()) {
                    parts.parameters.removeAt(i--);
                }
            }
            return parts;
        }
    }

    QString text = decodeValueText(line);
    if (from == VCardVersion::v21 && line.name == "AGENT" && line.value.contains('\n')) {
        // A card written out as the value: later versions hold it as escaped text.
        parts.text = escapeValue(text.trimmed());
        return parts;
    }
    if (from == VCardVersion::v21) {
        // 2.1 writes line breaks as they are (quoted-printable); later versions escape them.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
        text.replace(u'\n', QStringLiteral("\\n"));
    }
    // A 4.0 number is a "tel:" URI; its text is what follows.
    if (parts.name == "TEL" && text.startsWith(u"tel:", Qt::CaseInsensitive))
        text = text.mid(4);
    else if (uriValue)
        parts.parameters.append(VCardParameter{"VALUE", {QStringLiteral("uri")}, false});
    parts.text = text;
    return parts;
}

QByteArray renderParts(const VCardPropertyParts& parts, VCardVersion to, QByteArrayView lineEnd)
{
    QByteArray header = withGroup(parts.group, parts.name);
    QList<VCardParameter> parameters = parts.parameters;

    // The test is whether base64 is set, not whether it holds anything, so an empty binary value
    // still gets the binary form.
    if (parts.base64) {
        const QByteArray format = formatOfMediaType(parts.mediaType);
        switch (to) {
        // The format is a bare type here, as in "PHOTO;ENCODING=BASE64;JPEG:". foldLine already
        // ends the last data line, so the second line end is what makes the blank one.
        case VCardVersion::v21: {
            header += ";ENCODING=BASE64";
            if (!format.isEmpty())
                header += ';' + format;
            header += renderParameters(parameters, to);
            // A 2.1 reader takes the data up to a blank line.
            return foldLine(header + ':' + *parts.base64, lineEnd) + lineEnd.toByteArray();
        }
        // The format gets a TYPE of its own; remaining types follow in a second TYPE from
        // renderParameters.
        case VCardVersion::v30:
            header += ";ENCODING=b";
            if (!format.isEmpty())
                header += ";TYPE=" + format;
            header += renderParameters(parameters, to);
            return foldLine(header + ':' + *parts.base64, lineEnd);
        // 4.0 has no ENCODING for binary data, so it goes into a data: URI. An unknown media type
        // becomes the generic application/octet-stream.
        case VCardVersion::v40: {
            header += renderParameters(parameters, to);
            const QByteArray media = parts.mediaType.isEmpty()
                                         ? QByteArray("application/octet-stream")
                                         : parts.mediaType;
            return foldLine(header + ":data:" + media + ";base64," + *parts.base64, lineEnd);
        }
        }
    }

    header += renderParameters(parameters, to);
    if (to != VCardVersion::v21)
        return foldLine(header + ':' + parts.text.toUtf8(), lineEnd);

    // 2.1 has no "\n": line breaks go into quoted-printable, as does text beyond ASCII.
    QString text = parts.text;
    text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    text.replace(QStringLiteral("\\N"), QStringLiteral("\r\n"));
    // Plain means 0x20 to 0x7e throughout. The "\r\n" put in just above fails that test, so a
    // value with line breaks always takes the quoted-printable route.
    bool plain = true;
    for (const QChar c : text)
        if (c.unicode() > 0x7e || c.unicode() < 0x20)
            plain = false;
    if (plain)
        return foldLine(header + ':' + text.toUtf8(), lineEnd);
    // The bytes are UTF-8 whatever the source used, hence the fixed CHARSET. The header goes to
    // the folding separately because its length counts towards the first line.
    header += ";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";
    return foldQuotedPrintable(header, encodeQuotedPrintable(text.toUtf8()), lineEnd);
}

QByteArray transplantLine(const VCardLine& line, const QByteArray& sourceBytes, VCardVersion from,
                          VCardVersion to, QByteArrayView group, QByteArrayView lineEnd)
{
    // Across versions the parts carry the new group in place of the line's own; an empty `group`
    // removes it.
    if (from != to) {
        VCardPropertyParts parts = decomposeLine(line, from);
        parts.group = group.toByteArray();
        return renderParts(parts, to, lineEnd);
    }
    const QByteArray encoding = line.parameter("ENCODING");
    // The raw bytes are cut out by the line's offsets, so `sourceBytes` must be the document the
    // line was parsed from. foldLine would break such a line with leading spaces, which are not
    // quoted-printable soft breaks.
    if (line.logical.contains('\n') && line.begin >= 0) {
        // Quoted-printable over several lines: the lines as written, under the new group.
        QByteArray raw = sourceBytes.mid(line.begin, line.end - line.begin);
        // Without a group `dot` is -1 and the slice starts at 0, keeping everything; for
        // "item1.NOTE" it is 5 and the slice starts at the "N".
        const qsizetype dot = line.group.isEmpty() ? -1 : raw.indexOf('.');
        raw = withGroup(group, QByteArrayView(raw).sliced(dot + 1));
        return normaliseLineEnds(raw, lineEnd);
    }
    QByteArray out = foldLine(withGroup(group, withoutGroup(line)), lineEnd);
    // Keeps the blank line that ends 2.1 base64 data, as renderParts does.
    if (to == VCardVersion::v21 && encoding == "BASE64")
        out += lineEnd;
    return out;
}

QByteArray renderWithValue(const VCardLine& line, VCardVersion version, const QString& escaped,
                           QByteArrayView lineEnd)
{
    bool ascii = true;
    for (const QChar c : escaped)
        if (c.unicode() > 0x7e)
            ascii = false;
    const bool encoded = line.hasParameter("ENCODING") || line.hasParameter("CHARSET");
    // The old header can stay only if it claims no encoding for the new value, and in 2.1 only if
    // the value is ASCII, since other text needs a CHARSET there.
    if (!encoded && (version != VCardVersion::v21 || ascii)) {
        // The colon is found by counting back from the end, because a quoted parameter may hold
        // colons too. "TEL:123" gives 7 - 3 - 1 = 3.
        const qsizetype colon = line.logical.size() - line.value.size() - 1;
        return foldLine(line.logical.first(colon) + ':' + escaped.toUtf8(), lineEnd);
    }
    // Only the group, name and parameters of the old line are wanted here. base64 is cleared
    // because renderParts would otherwise write the old binary value and ignore the new text.
    VCardPropertyParts parts = decomposeLine(line, version);
    parts.text = escaped;
    parts.base64.reset();
    return renderParts(parts, version, lineEnd);
}

} // namespace orvanta
