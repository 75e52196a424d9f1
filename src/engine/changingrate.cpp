#include "engine/changingrate.h"

#include "core/cmdoutput.h"
#include "core/numbertext.h"
#include "core/toolpaths.h"
#include "engine/aviindex.h"
#include "engine/resultcheck.h"
#include "engine/runrecord.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace changingrate {

namespace {

// A rate as tool 3 writes it: "25", "29.97", or "90k" for 90000.
double rateValue(const QString &text)
{
    const double v = numbertext::Val(text);
    return text.endsWith(QLatin1Char('k')) ? v * 1000 : v;
}

} // namespace

bool readFromTool3Info(const QString &output)
{
    const QStringList lines = output.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    bool movFamily = false;
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("Input #")))
            movFamily = t.section(QLatin1Char(','), 1, 1).trimmed() == QLatin1String("mov");
        if (!t.startsWith(QLatin1String("Stream #")) || !t.contains(QLatin1String("Video:")))
            continue;
        static const QRegularExpression rates(QStringLiteral(", ([0-9.]+k?) fps, ([0-9.]+k?) tbr"));
        const auto m = rates.match(t);
        if (!movFamily || !m.hasMatch())
            return false;
        const double average = rateValue(m.captured(1));
        const double base = rateValue(m.captured(2));
        return average > 0 && base > 0 && ratesDiffer(average, base);
    }
    return false;
}

bool ratesDiffer(double average, double base) { return std::fabs(average - base) > 0.005 * base; }

bool asks(const jobrecords::SourceInfo &source)
{
    return (source.srcDemuxer == QLatin1String("lavfpref") || source.srcDemuxer == QLatin1String("lavf"))
           && source.hasPicture();
}

bool skippedFromCounts(const QString &output)
{
    static const QRegularExpression counts(QStringLiteral("^\\s*(\\w+),(\\d+),(\\d+)\\s*$"), QRegularExpression::MultilineOption);
    const auto m = counts.match(output);
    return m.hasMatch() && m.captured(1) != QLatin1String("rawvideo")
           && m.captured(3).toLongLong() + 1 < m.captured(2).toLongLong();
}

bool probeSkipped(const QString &file, const jobrecords::SourceInfo &source)
{
    if (source.srcDemuxer != QLatin1String("avi") || !source.hasPicture() || !mdlMavrell::Quotable(file))
        return false;
    // The index lists every chunk with its size: the empty ones are the skipped frames.
    const aviindex::PictureChunks index = aviindex::read(file);
    if (index.indexed)
        return !index.raw && index.empty > 1;
    // A file without a usable index: the prober counts the packets it reads.
    const QString prober = resultcheck::proberPath();
    if (prober.isEmpty() || !mdlMavrell::Quotable(prober))
        return false;
    cmdoutput::RunLimits limits;
    limits.mirror = false;
    return skippedFromCounts(cmdoutput::RunTool(mdlMavrell::Quoted(prober)
                                                    + QStringLiteral(" -v error -select_streams v:0 -count_packets"
                                                                     " -show_entries stream=codec_name,nb_frames,nb_read_packets -of csv=p=0 ")
                                                    + mdlMavrell::Quoted(file),
                                                limits)
                                 .output);
}

bool unevenFromPacketTimes(QList<double> times, int untimed)
{
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    if (times.size() < 8)
        return false;
    QList<double> steps;
    for (qsizetype i = 1; i < times.size(); ++i)
        steps << times[i] - times[i - 1];
    QList<double> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double usual = sorted[sorted.size() / 2];
    if (!(usual > 0))
        return false;
    // A wide step that is a whole number of usual ones is as many pictures whose packets
    // carry no time (a program stream need not time each); more of them than untimed
    // packets, or any other wide step, is a picture that comes unevenly.
    int missing = 0;
    for (const double step : steps) {
        if (step <= 1.5 * usual + 0.01)
            continue;
        const double count = std::round(step / usual);
        if (std::abs(step - count * usual) > 0.01)
            return true;
        missing += int(count) - 1;
        if (missing > untimed)
            return true;
    }
    return false;
}

QString sourceCopyPath(const QString &dst) { return runrecord::runFilePath(dst, QStringLiteral(".mavrell-source.mov")); }

namespace {

// The picture as stored (the encoder turns it) at the encoder's rate, each picture
// repeated for as long as the source shows it; nearly lossless and quick to write and
// read: no B-frames, one key frame for each of the source's. x264 takes a picture of odd
// width or height only with the colour of every pixel kept (4:4:4); the encoder's reader
// decodes that too. The sound is copied as it is. A picture at full-range levels is
// brought to video levels (a "yuvj" one already is by the pixel format).
QString constantRatePicture(const QString &rate, bool oddSize, bool videoLevels)
{
    return QStringLiteral(" -map 0:v:0 -map 0:a? -vf fps=") + rate
           + (videoLevels ? QLatin1Char(',') + toVideoLevels : QString())
           + QStringLiteral(" -c:v libx264 -preset ultrafast -crf 12 -g 100000 -force_key_frames source -pix_fmt ")
           + (oddSize ? QStringLiteral("yuv444p") : QStringLiteral("yuv420p")) + QStringLiteral(" -c:a copy");
}

QString constantRateInput(const QString &tool3, const QString &src)
{
    return tool3 + QStringLiteral(" -y -noautorotate -i ") + mdlMavrell::Quoted(src);
}

} // namespace

QString constantRateStage(const QString &tool3, const QString &src, const QString &copy, const QString &rate, double upTo,
                          bool oddSize, bool videoLevels)
{
    // A cut is copied a second past its end, for the encoder's last frames.
    return constantRateInput(tool3, src)
           + (upTo > 0 ? QStringLiteral(" -t ") + numbertext::number(std::ceil(upTo) + 1) : QString())
           + constantRatePicture(rate, oddSize, videoLevels) + QStringLiteral(" -f mov ") + mdlMavrell::Quoted(copy);
}

QString sourcePipePath(const QString &dst) { return runrecord::runFilePath(dst, QStringLiteral(".mavrell-source.nut")); }

QString constantRateStream(const QString &tool3, const QString &src, const QString &pipe, const QString &rate, bool oddSize,
                           bool videoLevels)
{
    // In a container written as it goes. Only errors are printed: the encoder's lines
    // give the progress.
    return constantRateInput(tool3, src) + QStringLiteral(" -nostats -v error") + constantRatePicture(rate, oddSize, videoLevels)
           + QStringLiteral(" -f nut ") + mdlMavrell::Quoted(pipe);
}

} // namespace changingrate
