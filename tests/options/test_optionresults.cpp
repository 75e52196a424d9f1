// Options judged on the files they make: the audio piece's delay moves the sound against
// the picture (a flash and a beep) in each kind of target; added borders stay black.
#include "coregui/jobstate.h"
#include "engine/encodejob.h"
#include "options/optionchecks.h"
#include "options/optionlists.h"
#include "options/optionpieces.h"
#include "options/optionstestlang.h"
#include "support/mediaprobe.h"
#include "support/testenv.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

using namespace opt;

namespace {

// The job's records for format/ext as the options dialog leaves them, the given audio
// piece and picture piece in place, converted by the real tools into dir; the result's path.
QString convertWithOptions(const QString &src, const QString &format, const QString &ext, const QString &audioOpts,
                           const QString &scaleFilter, const QString &dir)
{
    testenv::ProgramDir programDir;
    encodetest::realJob(programDir, src, format, ext);
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.videoBitrateText = QStringLiteral("1200");
    testjob::job.audioBitrateText = QStringLiteral("128");
    testjob::job.audioOpts = audioOpts;
    testjob::job.scaleFilter = scaleFilter;
    const QString dst = dir + QStringLiteral("/result.") + ext;
    const encodetest::Unplayed converted = encodetest::convertUnplayed(src, dst);
    const encodeflow::StageResult &r = converted.stage;
    EXPECT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << r.command.toStdString() << "\n"
                                                         << converted.lastBox.toStdString();
    return r.outcome == encodeflow::Outcome::Succeeded ? dst : QString();
}

class OptionResults : public optionstest::FormTest {
protected:
    void target(const char *format, const char *ext)
    {
        jobstate::jobSettings.targetFormat = QString::fromLatin1(format);
        jobstate::jobSettings.targetExt = QString::fromLatin1(ext);
    }
};

// A source that flashes and beeps together at 1 and 3 s; the audio page's delay moves
// each beep by the delay against its flash: later for a positive value, earlier for a
// negative one, through each muxer the targets are written by (the encoder's AVI muxer,
// its general muxer for ASF with tool 3 after it, the MPEG program stream's second run,
// the general muxer's AVI with a delay over a second and with an earlier sound, the DVD's
// sound made again with silence before it or without its start).
TEST_F(OptionResults, AudioDelayMovesTheBeepAgainstTheFlash)
{
    const QString src = dir.path() + QStringLiteral("/flashbeep.avi");
    ASSERT_TRUE(testenv::ffmpeg(testenv::flashBeepInputs(160, 120, QStringLiteral("25"), 4.5)
                                + QStringList{"-c:v", "mpeg4", "-q:v", "3", "-c:a", "libmp3lame", "-b:a", "128k", src}));
    const QList<double> own = testenv::beepLags(src);
    ASSERT_EQ(own.size(), 2);

    struct Case {
        const char *format, *ext, *delay;
        double moveWithin;  // how near the beep's move comes to the delay
    };
    // Each target without a delay first: the lags its own encoders leave are what the
    // delay moves. The beep is found to 256 samples (6 ms); the encoder's AVI header
    // delays its picture in whole frames (0.04 s at 25 frames a second).
    const Case cases[] = {
        {"DivX", "avi", "0", 0.03},     {"DivX", "avi", "0.5", 0.03},   {"DivX", "avi", "-0.5", 0.03},
        {"WMV8", "wmv", "0", 0.012},    {"WMV8", "wmv", "0.5", 0.012},  {"WMV8", "wmv", "-0.5", 0.012},
        {"MPEG2", "mpg", "0", 0.012},   {"MPEG2", "mpg", "0.5", 0.012}, {"MPEG2", "mpg", "-0.5", 0.012},
        {"MP42", "avi", "0", 0.012},    {"MP42", "avi", "1.5", 0.012},  {"MP42", "avi", "-0.5", 0.012},
        {"DVD", "vob", "0", 0.012},     {"DVD", "vob", "0.5", 0.012},   {"DVD", "vob", "-0.5", 0.012},
    };
    QList<double> undelayed;
    f.cboAudioSample.select(5);  // 44100
    f.optAudio = {option(true), option(false)};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.delay);
        target(c.format, c.ext);
        f.txtAudioDelay.text = QString::fromLatin1(c.delay);
        QTemporaryDir out;
        const QString dst = convertWithOptions(src, QString::fromLatin1(c.format), QString::fromLatin1(c.ext),
                                               audioPiece(f), QStringLiteral(" -vf-add scale=160:120"), out.path());
        ASSERT_FALSE(dst.isEmpty());
        // Each flash's beep comes the source's own lag plus the delay after it (within a
        // few frames: without a delay the encoder keeps the step within 0.1 s of the
        // source's), where that lies inside the result.
        const double delay = numbertext::Val(QString::fromLatin1(c.delay));
        if (delay == 0) {
            undelayed = testenv::beepLags(dst);
            ASSERT_EQ(undelayed.size(), own.size());
        }
        const testenv::FlashesAndBeeps fb = testenv::flashesAndBeeps(dst);
        ASSERT_EQ(fb.flashes.size(), own.size());
        int heard = 0;
        for (qsizetype i = 0; i < fb.flashes.size(); ++i) {
            const double due = fb.flashes[i] + own[i] + delay;
            if (due > testenv::ffprobe(dst).duration - 0.2)
                continue;
            ++heard;
            const auto nearest = std::min_element(fb.beeps.begin(), fb.beeps.end(), [&](double a, double b) {
                return std::fabs(a - due) < std::fabs(b - due);
            });
            ASSERT_NE(nearest, fb.beeps.end());
            EXPECT_NEAR(*nearest, due, 0.15) << "flash " << i << " at " << fb.flashes[i];
            // Against the same target without a delay, the beep moved by the delay itself:
            // no encoder's start padding is counted twice, no seek rounds it.
            EXPECT_NEAR(*nearest - fb.flashes[i] - undelayed[i], delay, c.moveWithin)
                << "flash " << i << " at " << fb.flashes[i];
        }
        EXPECT_GT(heard, 0);
    }
}

// Mean colour of a rectangle of the frame at `at` seconds, as RGB. The file is decoded
// from its start: a seek to 0 in a file whose picture starts a frame late lands on a
// frame after the key frame, and the decoder shows grey.
std::array<double, 3> meanColour(const QString &file, double at, int x, int y, int w, int h)
{
    QTemporaryDir dir;
    const QString raw = dir.path() + QStringLiteral("/frame.rgb");
    EXPECT_TRUE(testenv::ffmpeg({"-i", file, "-ss", QString::number(at), "-frames:v", "1", "-vf",
                                 QStringLiteral("crop=%1:%2:%3:%4").arg(w).arg(h).arg(x).arg(y), "-f", "rawvideo",
                                 "-pix_fmt", "rgb24", raw}));
    QFile f(raw);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray px = f.readAll();
    std::array<double, 3> sum{};
    for (qsizetype i = 0; i + 2 < px.size(); i += 3)
        for (int c = 0; c < 3; ++c)
            sum[c] += uchar(px[i + c]);
    for (double &s : sum)
        s /= std::max<qsizetype>(1, px.size() / 3);
    return sum;
}

// Borders on the left and right of a picture kept at its size: the border columns and
// the top rows over them are black in every frame looked at, in each target kind.
TEST_F(OptionResults, BordersAreBlack)
{
    const QString src = dir.path() + QStringLiteral("/bright.avi");
    ASSERT_TRUE(testenv::ffmpeg({"-f", "lavfi", "-i", "color=c=white:s=160x120:r=25:d=2", "-f", "lavfi", "-i",
                                 "sine=d=2", "-c:v", "mpeg4", "-c:a", "libmp3lame", src}));
    f.txtExpand[2].text = QStringLiteral("16");
    f.txtExpand[3].text = QStringLiteral("16");
    for (const auto &[format, ext] : {std::pair{"MPEG2", "mpg"}, std::pair{"DivX", "avi"}, std::pair{"WMV8", "wmv"}}) {
        SCOPED_TRACE(format);
        target(format, ext);
        const PicturePieces pieces = pictureFilters(f, 160, 120);
        ASSERT_EQ(pieces.summaryWidth, 192);
        QTemporaryDir out;
        const QString dst = convertWithOptions(src, QString::fromLatin1(format), QString::fromLatin1(ext),
                                               QStringLiteral(" -channels 2 -srate 44100 -af-add channels=2"),
                                               pieces.scaleFilter, out.path());
        ASSERT_FALSE(dst.isEmpty());
        ASSERT_EQ(testenv::ffprobe(dst).width, 192);
        for (double at : {0.0, 1.0}) {
            SCOPED_TRACE(at);
            for (const auto &[x, y, w, h] : {std::tuple{0, 0, 16, 120}, std::tuple{176, 0, 16, 120},
                                            std::tuple{0, 0, 16, 2}, std::tuple{176, 0, 16, 2}}) {
                const auto rgb = meanColour(dst, at, x, y, w, h);
                EXPECT_LT(*std::max_element(rgb.begin(), rgb.end()), 20)
                    << "at " << x << "," << y << ": " << rgb[0] << " " << rgb[1] << " " << rgb[2];
            }
            // The picture beside them keeps its white, up to its top row.
            for (const auto &[x, y, w, h] : {std::tuple{16, 0, 16, 2}, std::tuple{40, 40, 80, 40}}) {
                const auto rgb = meanColour(dst, at, x, y, w, h);
                EXPECT_GT(*std::min_element(rgb.begin(), rgb.end()), 180)
                    << "at " << x << "," << y << ": " << rgb[0] << " " << rgb[1] << " " << rgb[2];
            }
        }
    }
}

// Odd borders and the least size OK takes convert on every encoder a picture goes to: OK
// raises odd borders to even ones, and the borders stay black into the corner (an odd left
// border left a green fleck there on some encoders and stopped the others).
TEST_F(OptionResults, OddBordersAndTheLeastSizeConvertOnEveryEncoder)
{
    const QString src = dir.path() + QStringLiteral("/bright.avi");
    ASSERT_TRUE(testenv::ffmpeg({"-f", "lavfi", "-i", "color=c=white:s=160x120:r=25:d=2", "-f", "lavfi", "-i",
                                 "sine=d=2", "-c:v", "mpeg4", "-c:a", "libmp3lame", src}));
    const QString audio = QStringLiteral(" -channels 2 -srate 44100 -af-add channels=2");
    jobstate::sourceInfo = testenv::sampleSource(160, 120, 2, QStringLiteral("avi"), QStringLiteral("mp3"));
    const std::pair<const char *, const char *> targets[] = {
        {"DivX", "avi"}, {"XviD", "avi"}, {"H.264", "avi"}, {"MP42", "avi"}, {"WMV7", "wmv"},
        {"WMV8", "wmv"}, {"MP42", "wmv"}, {"MPEG1", "mpg"}, {"MPEG2", "mpg"},
    };
    for (const auto &[format, ext] : targets) {
        SCOPED_TRACE(std::string(format) + " " + ext);
        target(format, ext);
        for (int i = 0; i < 4; ++i)
            f.txtExpand[i].text = i % 2 == 0 ? QStringLiteral("1") : QStringLiteral("0");
        f.txtSize[0].text = QStringLiteral("160");
        f.txtSize[1].text = QStringLiteral("120");
        makeSizesEven(f);
        const PicturePieces pieces = pictureFilters(f, 160, 120);
        ASSERT_EQ(pieces.summaryWidth, 162);
        QTemporaryDir out;
        const QString bordered = convertWithOptions(src, QString::fromLatin1(format), QString::fromLatin1(ext), audio,
                                                    pieces.scaleFilter, out.path());
        ASSERT_FALSE(bordered.isEmpty());
        const auto corner = meanColour(bordered, 1.0, 0, 0, 2, 2);
        EXPECT_LT(*std::max_element(corner.begin(), corner.end()), 40)
            << corner[0] << " " << corner[1] << " " << corner[2];

        QTemporaryDir outSmall;
        const QString small = convertWithOptions(src, QString::fromLatin1(format), QString::fromLatin1(ext), audio,
                                                 QStringLiteral(" -vf-add scale=8:8"), outSmall.path());
        ASSERT_FALSE(small.isEmpty());
    }
}

} // namespace
