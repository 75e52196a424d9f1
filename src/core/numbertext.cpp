/*
 * Reads and writes numbers with "." as the point in every locale. Val and rate read a leading
 * number leniently, while readNumber accepts only a text that is a number as a whole. The writers
 * go through std::to_chars, whose shortest form gives the tidy float text. Rounding goes through
 * std::nearbyint, which rounds halves to even under the default rounding mode.
 */
#include "core/numbertext.h"

#include <charconv>
#include <cmath>
#include <string>

namespace numbertext {

double Val(const QString &text)
{
    // Leading blanks, then the longest prefix that reads as a number.
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string s;
    int j = i;
    if (j < n && (text[j] == '+' || text[j] == '-'))
        s += char(text[j++].unicode());
    bool digits = false, point = false;
    while (j < n) {
        const QChar c = text[j];
        // Only ASCII digits are copied, because from_chars reads no others; any other digit ends
        // the number.
        if (c.isDigit() && c.unicode() < 128) {
            s += char(c.unicode());
            digits = true;
        } else if (c == '.' && !point) {
            s += '.';
            point = true;
        } else {
            break;
        }
        ++j;
    }
    // A lone sign or point, such as "-" or ".", has no digits and gives 0.
    if (!digits)
        return 0;
    // An exponent only when digits follow it.
    if (j + 1 < n && (text[j] == 'e' || text[j] == 'E')) {
        // "2e" and "2e+" keep the 2 and drop the unfinished exponent; an 'e' as the very last
        // character is never examined.
        int k = j + 1;
        std::string e = "e";
        if (k < n && (text[k] == '+' || text[k] == '-'))
            e += char(text[k++].unicode());
        bool expDigits = false;
        while (k < n && text[k].isDigit() && text[k].unicode() < 128) {
            e += char(text[k++].unicode());
            expDigits = true;
        }
        if (expDigits)
            s += e;
    }
    double v = 0;
    const char *b = s.data();
    // from_chars accepts a leading '-' but not a leading '+', so the plus is skipped.
    if (*b == '+')
        ++b;
    std::from_chars(b, s.data() + s.size(), v);
    return v;
}

bool readNumber(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);  // QString::toDouble reads the C form, whatever the locale
    if (ok)
        value = v;
    return ok;
}

int toInt(double x)
{
    const double r = roundHalfEven(x);
    // Clamps before the cast so it cannot overflow: 3e9 gives 2147483647.
    if (r > 2147483647.0)
        return 2147483647;
    if (r < -2147483648.0)
        return -2147483647 - 1;
    return int(r);
}

double Int(double x) { return std::floor(x); }

double roundHalfEven(double x) { return std::nearbyint(x); }

QString fixed(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    double r = std::nearbyint(x * scale) / scale;
    // -0.004 at two places rounds to -0.0, which compares equal to 0 and is replaced by +0, so the
    // text reads "0.00".
    if (r == 0)
        r = 0;  // no "-0"
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString single(float x)
{
    if (x == 0)
        return QStringLiteral("0");
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString number(double x)
{
    if (x == 0)
        return QStringLiteral("0");
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString integer(long long x) { return QString::number(x); }

double rate(const QString &text)
{
    const int slash = int(text.indexOf(QLatin1Char('/')));
    if (slash < 0) {
        const double v = Val(text);
        // "0", "abc" and any negative number all give -1.
        return v > 0 ? v : -1;
    }
    const double num = Val(text.left(slash));
    const double den = Val(text.mid(slash + 1));
    // "30000/1001" gives about 29.97; "0/0" and "25/0" give -1.
    return (num > 0 && den > 0) ? num / den : -1;
}

} // namespace numbertext
