/*
 * Finds a source's length, start offset, frame rate and turn from other tools' output, and answers
 * a small set of MCI-style string commands. ParseTool3Info and ParseTool3Turn read the text that
 * Tool3Description fetches once, by running tool 3 with -i. TurnOfAngle turns a display-matrix
 * angle into a clockwise quarter turn. In mci, SendString splits off the verb: open runs ffprobe
 * once and keeps the file's length and rate in a process-wide map under its lower-case alias, set
 * and status then read that entry, and close erases it. GetMciInfo sends that sequence: open, set,
 * two status queries, then close.
 */
#include "core/probes.h"

#include "core/cmdoutput.h"
#include "core/numbertext.h"
#include "core/timetext.h"
#include "core/toolpaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <cmath>

namespace mdlMavrell {

namespace {

// The first line whose text (blanks skipped) begins with head, "" when none does.
QString lineStartingWith(const QStringList &lines, const QString &head, const QString &alsoHolding = QString())
{
    // Returns the line untrimmed, as the tool printed it; the trimmed copy is used only for the
    // test.
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (t.startsWith(head, Qt::CaseInsensitive) && (alsoHolding.isEmpty() || t.contains(alsoHolding)))
            return line;
    }
    return {};
}

// A rate as the tool writes it: "25", "29.97", or "90k" for 90000.
double rateValue(const QString &text)
{
    // "90k" reads as 90 and is then multiplied by 1000; a 'k' anywhere but at the end is ignored,
    // and a text with no number gives 0.
    const QString t = text.trimmed();
    double v = numbertext::Val(t);
    if (t.endsWith('k'))
        v *= 1000;
    return v;
}

} // namespace

void ParseTool3Info(const QString &output, float &duration, float &start, float &fps)
{
    // The values are read from the lines that carry them, so that a file name or a
    // tag that happens to hold "Duration:" or "tbr" is never read as one.
    const QStringList lines = output.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);

    const QString durLine = lineStartingWith(lines, QStringLiteral("Duration:"));
    if (!durLine.isEmpty()) {
        int pos = 0;
        // pos is passed on to the start search; when no duration was found, it is set back to 0
        // before that search.
        const QString d = GetBetween(durLine, QStringLiteral("Duration:"), QStringLiteral(","), false, pos);
        if (!d.isEmpty())
            duration = ParseTime(d);
        else
            pos = 0;
        const QString s = GetBetween(durLine, QStringLiteral("start:"), QStringLiteral(","), false, pos);
        if (!s.isEmpty())
            start = ParseTime(s);
    }

    const QString videoLine = lineStartingWith(lines, QStringLiteral("Stream #"), QStringLiteral("Video:"));
    if (!videoLine.isEmpty()) {
        // Tries the "tb(r)" spelling before "tbr"; fps is changed only when a rate above 0 was
        // read, so otherwise the caller's value stands.
        QString r = GetBeforeMark(videoLine, QStringLiteral(","), QStringLiteral("tb(r)"));
        if (r.isEmpty())
            r = GetBeforeMark(videoLine, QStringLiteral(","), QStringLiteral("tbr"));
        const double v = rateValue(r);
        if (!r.isEmpty() && v > 0)
            fps = float(v);
    }
}

const QString &Tool3Description::text()
{
    // Runs the tool at most once per object: asked_ is set even when the tool is missing or the
    // name cannot be quoted, and the text then stays empty.
    if (!asked_ && ToolExists(3) && Quotable(file_))
        text_ = cmdoutput::GetCmdOutput(ToolPath(3) + QStringLiteral(" -i ") + Quoted(file_), false);
    asked_ = true;
    return text_;
}

void ProbeByTool3(const QString &file, float &duration, float &start, float &fps)
{
    // A new Tool3Description is made on each call, so each call runs the tool again.
    ParseTool3Info(Tool3Description(file).text(), duration, start, fps);
}

int ParseTool3Turn(const QString &output)
{
    // Only the side data of the first video stream counts: its block runs from the
    // stream's line to the next stream's, and its side data follow its tags, so a tag
    // (or a file name) holding the words is never read as the matrix.
    const QStringList lines = output.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    static const QRegularExpression rotation(QStringLiteral("^displaymatrix: rotation of (-?\\d+(?:\\.\\d+)?) degrees"));
    bool inVideo = false, inSideData = false;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // inVideo is set only by the first stream line that is a video stream; any stream line
        // after that ends the search, so later video streams' matrices are never read.
        if (line.startsWith(QLatin1String("Stream #"))) {
            if (inVideo)
                break;
            inVideo = line.contains(QLatin1String(": Video:"));
            continue;
        }
        if (!inVideo)
            continue;
        if (line == QLatin1String("Side data:")) {
            inSideData = true;
            continue;
        }
        // The matrix gives the angle anticlockwise, so "rotation of -90.00 degrees" becomes 90
        // clockwise.
        const auto m = rotation.match(line);
        if (inSideData && m.hasMatch())
            return TurnOfAngle(m.captured(1).toDouble());
    }
    return 0;
}

int TurnOfAngle(double anticlockwise)
{
    // -90 anticlockwise gives quarters 1, hence 90; +90 gives quarters -1, and (-1 % 4 + 4) % 4 is
    // 3, hence 270. An angle more than 1 degree off a quarter, such as 45, gives 0.
    const double quarters = std::round(-anticlockwise / 90);
    if (std::fabs(-anticlockwise - quarters * 90) > 1)
        return 0;
    return int((long(quarters) % 4 + 4) % 4) * 90;
}

bool ContainerMayHoldTurn(const QString &demuxer)
{
    // The comparison is case-sensitive, so lower-case names are expected; a demuxer not on the
    // list, including an empty one, may carry a turn.
    static const QStringList unturned = {QStringLiteral("avi"),    QStringLiteral("asf"),    QStringLiteral("mpegps"),
                                         QStringLiteral("mpegts"), QStringLiteral("mpeges"), QStringLiteral("gif")};
    return !unturned.contains(demuxer);
}

void GetMciInfo(const QString &file, float &length, float &fps)
{
    // Events are handled between the steps, because the open waits on an external probe.
    QCoreApplication::processEvents();
    // Only a successful open sets length and fps; when it fails, both keep the caller's values,
    // and the close that follows fails for the unknown alias.
    if (mci::SendString(QStringLiteral("open \"") + file + QStringLiteral("\" type mpegvideo alias forMciInfo")) == 0) {
        mci::SendString(QStringLiteral("set forMciInfo time format ms"));
        QCoreApplication::processEvents();
        QString ret;
        // Status answers in milliseconds and in thousandths of a frame per second, hence the
        // divisions by 1000: "29970" becomes 29.97 fps.
        length = mci::SendString(QStringLiteral("status forMciInfo length"), &ret) == 0
                     ? float(numbertext::Val(ret) / 1000.0)
                     : 0.0f;
        QCoreApplication::processEvents();
        fps = mci::SendString(QStringLiteral("status forMciInfo frame rate"), &ret) == 0
                  ? float(numbertext::Val(ret) / 1000.0)
                  : 0.0f;
    }
    mci::SendString(QStringLiteral("close forMciInfo"));
    QCoreApplication::processEvents();
}

} // namespace mdlMavrell

namespace mci {

namespace {

// What one open learned about its file; a negative length, or an fps not above 0, makes status
// answer errNoValue.
struct Device {
    QString path;
    double lengthMs = -1;  // -1: unknown
    double fps = -1;       // -1: no picture
};

QMap<QString, Device> &devices()
{
    // Lives for the whole process; each entry stays until it is closed.
    static QMap<QString, Device> d;
    return d;
}

int openDevice(const QString &args)
{
    QString rest = args.trimmed();
    QString path;
    // A quoted path may hold blanks, while an unquoted one ends at the first blank; an opening
    // quote with no closing one is a missing parameter.
    if (rest.startsWith('"')) {
        const int end = int(rest.indexOf('"', 1));
        if (end < 0)
            return errMissingParameter;
        path = rest.mid(1, end - 1);
        rest = rest.mid(end + 1);
    } else {
        const int blank = int(rest.indexOf(' '));
        path = blank < 0 ? rest : rest.left(blank);
        rest = blank < 0 ? QString() : rest.mid(blank + 1);
    }
    if (path.isEmpty())
        return errMissingParameter;
    QString type;
    // Without an alias word, the alias is the path itself.
    QString alias = path;
    const QStringList words = rest.split(' ', Qt::SkipEmptyParts);
    for (int i = 0; i < words.size(); ++i) {
        const QString w = words[i].toLower();
        // Only "type X" and "alias X" pairs are accepted, in either order, and a repeated pair
        // keeps its later value; any other word, or a last word with no value after it, is an
        // unrecognized command.
        if ((w == QLatin1String("type") || w == QLatin1String("alias")) && i + 1 < words.size()) {
            (w == QLatin1String("type") ? type : alias) = words[++i];
        } else {
            return errUnrecognizedCommand;
        }
    }
    if (!type.isEmpty() && type.compare(QLatin1String("mpegvideo"), Qt::CaseInsensitive) != 0)
        return errInvalidDeviceName;
    // Aliases are kept in lower case, so "ForMciInfo" and "formciinfo" name one device; opening an
    // alias already in use fails before anything is run.
    const QString key = alias.toLower();
    if (devices().contains(key))
        return errDuplicateAlias;

    const QString probe = ffprobePath();
    if (probe.isEmpty() || !QFileInfo(path).isFile() || !mdlMavrell::Quotable(path))
        return errCannotOpen;
    cmdoutput::RunLimits limits;
    limits.mirror = false;
    const cmdoutput::RunResult r = cmdoutput::RunTool(
        probe
            + QStringLiteral(" -v error -show_entries format=duration:stream=codec_type,avg_frame_rate,r_frame_rate"
                             " -of default=noprint_wrappers=1 ")
            + mdlMavrell::Quoted(path),
        limits);
    // Only a probe that started and exited with 0 counts; its output is then read as name=value
    // lines.
    if (!r.started || r.exitCode != 0)
        return errCannotOpen;

    Device dev;
    dev.path = path;
    bool inVideo = false;
    double avg = -1, real = -1;
    bool videoSeen = false;
    const QStringList lines = r.output.split('\n', Qt::SkipEmptyParts);
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // A codec_type line starts each stream's fields, switching inVideo on for the first video
        // stream and off for every stream after it.
        if (line.startsWith(QLatin1String("codec_type="))) {
            // Only the first video stream counts.
            inVideo = !videoSeen && line.mid(11) == QLatin1String("video");
            videoSeen = videoSeen || inVideo;
        } else if (inVideo && line.startsWith(QLatin1String("avg_frame_rate="))) {
            avg = numbertext::rate(line.mid(15));
        } else if (inVideo && line.startsWith(QLatin1String("r_frame_rate="))) {
            real = numbertext::rate(line.mid(13));
        } else if (line.startsWith(QLatin1String("duration="))) {
            const QString v = line.mid(9);
            if (!v.isEmpty() && (v[0].isDigit() || v[0] == '.'))
                dev.lengthMs = numbertext::Val(v) * 1000.0;
        }
    }
    // The average rate is preferred; the real base rate is used when the average is unknown or
    // "0/0". If both are unknown, fps stays -1.
    dev.fps = avg > 0 ? avg : real;
    devices().insert(key, dev);
    return ok;
}

} // namespace

QString ffprobePath()
{
    // Looks first beside the file that tool 3's path leads to once links are resolved, then on the
    // search path; an empty result means no probe was found.
    const QFileInfo tool3(mdlMavrell::ToolPath(3));
    const QString target = tool3.canonicalFilePath();
    if (!target.isEmpty()) {
        const QFileInfo beside(QFileInfo(target).absolutePath() + QStringLiteral("/ffprobe"));
        if (beside.isFile() && beside.isExecutable())
            return beside.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

int SendString(const QString &command, QString *returnText)
{
    // The return text is cleared first, so a failed command leaves it empty.
    if (returnText)
        returnText->clear();
    const QString text = command.trimmed();
    const int blank = int(text.indexOf(' '));
    // The verb is matched without regard to case; open gets the rest of the text unsplit, because
    // its path may be quoted.
    const QString verb = (blank < 0 ? text : text.left(blank)).toLower();
    const QString args = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
    if (verb == QLatin1String("open"))
        return openDevice(args);

    const QStringList words = args.split(' ', Qt::SkipEmptyParts);
    // A known verb with no alias is a missing parameter; any other verb is unrecognized.
    if (words.isEmpty())
        return verb == QLatin1String("close") || verb == QLatin1String("set") || verb == QLatin1String("status")
                   ? errMissingParameter
                   : errUnrecognizedCommand;
    const QString key = words[0].toLower();
    if (verb != QLatin1String("close") && verb != QLatin1String("set") && verb != QLatin1String("status"))
        return errUnrecognizedCommand;
    auto it = devices().find(key);
    if (it == devices().end())
        return errInvalidDeviceName;
    // The words after the alias are lower-cased and joined with single blanks, so "Time  Format
    // MS" matches.
    const QString what = words.mid(1).join(' ').toLower();

    if (verb == QLatin1String("close")) {
        devices().erase(it);
        return ok;
    }
    if (verb == QLatin1String("set")) {
        // Milliseconds is the only time format: it is accepted and nothing is stored, while any
        // other time format is unsupported.
        if (what == QLatin1String("time format ms") || what == QLatin1String("time format milliseconds"))
            return ok;
        return what.startsWith(QLatin1String("time format")) ? errUnsupportedFunction : errUnrecognizedCommand;
    }
    // status
    if (what == QLatin1String("length")) {
        if (it->lengthMs < 0)
            return errNoValue;
        // Length is sent as whole milliseconds, rounded: 5025120.4 gives "5025120".
        if (returnText)
            *returnText = numbertext::integer(std::llround(it->lengthMs));
        return ok;
    }
    if (what == QLatin1String("frame rate")) {
        if (it->fps <= 0)
            return errNoValue;
        // The rate is sent in thousandths: 30000/1001 fps gives "29970", which GetMciInfo divides
        // back by 1000.
        if (returnText)
            *returnText = numbertext::integer(std::llround(it->fps * 1000.0));
        return ok;
    }
    return errUnsupportedFunction;
}

} // namespace mci
