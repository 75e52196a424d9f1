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

Decoded decode(const QByteArray &bytes, const QString &chosen)
{
    // A chosen code page keeps its digits, marks and letters of the Latin alphabet
    // where ASCII has them: its time marks read as they are.
    if (chosen.startsWith(QLatin1String("cp")))
        return {true, QString::fromLatin1(bytes), chosen};
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeAs(bytes, QStringConverter::Utf8, QStringLiteral("utf8"));
    // The tool's converter reads the mark and takes the byte order from it.
    if (bytes.startsWith("\xFF\xFE"))
        return decodeAs(bytes, QStringConverter::Utf16LE, QStringLiteral("UTF-16"));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeAs(bytes, QStringConverter::Utf16BE, QStringLiteral("UTF-16"));
    // Before UTF-8: UTF-16 of ASCII and CJK alone is valid UTF-8 as well, zero bytes and all.
    Decoded utf16 = utf16ByZeros(bytes);
    if (utf16.ok)
        return utf16;
    Decoded utf8 = decodeAs(bytes, QStringConverter::Utf8, QStringLiteral("utf8"));
    if (utf8.ok)
        return utf8;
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
    if (!d.ok || d.text.contains(QChar(0)))
        r.problem = Problem::NotText;
    else if (d.text.trimmed().remove(QChar(0xFEFF)).isEmpty())
        r.problem = Problem::Empty;
    else if (!holdsTimedLine(d.text))
        r.problem = Problem::NoTimedLine;
    return r;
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
