#pragma once

#include "organizer/fixed_date_format.h"

#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace orvanta {

// Finds a capture date in a file name or in a folder name, from fixed lists of patterns tried in
// order; the first that yields a date in the years 1970 to 2100 decides. Built once; its lists
// never change afterwards, so any number of threads may call it at the same time.
class FilenameParserService {
public:
    struct DatePattern {
        QRegularExpression regex; // compiled once, case-sensitive
        QString dateFormat;       // how the joined groups read
        QString description;
        QList<int> groupIndices; // the groups joined, in this order
        FixedDateFormat reader;
    };

    FilenameParserService();

    const QList<DatePattern>& filenamePatterns() const { return m_filenamePatterns; }
    const QList<DatePattern>& folderPatterns() const { return m_folderPatterns; }

    // The date in a file name (extension included; the text after the last dot is ignored).
    std::optional<QDateTime> dateFromFilename(const QString& filename) const;
    // The date in the name of a folder, read exactly as given.
    std::optional<QDateTime> dateFromFolderName(const QString& folderName) const;

private:
    QList<DatePattern> m_filenamePatterns;
    QList<DatePattern> m_folderPatterns;
};

} // namespace orvanta
