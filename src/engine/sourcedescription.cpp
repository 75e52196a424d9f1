#include "engine/sourcedescription.h"

#include "core/cmdoutput.h"
#include "core/probes.h"
#include "core/toolpaths.h"
#include "engine/changingrate.h"
#include "engine/resultcheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace sourcedescription {

namespace {

// "num/den" as a number; 0 when either part is 0 (the prober's "0/0": no rate given).
double rational(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return 0;
    const double num = parts[0].toDouble();
    const double den = parts[1].toDouble();
    return num != 0 && den != 0 ? num / den : 0;
}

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

QString command(const QString &prober, const QString &file)
{
    return mdlMavrell::Quoted(prober)
           + QStringLiteral(" -v quiet -show_entries format=format_name,duration,start_time"
                            ":stream=codec_type,r_frame_rate,avg_frame_rate:stream_side_data -of json ")
           + mdlMavrell::Quoted(file);
}

Description fromProber(const QString &json)
{
    Description d;
    const int open = int(json.indexOf(QLatin1Char('{')));
    const int close = int(json.lastIndexOf(QLatin1Char('}')));
    if (open < 0 || close < open)
        return d;
    const QJsonObject root = QJsonDocument::fromJson(json.mid(open, close - open + 1).toUtf8()).object();
    const QJsonObject format = root.value(QLatin1String("format")).toObject();

    // Tool 3 shows the length to the hundredth, rounded half up, and no start before 0.
    bool ok = false;
    const double length = format.value(QLatin1String("duration")).toString().toDouble(&ok);
    if (ok && length > 0)
        d.duration = float(std::floor((std::llround(length * 1e6) + 5000) / 10000) / 100.0);
    const double start = format.value(QLatin1String("start_time")).toString().toDouble(&ok);
    if (ok && start > 0)
        d.start = float(start);

    const bool movFamily = format.value(QLatin1String("format_name")).toString().section(QLatin1Char(','), 0, 0)
                           == QLatin1String("mov");
    for (const QJsonValue &value : root.value(QLatin1String("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        if (stream.value(QLatin1String("codec_type")).toString() != QLatin1String("video"))
            continue;
        const double base = rational(stream.value(QLatin1String("r_frame_rate")).toString());
        const double average = rational(stream.value(QLatin1String("avg_frame_rate")).toString());
        const double shownBase = base > 0 ? shownRate(base) : 0;
        if (shownBase > 0)
            d.fps = float(shownBase);
        d.changingRate = movFamily && base > 0 && average > 0 && changingrate::ratesDiffer(shownRate(average), shownBase);
        for (const QJsonValue &side : stream.value(QLatin1String("side_data_list")).toArray()) {
            const QJsonObject data = side.toObject();
            if (!data.contains(QLatin1String("displaymatrix")))
                continue;
            // Shown to the hundredth of a degree, as tool 3 shows it.
            const double angle = matrixAngle(data.value(QLatin1String("displaymatrix")).toString());
            if (!std::isnan(angle))
                d.turn = mdlMavrell::TurnOfAngle(QString::asprintf("%.2f", angle).toDouble());
            break;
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

} // namespace sourcedescription
