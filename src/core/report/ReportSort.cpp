// Typed comparison and quick sort of report list rows.
#include "core/report/ReportSort.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <limits>

namespace {

// The same six characters that C's isspace accepts in the C locale.
bool IsCSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Returns -1 for any character that is not a hex digit, which the hex parser treats as the end of
// a valid number.
int HexDigit(QChar c) {
    if (IsDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Returns 0 when neither value is less than the other.
int Sign(double a, double b) {
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    return 0;
}

// Date formats of the default locale, with a four-digit-year form of the short one since people
// type full years; the ISO forms are always understood.
QStringList DateFormats(const QLocale& locale) {
    QStringList formats;
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    formats << shortDate;
    // A short format such as "d/M/yy" also gets the form "d/M/yyyy".
    if (shortDate.contains(QStringLiteral("yy")) && !shortDate.contains(QStringLiteral("yyyy"))) {
        QString fullYear = shortDate;
        fullYear.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
        formats << fullYear;
    }
    formats << locale.dateFormat(QLocale::LongFormat) << QStringLiteral("yyyy-M-d")
            << QStringLiteral("yyyy/M/d");
    // The first occurrence of each format is kept, so the locale's short format is still tried
    // first.
    formats.removeDuplicates();
    return formats;
}

QStringList TimeFormats(const QLocale& locale) {
    QStringList formats{locale.timeFormat(QLocale::ShortFormat), locale.timeFormat(QLocale::LongFormat),
                        QStringLiteral("H:mm"), QStringLiteral("H:mm:ss")};
    formats.removeDuplicates();
    return formats;
}

} // namespace

bool ParseReportDecimal(const QString& text, double& value) {
    // Plain decimal notation only: whitespace, sign, digits, point, digits, exponent; then the
    // end of the text or a percent sign that ends it.
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Only leading whitespace is skipped; a trailing space, as in "1 ", makes the text fail.
    while (i < n && IsCSpace(text[i]))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && IsDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && IsDigit(text[i]))
            ++i, ++digits;
    }
    // A bare sign or point, such as "-" or ".", fails; "5." and ".5" both pass.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype k = i + 1;
        if (k < n && (text[k] == u'+' || text[k] == u'-'))
            ++k;
        // An "e" with no digits after it is not consumed, so "1e" fails at the end check.
        if (k < n && IsDigit(text[k])) {
            while (k < n && IsDigit(text[k]))
                ++k;
            i = k;
        }
    }
    const qsizetype end = i;
    // A percent sign is accepted only as the last character and is left out of the value, so
    // "12.5%" gives 12.5.
    if (i < n && text[i] == u'%' && i == n - 1)
        ++i;
    if (i != n)
        return false;
    bool ok = false;
    // The slice keeps the sign but drops the leading whitespace and the percent sign.
    value = QStringView(text).mid(start, end - start).toDouble(&ok);
    return ok;
}

bool ParseReportHex(const QString& text, unsigned long long& value) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // "0x" is skipped only when a hex digit follows. "0x" alone is read as the digit 0 followed by
    // "x", so it fails.
    if (i + 2 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
        HexDigit(text[i + 2]) >= 0)
        i += 2;
    if (i == n || HexDigit(text[i]) < 0)
        return false;
    constexpr unsigned long long maxValue = std::numeric_limits<unsigned long long>::max();
    unsigned long long v = 0;
    bool overflow = false;
    for (; i < n; ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0)
            return false;
        // Scanning goes on after an overflow, so a later non-hex character still fails the parse.
        if (v > (maxValue >> 4))
            overflow = true;
        else
            v = (v << 4) | static_cast<unsigned long long>(d);
    }
    // As the C conversion: an overflow saturates, a minus sign negates in unsigned arithmetic.
    value = overflow ? maxValue : (negative ? 0ULL - v : v);
    return true;
}

bool ParseReportDateTime(const QString& text, QDateTime& value) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QLocale locale;
    const QStringList dates = DateFormats(locale);
    const QStringList times = TimeFormats(locale);
    for (const QString& d : dates) {
        // For each date format the date alone is tried before that date joined with each time
        // format.
        const QDate date = locale.toDate(trimmed, d);
        if (date.isValid()) {
            value = QDateTime(date, QTime(0, 0));
            return true;
        }
        for (const QString& t : times) {
            // The date and time formats are joined with a single space, so the text must separate
            // them the same way.
            const QDateTime dt = locale.toDateTime(trimmed, d + u' ' + t);
            if (dt.isValid()) {
                value = dt;
                return true;
            }
        }
    }
    // A time alone stands on the day that date-time values count from.
    for (const QString& t : times) {
        const QTime time = locale.toTime(trimmed, t);
        if (time.isValid()) {
            value = QDateTime(QDate(1899, 12, 30), time);
            return true;
        }
    }
    return false;
}

int CompareReportCells(const QString& a, const QString& b) {
    double da = 0, db = 0;
    // Both cells must parse as the same type, tried in order: decimal, then hex, then date-time,
    // then plain text. For example, "10" against "9" compares as decimals and gives 1, while "A"
    // against "1F" compares as hex, 10 against 31, and gives -1.
    if (ParseReportDecimal(a, da) && ParseReportDecimal(b, db))
        return Sign(da, db);
    unsigned long long ha = 0, hb = 0;
    if (ParseReportHex(a, ha) && ParseReportHex(b, hb))
        return ha < hb ? -1 : (hb < ha ? 1 : 0);
    QDateTime ta, tb;
    if (ParseReportDateTime(a, ta) && ParseReportDateTime(b, tb))
        return ta < tb ? -1 : (tb < ta ? 1 : 0);
    // The fallback is a case-sensitive text comparison, reduced to -1, 0 or 1.
    const int c = a.compare(b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void QuickSortReportRows(std::vector<int>& rows, int low, int high, bool ascending,
                         const std::function<int(int, int)>& compare) {
    // A range that is empty or out of bounds is ignored; to sort everything, call with 0 and size
    // - 1.
    if (low >= high || low < 0 || high >= static_cast<int>(rows.size()))
        return;
    // The pivot is held as a row value, not a position, so swaps cannot move it during
    // partitioning.
    const int pivot = rows[(low + high) / 2];
    // Multiplying by -1 reverses every comparison, which sorts in descending order.
    const int sign = ascending ? 1 : -1;
    int i = low, j = high;
    do {
        // The bounds guards keep the scans inside the range even when compare is inconsistent.
        while (i < high && sign * compare(rows[i], pivot) < 0)
            ++i;
        while (j > low && sign * compare(rows[j], pivot) > 0)
            --j;
        if (i <= j) {
            if (i != j)
                std::swap(rows[i], rows[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (low < j)
        QuickSortReportRows(rows, low, j, ascending, compare);
    if (i < high)
        QuickSortReportRows(rows, i, high, ascending, compare);
}
