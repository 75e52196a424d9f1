#include "engine/sourcedescription.h"

#include "core/cmdoutput.h"
#include "core/numbertext.h"
#include "core/probes.h"
#include "core/toolpaths.h"
#include "engine/changingrate.h"
#include "engine/resultcheck.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace sourcedescription {

namespace {

// A rate as tool 3 shows it, read back: to the hundredth ("29.97"), whole from 1 up
// when it is whole ("25"), in thousands from 1000 up ("90k"), to four places below 0.005.
double shownRate(double rate)
{
    const long hundredths = std::lrint(float(rate * 100));
    if (hundredths == 0)
        return QString::asprintf("%1.4f", rate).toDouble();
    if (hundredths % 100)
        return QString::asprintf("%3.2f", rate).toDouble();
    if (hundredths % (100 * 1000))
        return QString::asprintf("%1.0f", rate).toDouble();
    return QString::asprintf("%1.0f", rate / 1000).toDouble() * 1000;
}

// The anticlockwise angle of a display matrix written as the prober writes it (three
// rows of three numbers, each row after its offset), computed as tool 3 computes the one
// it shows; NaN when the text holds no such matrix or the matrix has no angle.
double matrixAngle(const QString &text)
{
    QList<double> m;
    static const QRegularExpression offset(QStringLiteral("^[0-9a-fA-F]+:"));
    for (const QString &row : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString values = QString(row).remove(offset);
        for (const QString &v : values.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            m << v.toDouble() / 65536.0;
    }
    if (m.size() != 9)
        return std::nan("");
    const double scale0 = std::hypot(m[0], m[3]);
    const double scale1 = std::hypot(m[1], m[4]);
    if (scale0 == 0 || scale1 == 0)
        return std::nan("");
    return -std::atan2(m[1] / scale1, m[0] / scale0) * 180 / M_PI;
}

} // namespace

namespace {

const QString describedEntries = QStringLiteral(
    "format=format_name,duration,start_time:stream=index,codec_type,codec_name,width,height,sample_aspect_ratio,"
    "r_frame_rate,avg_frame_rate,has_b_frames,pix_fmt,color_range:stream_side_data");

// The value of key in one compact line ("stream|index=0|codec_type=video|..."): its first
// field of that name, "" when the line has none.
QString fieldOf(const QString &line, const QString &key)
{
    for (const QString &field : line.split(QLatin1Char('|'))) {
        if (field.startsWith(key) && field.size() > key.size() && field.at(key.size()) == QLatin1Char('='))
            return field.mid(key.size() + 1);
    }
    return {};
}

} // namespace

QString command(const QString &prober, const QString &file)
{
    return mdlMavrell::Quoted(prober) + QStringLiteral(" -v error -show_entries ") + describedEntries
           + QStringLiteral(" -of compact ") + mdlMavrell::Quoted(file);
}

QString commandWithFirstPackets(const QString &prober, const QString &file, double seconds)
{
    // The packets' entries are the result check's, so that its reader reads them.
    return mdlMavrell::Quoted(prober) + QStringLiteral(" -v error -show_entries ") + describedEntries
           + QStringLiteral(":packet=stream_index,pts_time,dts_time,duration_time,pos -of compact -read_intervals %+")
           + QString::number(std::ceil(seconds)) + QLatin1Char(' ') + mdlMavrell::Quoted(file);
}

QString commandWithPackets(const QString &prober, const QString &file, double seconds)
{
    return mdlMavrell::Quoted(prober) + QStringLiteral(" -v error -show_entries ") + describedEntries
           + QStringLiteral(":packet=stream_index,pts_time,dts_time,duration_time,pos,size -of compact -read_intervals %+")
           + QString::number(std::ceil(seconds)) + QLatin1Char(' ') + mdlMavrell::Quoted(file);
}

QString commandWithPacketTimes(const QString &prober, const QString &file)
{
    return mdlMavrell::Quoted(prober) + QStringLiteral(" -v error -show_entries ") + describedEntries
           + QStringLiteral(":packet=stream_index,pts_time -of compact -read_intervals %+")
           + QString::number(std::ceil(changingrate::unevenWindow)) + QLatin1Char(' ') + mdlMavrell::Quoted(file);
}

namespace {

// The times of the packets of each stream, by its index, as the prober's packet lines
// give them; the other lines are kept for the description.
struct PacketTimesReader {
    QHash<int, QList<double>> times;
    QHash<int, int> untimed;  // packets without a time, by stream
    QString described;
    void line(QStringView text)
    {
        if (!text.startsWith(QLatin1String("packet|"))) {
            described += text.toString() + QLatin1Char('\n');
            return;
        }
        const QString l = text.toString();
        bool ok = false, timed = false;
        const int index = fieldOf(l, QStringLiteral("stream_index")).toInt(&ok);
        const double t = fieldOf(l, QStringLiteral("pts_time")).toDouble(&timed);
        if (ok && timed)
            times[index] << t;
        else if (ok)
            ++untimed[index];
    }
    // The description, its picture judged by its packets' times.
    Description finish() const
    {
        Description d = fromProber(described);
        for (const QString &l : described.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (l.startsWith(QLatin1String("stream|")) && fieldOf(l, QStringLiteral("codec_type")) == QLatin1String("video")) {
                const int index = fieldOf(l, QStringLiteral("index")).toInt();
                d.unevenPicture = changingrate::unevenFromPacketTimes(times.value(index), untimed.value(index));
                break;
            }
        }
        return d;
    }
};

} // namespace

Description fromProber(const QString &output)
{
    Description d;
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    bool movFamily = false;
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("format|")))
            continue;
        d.container = fieldOf(line, QStringLiteral("format_name")).section(QLatin1Char(','), 0, 0);
        movFamily = d.container == QLatin1String("mov");
        // Tool 3 shows the length to the hundredth, rounded half up, and no start before 0.
        bool ok = false;
        const double length = fieldOf(line, QStringLiteral("duration")).toDouble(&ok);
        if (ok && length > 0)
            d.duration = float(std::floor((std::llround(length * 1e6) + 5000) / 10000) / 100.0);
        const double start = fieldOf(line, QStringLiteral("start_time")).toDouble(&ok);
        if (ok && start > 0)
            d.start = float(start);
        break;
    }
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("stream|")) && d.soundCodec.isEmpty()
            && fieldOf(line, QStringLiteral("codec_type")) == QLatin1String("audio"))
            d.soundCodec = fieldOf(line, QStringLiteral("codec_name"));
    }
    for (const QString &line : lines) {
        // A transport stream's programs list their streams again ("program|stream|...").
        if (!line.startsWith(QLatin1String("stream|")) || fieldOf(line, QStringLiteral("codec_type")) != QLatin1String("video"))
            continue;
        d.pictureCodec = fieldOf(line, QStringLiteral("codec_name"));
        const double base = numbertext::rate(fieldOf(line, QStringLiteral("r_frame_rate")));
        const double average = numbertext::rate(fieldOf(line, QStringLiteral("avg_frame_rate")));
        const double shownBase = base > 0 ? shownRate(base) : 0;
        if (shownBase > 0)
            d.fps = float(shownBase);
        d.changingRate = movFamily && base > 0 && average > 0 && changingrate::ratesDiffer(shownRate(average), shownBase);
        d.reorderDepth = std::max(0, fieldOf(line, QStringLiteral("has_b_frames")).toInt());
        d.fullRange = fieldOf(line, QStringLiteral("pix_fmt")).startsWith(QLatin1String("yuvj"))
                      || fieldOf(line, QStringLiteral("color_range")) == QLatin1String("pc");
        const QString matrix = fieldOf(line, QStringLiteral("displaymatrix"));
        if (!matrix.isEmpty()) {
            // Shown to the hundredth of a degree, as tool 3 shows it.
            const double angle = matrixAngle(QString(matrix).replace(QLatin1String("\\n"), QLatin1String("\n")));
            if (!std::isnan(angle))
                d.turn = mdlMavrell::TurnOfAngle(QString::asprintf("%.2f", angle).toDouble());
        }
        break;  // only the first video stream counts
    }
    return d;
}

Description fromTool3(const QString &text)
{
    Description d;
    mdlMavrell::ParseTool3Info(text, d.duration, d.start, d.fps);
    d.changingRate = changingrate::readFromTool3Info(text);
    d.turn = mdlMavrell::ParseTool3Turn(text);
    return d;
}

bool misreadCodecs(const Description &d)
{
    const QString &picture = d.pictureCodec;
    const QString &sound = d.soundCodec;
    if (d.container == QLatin1String("mpegts"))
        return picture == QLatin1String("h264") && (sound == QLatin1String("mp2") || sound == QLatin1String("aac_latm"));
    if (d.container == QLatin1String("mpeg"))
        return sound == QLatin1String("ac3");
    return picture == QLatin1String("flv1") || picture.startsWith(QLatin1String("rv"))
           || (picture == QLatin1String("h263") && sound == QLatin1String("aac"));
}

Description describe(const QString &file)
{
    if (!mdlMavrell::Quotable(file))
        return {};
    const QString prober = resultcheck::proberPath();
    if (prober.isEmpty() || !mdlMavrell::Quotable(prober))
        return fromTool3(mdlMavrell::Tool3Description(file).text());
    cmdoutput::RunLimits limits;
    limits.mirror = false;
    return fromProber(cmdoutput::RunTool(command(prober, file), limits).output);
}

namespace {

// One prober run of the command made for file and seconds: the packets go to the result
// check's reader as they arrive; the few lines of the format and its streams are kept for
// the description. Without a prober, the description alone and no packets.
Description describeReadingPackets(const QString &file, double seconds, resultcheck::Spans &packets,
                                   QString (*command)(const QString &, const QString &, double))
{
    packets = {};
    const QString prober = resultcheck::proberPath();
    if (!mdlMavrell::Quotable(file) || prober.isEmpty() || !mdlMavrell::Quotable(prober))
        return describe(file);
    resultcheck::SpansReader reader;
    PacketTimesReader times;
    cmdoutput::RunLimits limits;
    limits.mirror = false;
    limits.onLine = [&](QStringView line) {
        times.line(line);
        reader.line(line);
    };
    cmdoutput::RunTool(command(prober, file, seconds), limits);
    packets = reader.finish();
    return times.finish();
}

} // namespace

Description describeWithPacketTimes(const QString &file)
{
    const QString prober = resultcheck::proberPath();
    if (!mdlMavrell::Quotable(file) || prober.isEmpty() || !mdlMavrell::Quotable(prober))
        return describe(file);
    PacketTimesReader times;
    cmdoutput::RunLimits limits;
    limits.mirror = false;
    limits.onLine = [&](QStringView line) { times.line(line); };
    cmdoutput::RunTool(commandWithPacketTimes(prober, file), limits);
    return times.finish();
}


Description describeWithFirstPackets(const QString &file, double seconds, resultcheck::Spans &first)
{
    return describeReadingPackets(file, seconds, first, commandWithFirstPackets);
}

Description describeWithPackets(const QString &file, double seconds, resultcheck::Spans &packets)
{
    return describeReadingPackets(file, seconds, packets, commandWithPackets);
}

} // namespace sourcedescription
