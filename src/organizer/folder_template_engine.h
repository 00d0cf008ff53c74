#pragma once

#include "organizer/detected_event.h"
#include "organizer/file_analysis.h"
#include "organizer/organization_config.h"

#include <QChar>
#include <QDateTime>
#include <QList>
#include <QString>

namespace orvanta {

// Turns the organiser's folder and file templates into a relative folder path and a file name
// for one file. Tokens in braces are replaced literally, one after the other; a text in braces
// that names no token is left to the character rules. Date parts are those of the Gregorian
// calendar in the machine's time zone; month names come from the user's locale; numbers are
// written in plain ASCII digits. No state: any thread may call it.
class FolderTemplateEngine {
public:
    struct TokenInfo {
        QString token;
        QString description;
        QString example;
        friend bool operator==(const TokenInfo&, const TokenInfo&) = default;
    };

    // The tokens offered to editors, in order.
    static const QList<TokenInfo>& folderTokens();
    static const QList<TokenInfo>& fileTokens();

    static QChar separatorCharacter(SeparatorStyle style);

    // Every "_" outside braces becomes the separator.
    static QString convertUnderscores(const QString& text, const OrganizationConfig& config);
    // The folder tokens replaced by the file's values (and the event's name when given).
    static QString applyFolderTokens(const QString& text, const FileAnalysis& file,
                                     const DetectedEvent* event = nullptr);
    // A relative path safe to create below the destination: spaces and unsafe characters become
    // the separator, doubled separators collapse, each component is trimmed of it, and empty,
    // "." and ".." components are dropped, so no template leads out of the destination. May be
    // empty (the destination itself).
    static QString sanitizeFolderPath(const QString& path, const OrganizationConfig& config);
    // The file tokens replaced by the file's values and the sequence number.
    static QString applyFileTokens(const QString& text, const FileAnalysis& file,
                                   int sequenceNumber, const OrganizationConfig& config);
    // The whole new file name with the file's extension in lower case. The name is one
    // component and never hidden: an empty result falls back to the original name, else "file".
    static QString generateFilename(const QString& fileTemplate, const FileAnalysis& file,
                                    int sequenceNumber, const OrganizationConfig& config);
    // "2019-07-15": the date of "{datetime}".
    static QString formatDate(const QDateTime& date);
};

} // namespace orvanta
