/*
 * Reads dates in a fixed format, without any locale. The constructor cuts the pattern into tokens
 * once; readFields walks them from left to right, each taking its share of the text, and then
 * checks the calendar; read turns the fields into a UTC instant through localInstant. Callers that
 * want to judge the fields first can call readFields alone.
 */
#include "organizer/fixed_date_format.h"

#include <array>

namespace orvanta {

namespace {

// Calendar order is required, in the abbreviations too: monthName returns the index plus one as
// the month.
constexpr std::array<const char*, 12> kMonthNames{"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
constexpr std::array<const char*, 12> kMonthAbbreviations{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool isDigit(QChar c)
{
    // ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
    return c >= u'0' && c <= u'9';
}

// The month whose name starts the text, taking the longest name that fits (letter case ignored).
std::optional<std::pair<int, qsizetype>> monthName(QStringView text,
                                                   const std::array<const char*, 12>& names)
{
    // Holds the month number and the count of characters to skip. An abbreviation can match the
    // start of a full name: in "March 2024", "MMM" takes "Mar", and the literal space that follows
    // then fails on "ch".
    std::optional<std::pair<int, qsizetype>> best;
    for (int i = 0; i < 12; ++i) {
        const QLatin1StringView name(names[std::size_t(i)]);
        if (text.startsWith(name, Qt::CaseInsensitive) && (!best || name.size() > best->second))
            best = std::make_pair(i + 1, name.size());
    }
    return best;
}

} // namespace

FixedDateFormat::FixedDateFormat(QStringView pattern)
{
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        qsizetype run = 1;
        // A run of one character makes one token, so "yyyy-MM-ddH" becomes year, "-", month, "-",
        // day, hour. Characters that are not field letters become literals, including other
        // letters.
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        Token token{Kind::literal};
        token.width = int(run);
        switch (c.unicode()) {
        case u'y':
            token.kind = Kind::year;
            break;
        case u'M':
            token.kind = run >= 4   ? Kind::monthName
                         : run == 3 ? Kind::monthAbbreviation
                                    : Kind::month;
            break;
        case u'd':
            token.kind = Kind::day;
            break;
        case u'H':
            token.kind = Kind::hour;
            break;
        case u'm':
            token.kind = Kind::minute;
            break;
        case u's':
            token.kind = Kind::second;
            break;
        default:
            token.literal = pattern.mid(i, run).toString();
            break;
        }
        m_tokens.append(token);
        i += run;
    }
    auto numeric = [](const Token& t) {
        return t.kind != Kind::literal && t.kind != Kind::monthName &&
               t.kind != Kind::monthAbbreviation;
    };
    // Needs the finished list, as each token depends on the one after it. The last token is never
    // fixed: in "yyyyMMddHHmmss" the first five fields take 4, 2, 2, 2 and 2 digits, and the
    // seconds take whatever digits are left.
    for (qsizetype i = 0; i + 1 < m_tokens.size(); ++i)
        m_tokens[i].fixed = numeric(m_tokens[i]) && numeric(m_tokens[i + 1]);
}

std::optional<FixedDateFormat::Fields> FixedDateFormat::readFields(QStringView text) const
{
    Fields f;
    qsizetype at = 0;
    for (const Token& token : m_tokens) {
        const QStringView rest = text.mid(at);
        switch (token.kind) {
        case Kind::literal:
            // Unlike month names, literals are compared with letter case.
            if (!rest.startsWith(token.literal))
                return std::nullopt;
            at += token.literal.size();
            continue;
        case Kind::monthName:
        case Kind::monthAbbreviation: {
            const auto found =
                monthName(rest, token.kind == Kind::monthName ? kMonthNames : kMonthAbbreviations);
            if (!found)
                return std::nullopt;
            f.month = found->first;
            at += found->second;
            continue;
        }
        default:
            break;
        }
        qsizetype digits = 0;
        // A fixed field stops at its width to leave digits for its neighbour. At the end of the
        // text the count stays 0, which fails, so a text that is cut short is not filled up with
        // defaults.
        while (digits < rest.size() && isDigit(rest.at(digits)) &&
               (!token.fixed || digits < token.width))
            ++digits;
        // More digits than any field could mean are never a date.
        if (digits == 0 || (token.fixed && digits != token.width) || digits > 9)
            return std::nullopt;
        // At most nine digits arrive here, so the value fits a 32-bit int.
        const int value = rest.left(digits).toInt();
        switch (token.kind) {
        case Kind::year:
            f.year = value;
            break;
        case Kind::month:
            f.month = value;
            break;
        case Kind::day:
            f.day = value;
            break;
        case Kind::hour:
            f.hour = value;
            break;
        case Kind::minute:
            f.minute = value;
            break;
        case Kind::second:
            f.second = value;
            break;
        default:
            break;
        }
        at += digits;
    }
    // Text left over fails: "2024-03-15x" is not read as the 15th.
    if (at != text.size())
        return std::nullopt;
    // The month is checked before it is used for the length of the month. 29 February passes in
    // 2024 (29 days) and fails in 2023 (28). QDate has no year 0, so daysInMonth() gives 0 and
    // every day fails; a format without a year therefore reads nothing. Negative values cannot
    // occur, as only digits are read.
    if (f.month < 1 || f.month > 12 || f.day < 1 ||
        f.day > QDate(f.year, f.month, 1).daysInMonth() || f.hour > 23 || f.minute > 59 ||
        f.second > 59)
        return std::nullopt;
    return f;
}

std::optional<QDateTime> FixedDateFormat::read(QStringView text) const
{
    const auto f = readFields(text);
    if (!f)
        return std::nullopt;
    const QDate date(f->year, f->month, f->day);
    if (!date.isValid())
        return std::nullopt;
    const QDateTime instant = localInstant(date, QTime(f->hour, f->minute, f->second));
    if (!instant.isValid())
        return std::nullopt;
    return instant;
}

QDateTime FixedDateFormat::localInstant(const QDate& date, const QTime& time)
{
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local.toUTC();
    // Skipped by the clocks: take the offset in force a day before.
    const QDateTime wall(date, time, Qt::UTC);
    // `wall` holds the clock reading as if it were UTC, so its arithmetic meets no clock change.
    // Going back a full day exceeds any zone's offset and so lands before the change. With a step
    // from UTC+1 to UTC+2, 02:30 has the earlier offset of 3600 seconds, giving 01:30 UTC, which
    // the clocks show as 03:30.
    const int offsetBefore = wall.addDays(-1).toLocalTime().offsetFromUtc();
    return wall.addSecs(-offsetBefore);
}

} // namespace orvanta
