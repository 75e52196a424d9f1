// A frame rate that changes within the file, read from what tool 3 prints of a source.
#include "engine/changingrate.h"

#include "engine/aviindex.h"
#include "support/testenv.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QString info(const char *input, const char *video)
{
    return QStringLiteral("Input #0, %1, from 'clip':\n  Duration: 00:00:08.00, start: 0.000000, bitrate: 30 kb/s\n"
                          "  Stream #0:0[0x1](und): Video: %2 (default)\n"
                          "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 11 kb/s\n")
        .arg(QLatin1String(input), QLatin1String(video));
}

TEST(ChangingRate, AverageRateAwayFromTheStampsRateInAnMp4)
{
    const char *mp4 = "mov,mp4,m4a,3gp,3g2,mj2";
    const char *h264 = "h264 (avc1 / 0x31637661), yuv420p(progressive), 320x240 [SAR 1:1 DAR 4:3], 6 kb/s, ";
    struct Case {
        const char *input, *rates;
        bool changes;
    } cases[] = {
        {mp4, "22.50 fps, 30 tbr, 15360 tbn", true},   // 30, then 15 in low light
        {mp4, "29.73 fps, 30 tbr, 90k tbn", true},
        {mp4, "29.97 fps, 90k tbr, 90k tbn", true},     // stamps on no common grid
        {mp4, "30 fps, 30 tbr, 15360 tbn", false},
        {mp4, "29.97 fps, 29.97 tbr, 30k tbn", false},
        {mp4, "25.02 fps, 25 tbr, 12800 tbn", false},   // one odd stamp is no change of rate
        {"matroska,webm", "22.50 fps, 30 tbr, 1k tbn", false},  // its own reader follows the stamps
        {"flv", "22.50 fps, 30 tbr, 1k tbn", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(changingrate::readFromTool3Info(info(c.input, (QByteArray(h264) + c.rates).constData())), c.changes)
            << c.input << " " << c.rates;
}

TEST(ChangingRate, NothingReadableSaysNoChange)
{
    EXPECT_FALSE(changingrate::readFromTool3Info(QString()));
    EXPECT_FALSE(changingrate::readFromTool3Info(QStringLiteral("clip: No such file or directory")));
    // A sound-only MP4 and a picture stream without rates.
    EXPECT_FALSE(changingrate::readFromTool3Info(QStringLiteral(
        "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a.m4a':\n  Stream #0:0: Audio: aac (LC), 44100 Hz, stereo\n")));
    EXPECT_FALSE(changingrate::readFromTool3Info(QStringLiteral(
        "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a.mp4':\n  Stream #0:0: Video: mjpeg, yuvj420p, 320x240\n")));
    // A file name that looks like a stream line is not read as one.
    EXPECT_FALSE(changingrate::readFromTool3Info(QStringLiteral(
        "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'Stream #0:0 Video: 22.50 fps, 30 tbr.mp4':\n"
        "  Stream #0:0: Video: h264, yuv420p, 320x240, 30 fps, 30 tbr, 15360 tbn\n")));
}

// What the prober counts of an AVI's picture: frames in the header against packets read.
TEST(ChangingRate, SkippedFramesFromThePacketCount)
{
    struct Case {
        const char *output;
        bool skipped;
    } cases[] = {
        {"cinepak,109,32\n", true},      // a capture that kept 4 frames of each 15
        {"mjpeg,250,248\n", true},
        {"mpeg4,201,200\n", false},      // tool 3's one empty chunk before MP3 sound
        {"mpeg4,200,200\n", false},
        {"rawvideo,109,32\n", false},    // not read from a MOV copy
        {"cinepak,N/A,32\n", false},
        {"", false},
        {"clip.avi: Invalid data found when processing input\n", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(changingrate::skippedFromCounts(QString::fromLatin1(c.output)), c.skipped) << c.output;
}

// The picture's chunks the prober's reader leaves out: the header's frames less the
// packets it reads (-1 when it says nothing).
qint64 proberEmptyChunks(const QString &file)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                        "stream=nb_frames,nb_read_packets", "-of", "csv=p=0", file});
    p.waitForFinished(60000);
    const QStringList n = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(',');
    return n.size() == 2 ? n[0].toLongLong() - n[1].toLongLong() : -1;
}

// The times of the picture's key frames as the prober lists the packets.
QList<double> proberKeyFrames(const QString &file)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts_time,flags", "-of", "csv=p=0",
                        file});
    p.waitForFinished(60000);
    QList<double> keys;
    for (const QString &line : QString::fromLatin1(p.readAllStandardOutput()).split('\n'))
        if (line.section(',', 1, 1).startsWith('K'))
            keys << line.section(',', 0, 0).toDouble();
    return keys;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The AVI's own index tells the empty picture chunks (skipped frames) the prober's count
// told, without reading the pictures: in the old index of a file tool 3 writes, and in the
// OpenDML index of a file past 1 GB (made here from the small one: its entries moved into
// a standard index chunk, the stream's header pointing to it, the old index gone).
TEST(ChangingRate, SkippedFramesFromTheAviIndex)
{
    QTemporaryDir dir;
    const QString skipped = testenv::fixture("skipped.avi");
    QFile in(skipped);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray avi = in.readAll();
    const qsizetype idx1 = avi.lastIndexOf("idx1");
    const qsizetype movi = avi.indexOf("movi");
    const qsizetype junk = avi.indexOf("JUNK", avi.indexOf("strf"));
    ASSERT_GT(idx1, 0);
    ASSERT_GT(movi, 0);
    ASSERT_GT(junk, 0);
    // The picture's entries of the old index as a standard index ("ix00"), offsets from movi.
    QByteArray entries;
    quint32 count = 0;
    const quint32 idx1Size = qFromLittleEndian<quint32>(avi.constData() + idx1 + 4);
    for (qsizetype at = idx1 + 8; at + 16 <= idx1 + 8 + qsizetype(idx1Size); at += 16) {
        if (avi.mid(at, 4) != "00dc")
            continue;
        // The standard index marks a chunk that is no key frame by bit 31 of its size.
        const bool key = qFromLittleEndian<quint32>(avi.constData() + at + 4) & 0x10;
        entries += le32(qFromLittleEndian<quint32>(avi.constData() + at + 8) + 8)
                   + le32(qFromLittleEndian<quint32>(avi.constData() + at + 12) | (key ? 0 : 0x80000000u));
        ++count;
    }
    QByteArray ix = QByteArray("\x02\x00\x00\x01", 4) + le32(count) + "00dc" + le32(quint32(movi)) + le32(0) + le32(0)
                    + entries;
    ix = "ix00" + le32(quint32(ix.size())) + ix;
    QByteArray odml = avi;
    const quint64 ixAt = quint64(odml.size());
    QByteArray super = QByteArray("\x04\x00\x00\x00", 4) + le32(1) + "00dc" + QByteArray(12, '\0');
    QByteArray offset(8, '\0');
    qToLittleEndian(ixAt, offset.data());
    super += offset + le32(quint32(ix.size())) + le32(count);
    odml.replace(junk, 4, "indx");
    odml.replace(junk + 8, super.size(), super);
    odml.replace(idx1, 4, "JUNK");
    odml += ix;
    QByteArray unindexed = avi;
    unindexed.replace(idx1, 4, "JUNK");
    auto written = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };

    const qint64 skippedByProber = proberEmptyChunks(skipped);
    ASSERT_GT(skippedByProber, 1);
    struct Case {
        const char *what;
        QString file;
        bool indexed;
        qint64 empty;  // -1: as the prober counts them
        bool skipped;
    } cases[] = {
        {"a capture that kept 4 frames of each 15", skipped, true, -1, true},
        {"tool 3's one empty chunk before MP3 sound", testenv::fixture("mono.avi"), true, 1, false},
        {"the capture's index in OpenDML form", written("odml.avi", odml), true, skippedByProber, true},
        {"no index: the prober is asked", written("unindexed.avi", unindexed), false, 0, true},
        {"no AVI", testenv::fixture("h264.mp4"), false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const aviindex::PictureChunks index = aviindex::read(c.file);
        EXPECT_EQ(index.indexed, c.indexed);
        if (c.indexed) {
            EXPECT_EQ(index.empty, c.empty < 0 ? proberEmptyChunks(c.file) : c.empty);
            // The key frames the index flags, at their chunks' times, are those the prober lists.
            const QList<double> keys = proberKeyFrames(c.file);
            ASSERT_FALSE(keys.isEmpty());
            ASSERT_EQ(index.keyFrames.size(), keys.size());
            for (qsizetype i = 0; i < keys.size(); ++i)
                EXPECT_NEAR(double(index.keyFrames[i]) * index.frameSeconds(), keys[i], 0.001) << "key frame " << i;
        }
        jobrecords::SourceInfo source;
        source.srcDemuxer = c.file.endsWith(".avi") ? "avi" : "lavfpref";
        source.srcWidth = 320;
        source.srcHeight = 240;
        EXPECT_EQ(changingrate::probeSkipped(c.file, source), c.skipped);
    }
}

} // namespace

namespace {

// Times of n pictures `step` apart from `from`.
QList<double> evenly(double from, double step, int n)
{
    QList<double> t;
    for (int i = 0; i < n; ++i)
        t << from + i * step;
    return t;
}

} // namespace

// A picture whose packets come at changing intervals: a screen recorder's that changes its
// rate, a Theora picture that stands still; not one of a constant rate, whatever the
// packets' order (B-frames) or the container's rounding to the millisecond.
TEST(ChangingRate, UnevenPictureFromItsPacketTimes)
{
    QList<double> rounded;  // 29.97 fps in a container that counts milliseconds
    for (int i = 0; i < 60; ++i)
        rounded << std::round(i * 1001.0 / 30) / 1000;
    QList<double> reordered = evenly(1.4, 0.04, 50);  // decoding order of B-frames
    for (int i = 1; i + 1 < reordered.size(); i += 3)
        std::swap(reordered[i], reordered[i + 1]);
    const QList<double> screen = evenly(0, 1 / 30.0, 60) + evenly(2.1, 0.1, 20);
    QList<double> standing = evenly(0, 1 / 30.0, 10);
    standing += evenly(1.2, 1 / 30.0, 10);
    QList<double> oneGap = evenly(0, 0.04, 100);
    oneGap.removeAt(50);  // a single frame lost in a broadcast
    QList<double> untimed = evenly(0, 0.04, 100);  // a program stream times not every picture
    for (int i : {80, 60, 40, 20, 19})
        untimed.removeAt(i);
    const struct {
        const char *name;
        QList<double> times;
        bool uneven;
        int untimed = 0;
    } cases[] = {
        {"constant", evenly(0, 0.04, 200), false},
        {"rounded to ms", rounded, false},
        {"B-frame order", reordered, false},
        {"repeated times", evenly(0, 0.04, 20) + evenly(0, 0.04, 20), false},
        {"too few to tell", {0, 1, 1.1, 3}, false},
        {"none", {}, false},
        {"rate drops", screen, true},
        {"stands still", standing, true},
        {"one frame lost", oneGap, true},
        {"pictures without times", untimed, false, 5},
        {"more gaps than untimed pictures", untimed, true, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(changingrate::unevenFromPacketTimes(c.times, c.untimed), c.uneven) << c.name;
}
