#include "engine/subtitlefile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace subtitlefile {

namespace {

constexpr qint64 kReadLimit = 32 * 1024 * 1024;

struct Decoded {
    bool ok = false;
    QString text;
    QString codePage;
    qsizetype stray = 0;  // bytes of UTF-8 text that start no character
};

Decoded decodeAs(const QByteArray &bytes, QStringConverter::Encoding encoding, const QString &codePage)
{
    QStringDecoder decoder(encoding);
    Decoded d;
    d.text = decoder.decode(bytes);
    d.ok = !decoder.hasError();
    d.codePage = codePage;
    return d;
}

// UTF-16 without a byte-order mark: subtitle text is mostly digits, marks and line
// breaks, whose high byte is zero, so the zero bytes lie on one side of the pairs.
Decoded utf16ByZeros(const QByteArray &bytes)
{
    if (bytes.size() % 2 != 0)
        return {};
    qsizetype evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == 0)
            ++(i % 2 == 0 ? evenZeros : oddZeros);
    const qsizetype pairs = bytes.size() / 2;
    if (oddZeros * 4 >= pairs && oddZeros > evenZeros * 4)
        return decodeAs(bytes, QStringConverter::Utf16LE, QStringLiteral("UTF-16LE"));
    if (evenZeros * 4 >= pairs && evenZeros > oddZeros * 4)
        return decodeAs(bytes, QStringConverter::Utf16BE, QStringLiteral("UTF-16BE"));
    return {};
}

// How far the bytes read as UTF-8: the characters of more than one byte it holds, and
// the bytes that start no valid character.
struct Utf8Count {
    qsizetype wide = 0;
    qsizetype broken = 0;
};

// The length of the UTF-8 character that starts at b[i], 0 when the byte starts none.
int utf8Length(const unsigned char *b, qsizetype i, qsizetype size)
{
    const unsigned char c = b[i];
    if (c < 0x80)
        return 1;
    const int more = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
    if (more == 0)
        return 0;
    for (int k = 1; k <= more; ++k)
        if (i + k >= size || (b[i + k] & 0xC0) != 0x80)
            return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if (more == 2 && ((c == 0xE0 && b[i + 1] < 0xA0) || (c == 0xED && b[i + 1] >= 0xA0)))
        return 0;
    if (more == 3 && ((c == 0xF0 && b[i + 1] < 0x90) || (c == 0xF4 && b[i + 1] >= 0x90)))
        return 0;
    return 1 + more;
}

Utf8Count countUtf8(const QByteArray &bytes)
{
    Utf8Count n;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const int length = utf8Length(b, i, size);
        if (length == 0) {
            ++n.broken;
            ++i;
            continue;
        }
        n.wide += length > 1;
        i += length;
    }
    return n;
}

// See docs/decisions.md, "A subtitle file's own encoding comes first".
Decoded decode(const QByteArray &bytes, const QString &chosen)
{
    // A byte-order mark says what the file is, whatever was chosen.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeAs(bytes, QStringConverter::Utf8, QStringLiteral("utf8"));
    // The tool's converter reads the mark and takes the byte order from it.
    if (bytes.startsWith("\xFF\xFE"))
        return decodeAs(bytes, QStringConverter::Utf16LE, QStringLiteral("UTF-16"));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeAs(bytes, QStringConverter::Utf16BE, QStringLiteral("UTF-16"));
    // Before UTF-8: UTF-16 of ASCII and CJK alone is valid UTF-8 as well, zero bytes and all.
    // No code page's text holds zero bytes.
    Decoded utf16 = utf16ByZeros(bytes);
    if (utf16.ok)
        return utf16;
    // Text of more than ASCII that reads as UTF-8 is UTF-8 whatever was chosen: Big5 and
    // GBK text almost never is valid UTF-8 (a third of its characters at most come out as
    // UTF-8 ones, the rest broken). A UTF-8 file with a stray byte of another encoding
    // here and there is still read as UTF-8: only those spots can show wrong.
    const Utf8Count utf8 = countUtf8(bytes);
    if (utf8.broken == 0 && utf8.wide > 0)
        return decodeAs(bytes, QStringConverter::Utf8, QStringLiteral("utf8"));
    if (utf8.wide > 0 && utf8.wide >= 3 * utf8.broken)
        return {true, QString::fromUtf8(bytes), QStringLiteral("utf8"), utf8.broken};
    // A chosen code page keeps its digits, marks and letters of the Latin alphabet
    // where ASCII has them: its time marks read as they are.
    if (chosen.startsWith(QLatin1String("cp")))
        return {true, QString::fromLatin1(bytes), chosen};
    if (utf8.broken == 0)
        return decodeAs(bytes, QStringConverter::Utf8, QStringLiteral("utf8"));
    if (chosen == QLatin1String("unicode"))
        return {};
    return {true, QString::fromLatin1(bytes), QString()};
}

// A time in one of the forms the encoder reads: a clock time (SubRip, SubViewer, SSA and
// ASS, VPlayer, JACOsub, RealText), MicroDVD's and MPL2's frame or tenth counts, SAMI's
// sync mark, AQTitle's frame mark, PJS's frame pair and MPsub's header.
bool holdsTimedLine(const QString &text)
{
    static const QRegularExpression timed(QStringLiteral(R"(\d:\d\d:\d\d|\{\d+\}\{\d*\}|\[\d+\]\[\d*\])"
                                                         R"(|<sync\s+start\s*=|^\s*-->>\s*\d)"
                                                         R"(|^\s*\d+\s*,\s*\d+\s*,\s*"|^\s*format\s*=)"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::MultilineOption);
    return timed.match(text).hasMatch();
}

} // namespace

Reading read(const QByteArray &bytes, const QString &chosen)
{
    Reading r;
    if (bytes.isEmpty()) {
        r.problem = Problem::Empty;
        return r;
    }
    const Decoded d = decode(bytes, chosen);
    r.codePage = d.codePage;
    r.strayBytes = d.stray;
    if (!d.ok || d.text.contains(QChar(0)))
        r.problem = Problem::NotText;
    else if (d.text.trimmed().remove(QChar(0xFEFF)).isEmpty())
        r.problem = Problem::Empty;
    else if (!holdsTimedLine(d.text))
        r.problem = Problem::NoTimedLine;
    return r;
}

QByteArray repairedUtf8(const QByteArray &bytes)
{
    static const QByteArray mark("\xEF\xBF\xBD");  // U+FFFD, the replacement character
    QByteArray out;
    out.reserve(bytes.size() + 16);
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const int length = utf8Length(b, i, size);
        if (length == 0) {
            out += mark;
            ++i;
        } else {
            out.append(bytes.constData() + i, length);
            i += length;
        }
    }
    return out;
}

bool writeRepairedCopy(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray repaired = repairedUtf8(in.read(kReadLimit));
    QFile out(to);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(repaired) == repaired.size() && out.flush();
}

bool styledByName(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("ass") || ext == QLatin1String("ssa");
}

Reading readFile(const QString &path, const QString &chosen)
{
    QFile file(path);
    Reading r;
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        r.problem = Problem::Unreadable;
        return r;
    }
    r = read(file.read(kReadLimit), chosen);
    r.styled = styledByName(path);
    return r;
}

} // namespace subtitlefile
