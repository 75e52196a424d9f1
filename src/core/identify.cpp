/*
 * Turns the text of an identify run into values. splitLines cuts the output into non-empty lines
 * and removes the echoed clip-info block. Lines then finds keys only at the start of a line,
 * taking the first match, the last match, or the last match whose value is above 0. read,
 * readGifSize and lastVideoStatus each parse the text they are given and share no state;
 * numbertext reads the numbers and rounds halves to even. readerPiece and turnPiece turn a demuxer
 * name or a clockwise turn into option text for the tools.
 */
#include "core/identify.h"

#include "core/numbertext.h"

#include <QRegularExpression>
#include <QStringList>

namespace identify {

namespace {

// Lines of one output, matched against a key prefix without regard to case; the value is the rest
// of the line after the key, with its blanks trimmed.
struct Lines {
    QStringList lines;

    // Gives an empty string both when no line has the key and when the key's value is empty, so
    // callers cannot tell these two cases apart.
    QString first(QLatin1StringView key) const
    {
        for (const QString &l : lines)
            if (l.startsWith(key, Qt::CaseInsensitive))
                return l.mid(key.size()).trimmed();
        return {};
    }
    QString last(QLatin1StringView key) const
    {
        // Walks from the end so that a key printed again later wins: "ID_AUDIO_NCH=0" followed by
        // "ID_AUDIO_NCH=2" gives "2".
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            if (it->startsWith(key, Qt::CaseInsensitive))
                return it->mid(key.size()).trimmed();
        return {};
    }
    // The last value of the key that is a number above 0.
    QString lastUsable(QLatin1StringView key) const;
    // True even when the key's value is empty, which lets read tell a printed but empty
    // ID_START_TIME from one that was never printed.
    bool has(QLatin1StringView key) const
    {
        for (const QString &l : lines)
            if (l.startsWith(key, Qt::CaseInsensitive))
                return true;
        return false;
    }
};

// The tool echoes the source's tags raw: " Title: ", the value, "ID_CLIP_INFO_NAME0=",
// "ID_CLIP_INFO_VALUE0=" and the value again, for each tag, then "ID_CLIP_INFO_N=". A
// value may hold line breaks, and its lines read like the tool's own ("ID_LENGTH=...").
// Everything from the block's first line to its last count line is the files' text,
// not the tool's: it is left out. A block the tool never closed runs to the end.
void dropClipInfo(QStringList &lines)
{
    // Stops at the first line that opens the block, whether it is the "Clip info:" heading or the
    // first ID_CLIP_INFO_ key.
    qsizetype from = -1;
    for (qsizetype i = 0; i < lines.size() && from < 0; ++i)
        if (lines[i].startsWith(QLatin1String("Clip info:")) || lines[i].startsWith(QLatin1String("ID_CLIP_INFO_")))
            from = i;
    if (from < 0)
        return;
    qsizetype to = lines.size() - 1;
    // Searches back only as far as from and keeps the last count line, because a tag's value may
    // itself hold a line that starts with ID_CLIP_INFO_N=.
    for (qsizetype i = lines.size() - 1; i >= from; --i)
        if (lines[i].startsWith(QLatin1String("ID_CLIP_INFO_N="))) {
            to = i;
            break;
        }
    lines.remove(from, to - from + 1);
}

Lines splitLines(const QString &output)
{
    // Static, so the pattern is built only once; splitting on either CR or LF and skipping empty
    // parts handles CRLF, LF and CR-only line ends alike.
    static const QRegularExpression ends(QStringLiteral("[\r\n]"));
    Lines l{output.split(ends, Qt::SkipEmptyParts)};
    dropClipInfo(l.lines);
    return l;
}

// A value counts only when its leading number is above 0, so "0", "-1", "n/a" and "" are refused,
// while "25fps" counts as 25.
bool usable(const QString &text) { return !text.isEmpty() && numbertext::Val(text) > 0; }
// Rounds halves to even: 719.5 becomes 720, and 720.5 also becomes 720.
int whole(double v) { return int(numbertext::roundHalfEven(v)); }

QString Lines::lastUsable(QLatin1StringView key) const
{
    // Skips later lines whose value is 0, so "1.3333" followed by "0.0000" gives 1.3333.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (it->startsWith(key, Qt::CaseInsensitive) && usable(it->mid(key.size()).trimmed()))
            return it->mid(key.size()).trimmed();
    return {};
}

} // namespace

Keys read(const QString &output)
{
    // Every key below is looked up in this one list, from which the clip-info block has already
    // been removed.
    const Lines id = splitLines(output);
    Keys k;

    QString v = id.first(QLatin1StringView("ID_VIDEO_WIDTH="));
    if (usable(v))
        k.width = whole(numbertext::Val(v));
    v = id.first(QLatin1StringView("ID_VIDEO_HEIGHT="));
    if (usable(v))
        k.height = whole(numbertext::Val(v));
    v = id.first(QLatin1StringView("ID_VIDEO_FPS="));
    if (usable(v))
        k.fps = float(numbertext::Val(v));
    // The shape is known once a picture was decoded: the tool prints 0 before that (and for
    // an MPEG-2 picture until its first frame), then the shape it shows.
    v = id.lastUsable(QLatin1StringView("ID_VIDEO_ASPECT="));
    if (!v.isEmpty())
        k.aspect = float(numbertext::Val(v));
    // Counts the digits before the point without reading the number: "123456.78" has six and gives
    // 99999, "5025.12" gives 5025.12, and "0.00" leaves 0.
    v = id.first(QLatin1StringView("ID_LENGTH="));
    if (!v.isEmpty()) {
        const qsizetype point = v.indexOf(QLatin1Char('.'));
        if ((point < 0 ? v : v.left(point)).size() >= 6)
            k.length = 99999;
        else if (usable(v))
            k.length = float(numbertext::Val(v));
    }
    v = id.first(QLatin1StringView("ID_DEMUXER="));
    if (!v.isEmpty())
        k.demuxer = v.toLower();
    v = id.first(QLatin1StringView("ID_VIDEO_FORMAT="));
    if (!v.isEmpty())
        k.videoFormat = v.toLower();
    v = id.last(QLatin1StringView("ID_AUDIO_CODEC="));
    if (!v.isEmpty())
        k.audioCodec = v.toLower();

    v = id.last(QLatin1StringView("ID_AUDIO_BITRATE="));
    if (usable(v)) {
        // Converts bits per second to kbit/s by integer division after rounding: 128000 gives 128,
        // and 127999 gives 127.
        k.audioBitrate = whole(numbertext::Val(v)) / 1000;
        if (k.audioBitrate > 320)
            k.audioBitrate = 128;
    }
    v = id.last(QLatin1StringView("ID_AUDIO_RATE="));
    if (usable(v))
        k.audioRate = whole(numbertext::Val(v));
    v = id.last(QLatin1StringView("ID_AUDIO_NCH="));
    if (usable(v))
        k.audioChannels = whole(numbertext::Val(v));

    // Tested with has rather than by value, so an empty or zero start time still sets
    // hasStartTime; the value then comes from the last such line, and is 0 when that value is no
    // number.
    if (id.has(QLatin1StringView("ID_START_TIME="))) {
        k.hasStartTime = true;
        k.startTime = float(numbertext::Val(id.last(QLatin1StringView("ID_START_TIME="))));
    }
    return k;
}

bool readGifSize(const QString &output, int &width, int &height)
{
    const Lines id = splitLines(output);
    QString t = id.first(QLatin1StringView("VIDEO:  [\bRGB]"));
    if (t.isEmpty())
        t = id.first(QLatin1StringView("VIDEO:  [RGB]"));
    if (t.isEmpty())
        return false;
    // The size is the text from the start of the value up to the first blank after the first 'x':
    // in "160x120  8bpp" that is "160x120", which splits into "160" and "120".
    const qsizetype x = t.indexOf(QLatin1Char('x'));
    if (x < 0)
        return false;
    qsizetype blank = t.indexOf(QLatin1Char(' '), x + 1);
    if (blank < 0)
        blank = t.size();
    const QStringList parts = t.left(blank).trimmed().split(QLatin1Char('x'));
    // A word with a second 'x', such as "16x0x12", splits into three parts and gives false.
    if (parts.size() != 2)
        return false;
    double n = 0;
    if (numbertext::readNumber(parts[0], n))
        width = whole(n);
    if (numbertext::readNumber(parts[1], n))
        height = whole(n);
    // True once two parts were found, even when neither reads as a number and so neither output
    // was written.
    return true;
}

VideoStatus lastVideoStatus(const QString &text)
{
    // "V:   1.0  10/ 10 ??% ...": the time, then the frame counter before "/".
    VideoStatus st;
    const qsizetype at = text.lastIndexOf(QLatin1String("V:"));
    if (at < 0)
        return st;
    // p points just past "V:"; the time and the counter are both searched for from here.
    const qsizetype p = at + 2;
    const qsizetype point = text.indexOf(QLatin1Char('.'), p);
    // The time runs from p to one character after the first point: in "V:   1.0  10/ 10" it is "
    // 1.0", which reads as 1.0. A status with no point after "V:" leaves found false.
    if (point < p || !numbertext::readNumber(text.mid(p, point - p + 2), st.seconds))
        return st;
    st.found = true;
    const qsizetype slash = text.indexOf(QLatin1Char('/'), p);
    // A slash before the point, or no slash at all (index -1), leaves counted false.
    if (slash <= point)
        return st;
    st.counted = true;
    // u is the text between the time and the slash, "1.0  10" in the example; the counter is what
    // follows its first blank, which is 10. With no blank, frame stays -1.
    const QString u = text.mid(p, slash - p).trimmed();
    const qsizetype blank = u.indexOf(QLatin1Char(' '));
    double frame = 0;
    if (blank >= 0 && numbertext::readNumber(u.mid(blank), frame))
        st.frame = whole(frame);
    return st;
}

// The name is compared as given, so it must already be lower case, as read stores it.
QString readerPiece(const QString &demuxer)
{
    return demuxer == QLatin1String("mpegps") ? QStringLiteral(" -ni") : QString();
}

// Any other angle, including a negative one or 360, gives no filter.
QString turnPiece(int clockwiseDegrees)
{
    switch (clockwiseDegrees) {
    case 90: return QStringLiteral(" -vf-add rotate=1");
    case 180: return QStringLiteral(" -vf-add flip,mirror");
    case 270: return QStringLiteral(" -vf-add rotate=2");
    default: return {};
    }
}

} // namespace identify
