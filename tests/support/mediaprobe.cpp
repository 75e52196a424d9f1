/*
 * Measures media files made by tests by running ffprobe, ffmpeg or mplayer as child processes and
 * reading what they print or write. Each function starts its tool, waits with a timeout, then
 * parses JSON, metadata lines, PSNR summaries or raw RGB bytes. When a tool is absent, fails or
 * times out, the parse finds nothing, and results fall back to empty strings, empty lists or
 * zeros. flashesAndBeeps feeds both rising-edge reads of risingEdges, beepLags builds on
 * flashesAndBeeps, worstPictureScore on pictureScores, and playedSoundSeconds hands mplayer's WAVE
 * file to ffprobe.
 */
#include "support/mediaprobe.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace testenv {

Probed ffprobe(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_format", "-show_streams", "-of", "json", path});
    p.waitForFinished(30000);
    // Empty or broken output parses to an empty object, so every field of the result stays at its
    // default.
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    Probed r;
    r.format = o["format"].toObject()["format_name"].toString();
    // ffprobe's JSON gives the duration as a string; a missing one reads as 0.
    r.duration = o["format"].toObject()["duration"].toString().toDouble();
    for (const auto &s : o["streams"].toArray()) {
        const QJsonObject st = s.toObject();
        const QString type = st["codec_type"].toString();
        if (type == QLatin1String("video") && r.video.isEmpty()) {
            r.video = st["codec_name"].toString();
            r.width = st["width"].toInt();
            r.height = st["height"].toInt();
            const QStringList sar = st["sample_aspect_ratio"].toString().split(':');
            // An unknown ratio such as "0:1" falls back to square pixels. Example: 720 x 576 with
            // 16:15 gives pixel 1.0667 and shape 720 x 1.0667 / 576 = 1.333.
            const double pixel = sar.size() == 2 && sar[0].toDouble() > 0 && sar[1].toDouble() > 0
                                     ? sar[0].toDouble() / sar[1].toDouble()
                                     : 1.0;
            // A zero height gives shape 0 rather than dividing by zero.
            r.shape = r.height > 0 ? r.width * pixel / r.height : 0;
        } else if (type == QLatin1String("audio") && r.audio.isEmpty()) {
            r.audio = st["codec_name"].toString();
            r.sampleRate = st["sample_rate"].toString().toInt();
            r.audioBitrate = st["bit_rate"].toString().toInt();
        }
    }
    return r;
}

PacketTimes packetTimes(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries",
                                        "stream=index,codec_type:packet=stream_index,pts_time,dts_time,duration_time,pos",
                                        "-of", "json", path});
    p.waitForFinished(60000);
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    // -1 means no such stream, so no packet index matches it.
    int videoIndex = -1, audioIndex = -1;
    for (const auto &s : o["streams"].toArray()) {
        const QJsonObject st = s.toObject();
        if (st["codec_type"].toString() == QLatin1String("video") && videoIndex < 0)
            videoIndex = st["index"].toInt();
        if (st["codec_type"].toString() == QLatin1String("audio") && audioIndex < 0)
            audioIndex = st["index"].toInt();
    }
    PacketTimes r;
    struct Placed {
        qint64 pos;
        bool video;
        double time;
    };
    QList<Placed> placed;
    for (const auto &k : o["packets"].toArray()) {
        const QJsonObject pk = k.toObject();
        const int index = pk["stream_index"].toInt();
        StreamTimes *t = index == videoIndex ? &r.video : index == audioIndex ? &r.audio : nullptr;
        // pts is preferred and dts used without it; a packet with neither parsable time is
        // skipped.
        const QString at = pk.contains("pts_time") ? pk["pts_time"].toString() : pk["dts_time"].toString();
        bool ok = false;
        const double time = at.toDouble(&ok);
        if (!t || !ok)
            continue;
        bool hasPos = false;
        // Packets without a byte position still count for first and last, but not for apartInFile.
        const qint64 pos = pk["pos"].toString().toLongLong(&hasPos);
        if (hasPos)
            placed.append({pos, t == &r.video, time});
        // A missing duration reads as 0, so the packet ends at its own time.
        const double end = time + pk["duration_time"].toString().toDouble();
        if (!t->present) {
            *t = {true, time, end};
        } else {
            t->first = std::min(t->first, time);
            t->last = std::max(t->last, end);
        }
    }
    // apartInFile needs both streams and stays 0 otherwise.
    if (!r.video.present || !r.audio.present)
        return r;
    // A stable sort keeps ffprobe's order among packets at equal positions.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.pos < b.pos; });
    // Clamping to the span both streams cover ignores one stream's lead-in or tail. Example: video
    // 0-10 and audio 2-12 give from 2 and to 10, so a video packet at 0 counts as 2.
    const double from = std::max(r.video.first, r.audio.first), to = std::min(r.video.last, r.audio.last);
    double picture = -1, sound = -1;
    for (const Placed &p : placed) {
        double &latest = p.video ? picture : sound;
        // Example: when the latest picture time reaches 5.0 while the latest sound time is 1.0,
        // apartInFile becomes at least 4.0. The -1 starts skip pairs until both streams have been
        // met.
        latest = std::max(latest, std::clamp(p.time, from, to));
        if (picture >= 0 && sound >= 0)
            r.apartInFile = std::max(r.apartInFile, std::fabs(picture - sound));
    }
    return r;
}

// Rising edges of a level that ffmpeg's metadata filter printed to a file: the times at
// which the value passes over the threshold.
static QList<double> risingEdges(const QString &printed, const QString &key, double threshold)
{
    QList<double> edges;
    QFile f(printed);
    // With no file written, there are no edges.
    if (!f.open(QIODevice::ReadOnly))
        return edges;
    static const QRegularExpression frameLine(QStringLiteral("pts_time:(-?[0-9.]+)"));
    const QString prefix = key + QLatin1Char('=');
    double at = 0;
    bool over = false;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // A value takes the time of the latest pts_time line before it.
        if (const auto m = frameLine.match(line); m.hasMatch()) {
            at = m.captured(1).toDouble();
        } else if (line.startsWith(prefix)) {
            const QString value = line.mid(prefix.size()).trimmed();
            // Values holding "inf", such as a silent stretch's RMS, count as under. With threshold
            // -30, the values -inf, -12, -11, -inf, -9 give edges at the times of -12 and -9.
            const bool now = !value.contains(QLatin1String("inf")) && value.toDouble() > threshold;
            if (now && !over)
                edges.append(at);
            over = now;
        }
    }
    return edges;
}

FlashesAndBeeps flashesAndBeeps(const QString &path)
{
    // The temporary files are read inside the return expression, before the directory is removed.
    QTemporaryDir dir;
    const QString picture = dir.path() + QStringLiteral("/picture.txt");
    const QString sound = dir.path() + QStringLiteral("/sound.txt");
    // Brightness per frame; loudness per 256 samples (about 6 ms).
    const QString graph =
        QStringLiteral("[0:v:0]signalstats,metadata=mode=print:key=lavfi.signalstats.YAVG:file='%1'[v];"
                       "[0:a:0]asetnsamples=n=256:p=0,astats=metadata=1:reset=1,"
                       "ametadata=mode=print:key=lavfi.astats.Overall.RMS_level:file='%2'[a]")
            .arg(picture, sound);
    QProcess p;
    // The output is not read; only the two printed files carry results.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-copyts", "-i", path, "-filter_complex", graph, "-map",
                                       "[v]", "-map", "[a]", "-f", "null", "-"});
    p.waitForFinished(120000);
    // 128 is the middle of 8-bit luma; -30 dB RMS separates the 0.5-amplitude beep from silence.
    return {risingEdges(picture, QStringLiteral("lavfi.signalstats.YAVG"), 128),
            risingEdges(sound, QStringLiteral("lavfi.astats.Overall.RMS_level"), -30)};
}

QList<double> beepLags(const QString &path)
{
    const FlashesAndBeeps fb = flashesAndBeeps(path);
    QList<double> lags;
    // No beeps gives no lags; no flashes leaves the loop empty.
    if (fb.beeps.isEmpty())
        return lags;
    for (double flash : fb.flashes) {
        double best = fb.beeps.first();
        // The strict < keeps the earliest-listed beep on a tie. Example: a flash at 1.0 and beeps
        // at 1.02 and 3.0 give a lag of 0.02.
        for (double beep : fb.beeps)
            if (std::fabs(beep - flash) < std::fabs(best - flash))
                best = beep;
        lags.append(best - flash);
    }
    return lags;
}

QStringList flashBeepInputs(int width, int height, const QString &rate, double seconds)
{
    const QString length = QString::number(seconds);
    // The commas inside the expressions are escaped with backslashes so the filtergraph parser
    // does not split there.
    return {"-f", "lavfi", "-i",
            QStringLiteral("color=c=black:s=%1x%2:r=%3:d=%4,"
                           "drawbox=color=white:t=fill:enable='between(mod(t\\,2)\\,0.9999\\,1.0999)'")
                .arg(width).arg(height).arg(rate, length),
            "-f", "lavfi", "-i",
            QStringLiteral("aevalsrc=exprs='if(between(mod(t\\,2)\\,1\\,1.1)\\,0.5*sin(2*PI*1000*t)\\,0)':s=44100:d=%1")
                .arg(length)};
}

QString redCorners(const QString &path, double seconds)
{
    // The picture brought down to 16 x 16 by taking single pixels: each corner pixel is one
    // near that corner. ffmpeg turns a picture by its display matrix before any filter.
    constexpr int side = 16;
    QProcess p;
    // -ss before -i seeks only the input, and one frame is taken.
    p.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-ss", QString::number(seconds), "-i", path, "-frames:v", "1",
                                       "-vf", "scale=16:16:flags=neighbor", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    p.waitForFinished(30000);
    const QByteArray rgb = p.readAllStandardOutput();
    // Anything but 16 x 16 x 3 = 768 bytes (no frame, a failed run) gives "".
    if (rgb.size() != side * side * 3)
        return {};
    QStringList corners;
    // Row-major pixel indexes of the corners: 0, 15, 240 and 255, each three bytes wide.
    const std::pair<const char *, int> at[] = {{"TL", 0}, {"TR", side - 1}, {"BL", side * (side - 1)}, {"BR", side * side - 1}};
    for (const auto &[name, pixel] : at) {
        const auto r = uchar(rgb[pixel * 3]), g = uchar(rgb[pixel * 3 + 1]), b = uchar(rgb[pixel * 3 + 2]);
        if (r > 150 && g < 100 && b < 100)
            corners << QString::fromLatin1(name);
    }
    return corners.join(QLatin1Char(' '));
}

QList<double> pictureScores(const QString &result, const QString &source, const QList<double> &at, double sourceFrom)
{
    QList<double> scores;
    // Identical frames make ffmpeg print "inf", which is scored as 99.
    static const QRegularExpression average(QStringLiteral("PSNR .*average:([0-9.]+|inf)"));
    for (double t : at) {
        // Each input seeks on its own clock, counted from the file's start; the seek is
        // exact (ffmpeg decodes up to the frame shown at that instant).
        const QString graph = QStringLiteral("[0:v:0]scale=160:90,setsar=1,format=yuv444p[a];"
                                             "[1:v:0]scale=160:90,setsar=1,format=yuv444p[b];[a][b]psnr");
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardInputFile(QProcess::nullDevice());
        // Each -ss applies to the -i after it. Example: t = 2 and sourceFrom = 1.5 seek the result
        // to 2.000 and the source to 3.500.
        p.start(QStringLiteral("ffmpeg"),
                {"-nostdin", "-hide_banner", "-ss", QString::number(t, 'f', 3), "-i", result, "-ss",
                 QString::number(sourceFrom + t, 'f', 3), "-i", source, "-filter_complex", graph, "-frames:v", "1",
                 "-f", "null", "-"});
        p.waitForFinished(60000);
        const auto m = average.match(QString::fromUtf8(p.readAll()));
        // No summary line, from a missing frame or a failed run, scores 0.
        scores.append(!m.hasMatch() ? 0 : m.captured(1) == QLatin1String("inf") ? 99 : m.captured(1).toDouble());
    }
    return scores;
}

Levels pictureLevels(const QString &path)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    // fps=25 samples the picture evenly in time, so a frame held on screen counts once per 1/25 s.
    p.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", path, "-map", "0:v:0", "-vf",
                                       "fps=25,scale=160:90:out_range=tv,format=yuv444p,signalstats,metadata=print:file=-",
                                       "-f", "null", "-"});
    p.waitForFinished(120000);
    static const QRegularExpression value(QStringLiteral("lavfi\\.signalstats\\.(YLOW|YHIGH)=([0-9.]+)"));
    Levels sum;
    int frames = 0;
    for (auto it = value.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        // Frames are counted by their YLOW lines. Example: YLOW 16 and 20 over two frames average
        // to 18.
        if (m.captured(1) == QLatin1String("YLOW")) {
            sum.low += m.captured(2).toDouble();
            ++frames;
        } else {
            sum.high += m.captured(2).toDouble();
        }
    }
    // With no output, both levels stay 0.
    if (frames > 0) {
        sum.low /= frames;
        sum.high /= frames;
    }
    return sum;
}

double worstPictureScore(const QString &result, const QString &source, const QList<double> &at, double sourceFrom)
{
    const QList<double> scores = pictureScores(result, source, at, sourceFrom);
    // An empty list of instants gives 0.
    return scores.isEmpty() ? 0 : *std::min_element(scores.begin(), scores.end());
}

double playedSoundSeconds(const QString &path, bool readInOrder)
{
    QTemporaryDir dir;
    const QString wav = dir.path() + QStringLiteral("/played.wav");
    // pcm:fast writes the sound to a WAVE file in the temporary directory, which is removed on
    // return.
    QStringList args{"-really-quiet", "-nolirc", "-noconfig", "all", "-vo", "null", "-ao", "pcm:fast:file=" + wav, path};
    // -ni goes first, ahead of the other options.
    if (!readInOrder)
        args.prepend(QStringLiteral("-ni"));
    // When runs reports failure, no length is measured.
    if (!runs(QStringLiteral("mplayer"), args))
        return 0;
    // A missing WAVE file probes to duration 0.
    return ffprobe(wav).duration;
}

} // namespace testenv
