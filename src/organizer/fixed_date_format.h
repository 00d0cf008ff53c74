#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace orvanta {

// A strict reader of dates written in one fixed format: the numeric fields "yyyy", "MM", "dd",
// "HH" or "H", "mm" and "ss", the English month names "MMMM" and "MMM", and literal characters
// that must appear exactly. The whole text must be read; a month, day or time of day that does
// not exist fails. Missing parts default to January, the 1st and midnight.
//
// A numeric field directly followed by another takes exactly as many digits as its letters;
// otherwise it takes all the digits there are ("ddH" reads "159" as the 15th at 9 o'clock).
// The result is the wall-clock time read in the machine's time zone, as a UTC date. Dates are
// Gregorian. Immutable once built: one format may be used by several threads at once.
class FixedDateFormat {
public:
    explicit FixedDateFormat(QStringView pattern);

    std::optional<QDateTime> read(QStringView text) const;
    // The calendar fields only, without turning them into an instant.
    struct Fields {
        int year = 0;
        int month = 1;
        int day = 1;
        int hour = 0;
        int minute = 0;
        int second = 0;
    };
    std::optional<Fields> readFields(QStringView text) const;

    // The instant of a wall-clock time in the machine's time zone. A time that the clocks skip
    // counts with the offset from before the change, so 02:30 on a spring-forward night is read
    // as 03:30 summer time.
    static QDateTime localInstant(const QDate& date, const QTime& time);

private:
    enum class Kind {
        year,
        month,
        day,
        hour,
        minute,
        second,
        monthName,
        monthAbbreviation,
        literal
    };
    struct Token {
        Kind kind;
        int width = 0;      // letters of a numeric field
        bool fixed = false; // followed directly by another numeric field
        QString literal;
    };
    QList<Token> m_tokens;
};

} // namespace orvanta
