// Transport streams as camcorders and recorders leave them: H.264 with B-frames whose clock
// starts at 1.47 s, and a 1080i MPEG-2 broadcast. Through the run stage and the real tools,
// judged as a viewer meets the result: the first pictures kept, the source's picture at
// each instant, picture and sound in step.
#include "engine/encodetargets.h"
#include "engine/encodecommand.h"
#include "engine/keyframeprobe.h"
#include "engine/optionpresets.h"
#include "engine/testjob.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace mdlMavrell;

namespace {

struct Target {
    const char *format, *ext;
    // How far the picture of this target lies behind its file's clock: the encoder shows
    // an H.264 source with B-frames two frames of the target late (0.1 s at 20 fps), which
    // only the AVI targets' sync correction catches up; in a WMV the sound is moved after
    // it (docs/decisions.md, "A WMV result's sound waits for a picture held back").
    double pictureLate = 0;
    // How far each beep may lie from where the source has it, against its flash.
    double beepWithin = 0.1;
};
const Target targets[] = {{"DivX", "avi"}, {"VCD", "dat"}, {"WMV8", "wmv", 0.125, 0.03}};

// How far into a file its picture starts (a file's clock counts from its earliest packet).
double pictureOffset(const testenv::PacketTimes &t)
{
    return t.video.first - std::min(t.video.first, t.audio.present ? t.audio.first : t.video.first);
}

// The source's packets copied into a Matroska file: ffmpeg's seek in a transport stream
// lands on the key frame after the instant, so its frame at an instant is read from the
// copy, which keeps each picture's place against the file's start.
QString seekableCopy(const QString &src, const QTemporaryDir &dir)
{
    const QString copy = dir.path() + QStringLiteral("/source-copy.mkv");
    return testenv::ffmpeg({"-i", src, "-map", "0", "-c", "copy", copy}) ? copy : QString();
}

// How like the source's picture at `sourceAt` seconds (from its start) the result's first
// picture is: PSNR in dB of both brought down to 160 x 90, 99 for equal pictures.
double firstPictureScore(const QString &result, const QString &source, double sourceAt, const QTemporaryDir &dir)
{
    const QString a = dir.path() + QStringLiteral("/first.png"), b = dir.path() + QStringLiteral("/at.png");
    const QString scale = QStringLiteral("scale=160:90,setsar=1");
    if (!testenv::ffmpeg({"-i", result, "-frames:v", "1", "-vf", scale, a})
        || !testenv::ffmpeg({"-ss", QString::number(sourceAt, 'f', 3), "-i", source, "-frames:v", "1", "-vf", scale, b}))
        return 0;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ffmpeg"), {"-nostdin", "-hide_banner", "-i", a, "-i", b, "-lavfi", "psnr", "-f", "null", "-"});
    p.waitForFinished(30000);
    static const QRegularExpression average(QStringLiteral("average:([0-9.]+|inf)"));
    const auto m = average.match(QString::fromUtf8(p.readAll()));
    return !m.hasMatch() ? 0 : m.captured(1) == QLatin1String("inf") ? 99 : m.captured(1).toDouble();
}

class CamcorderStream : public ::testing::TestWithParam<Target> {};

// Converts src to the target with the rates and sound the options dialog starts with;
// the result's path, "" (and a failure) when it did not succeed.
QString convertWithPreset(testenv::ProgramDir &programDir, const QString &src, const Target &t, const QTemporaryDir &out,
                          const QString &name)
{
    encodetest::realJob(programDir, src, QString::fromLatin1(t.format), QString::fromLatin1(t.ext));
    const engine::OptionPreset preset = engine::presetJob(testjob::source, testjob::job, QString());
    testjob::job.audioOpts = QStringLiteral(" -channels 2 -srate ") + preset.audioSample.text
                             + QStringLiteral(" -af-add channels=2");
    const QString dst = out.path() + QLatin1Char('/') + name + QLatin1Char('.') + QString::fromLatin1(t.ext);
    const encodetest::Unplayed converted = encodetest::convertUnplayed(src, dst);
    EXPECT_EQ(converted.stage.outcome, encodeflow::Outcome::Succeeded)
        << converted.stage.command.toStdString() << "\n" << converted.lastBox.toStdString();
    return converted.stage.outcome == encodeflow::Outcome::Succeeded ? dst : QString();
}

TEST_P(CamcorderStream, KeepsTheFirstPicturesAndThePictureWithTheSound)
{
    const Target &t = GetParam();
    QTemporaryDir out;
    {
        const QString src = testenv::fixture(QStringLiteral("cam.m2ts"));
        ASSERT_FALSE(src.isEmpty());
        testenv::ProgramDir programDir;
        const QString dst = convertWithPreset(programDir, src, t, out, QStringLiteral("cam"));
        ASSERT_FALSE(dst.isEmpty());
        EXPECT_GT(testjob::source.srcStartTime, 1.4f) << "the clock starts late: the case shows nothing without it";
        EXPECT_EQ(testjob::source.srcFps, 25) << "the picture's own rate";
        const testenv::PacketTimes in = testenv::packetTimes(src), res = testenv::packetTimes(dst);
        ASSERT_TRUE(res.video.present && res.audio.present);
        EXPECT_NEAR(res.video.last - res.video.first, in.video.last - in.video.first, 0.15);
        EXPECT_NEAR(res.audio.last - res.audio.first, in.audio.last - in.audio.first, 0.25);
        EXPECT_NEAR(res.video.first, res.audio.first, 0.1);
        // The first pictures are the source's first, and each later one the source's at its
        // time: a picture ahead of the sound or lost at the start scores 15-18.
        const QString copy = seekableCopy(src, out);
        ASSERT_FALSE(copy.isEmpty());
        const double from = pictureOffset(testenv::packetTimes(copy)) - pictureOffset(res) - t.pictureLate;
        const QList<double> scores = testenv::pictureScores(dst, copy, {0.2, 1.5, 3.0, 5.0}, from);
        QString text;
        for (double score : scores)
            text += QString::number(score, 'f', 1) + QLatin1Char(' ');
        for (double score : scores)
            EXPECT_GE(score, 20) << "scores at 0.2, 1.5, 3 and 5 s: " << text.toStdString();
    }
    const QString src = testenv::fixture(QStringLiteral("flashbeep.m2ts"));
    ASSERT_FALSE(src.isEmpty());
    testenv::ProgramDir programDir;
    const QString dst = convertWithPreset(programDir, src, t, out, QStringLiteral("flashbeep"));
    ASSERT_FALSE(dst.isEmpty());
    const QList<double> before = testenv::beepLags(src), after = testenv::beepLags(dst);
    ASSERT_EQ(before.size(), 4);
    ASSERT_EQ(after.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(after[i], before[i], t.beepWithin) << "flash " << i;
}

INSTANTIATE_TEST_SUITE_P(Engine, CamcorderStream, ::testing::ValuesIn(targets),
                         [](const ::testing::TestParamInfo<Target> &info) {
                             return encodetest::caseName(std::string(info.param.format) + "_" + info.param.ext);
                         });

TEST(BroadcastStream, AnInterlacedMpeg2IntoXvidConvertsWhole)
{
    const QString src = testenv::fixture(QStringLiteral("broadcast1080i.ts"));
    ASSERT_FALSE(src.isEmpty());
    QTemporaryDir out;
    testenv::ProgramDir programDir;
    const QString dst = convertWithPreset(programDir, src, Target{"XviD", "avi"}, out, QStringLiteral("broadcast"));
    ASSERT_FALSE(dst.isEmpty());
    const testenv::PacketTimes in = testenv::packetTimes(src), res = testenv::packetTimes(dst);
    EXPECT_NEAR(res.video.last - res.video.first, in.video.last - in.video.first, 0.15);
    EXPECT_NEAR(res.audio.last - res.audio.first, in.audio.last - in.audio.first, 0.25);
    const QString copy = seekableCopy(src, out);
    ASSERT_FALSE(copy.isEmpty());
    const double from = pictureOffset(testenv::packetTimes(copy)) - pictureOffset(res);
    EXPECT_GE(testenv::worstPictureScore(dst, copy, {0.2, 2.0, 3.5}, from), 20);
}

// A cut of a transport stream, marked on the preview's times (counted from the file's
// start): the player's times are on the stream's clock, which starts at 1.47 s (or at
// 11.39 s), and its seeks land between key frames. A mark on a key frame asks nothing; a
// mark 0.07 s after one asks (the next comes 0.4 s after it) and offers one before the
// mark. Either way nothing warns of key frames lying far apart; the cut starts with the
// sound that follows the key frame in the file, a little before it, its first picture the
// key frame's, and shows the source's pictures at their times from there, up to the
// marked end.
struct Marked {
    const char *fixture;
    float markIn, markOut;
    bool onKeyFrame;
    // How far behind its sound the result's picture may come: the encoder shows an H.264
    // source with B-frames up to two frames late, which the sync correction catches up only
    // in part (docs/decisions.md, "Why a WMV result's picture comes late"); the pictures
    // are compared half of that late, a frame either way.
    double pictureLate = 0;
};
class TransportCut : public encodetest::OperationTest, public ::testing::WithParamInterface<Marked> {};

TEST_P(TransportCut, StartsWhereMarked)
{
    const Marked &c = GetParam();
    const QString src = source(QString::fromLatin1(c.fixture), QStringLiteral("DivX"), QStringLiteral("avi"));
    ASSERT_GT(testjob::source.srcStartTime, 1.4f);
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.videoBitrateText = QStringLiteral("3000");
    testjob::job.markIn = c.markIn;
    testjob::job.markOut = c.markOut;
    const encodeflow::StartRange start = encodeflow::initialRange(testjob::source, testjob::job);
    keyframeprobe::AlignmentHooks hooks;
    ASSERT_TRUE(keyframeprobe::useTransportKeyFrames(testjob::source, src, hooks));
    QStringList asked;
    hooks.ask = [&](const QString &text, prompts::Buttons) {
        asked << text;
        return prompts::Answer::Yes;
    };
    const keyframeprobe::Alignment a =
        keyframeprobe::alignCutStart(testjob::source, testjob::job, start.range, start.encodeSeconds, hooks);
    // A range of an H.264 stream with B-frames is read from the copy of what players show,
    // every picture a key frame: it starts at the mark and asks nothing.
    const bool readsCopy = encodecommand::readsShownCopy(testjob::source, testjob::job);
    EXPECT_EQ(asked.size(), c.onKeyFrame || readsCopy ? 0 : 1) << asked.join('\n').toStdString();
    if (!readsCopy) {
        EXPECT_NE(a.previousKeyFrame, -1) << "no warning that the key frames lie far apart";
    }
    EXPECT_LE(a.start, testjob::job.markIn + 0.01f);
    EXPECT_GT(a.start, testjob::job.markIn - 1) << a.range.toStdString();

    const QString dst = out.filePath(QStringLiteral("cut.avi"));
    const auto r = encodetest::convertRange(src, dst, window, a.range, a.encodeSeconds);
    ASSERT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << r.command.toStdString();
    const testenv::PacketTimes res = testenv::packetTimes(dst);
    EXPECT_NEAR(res.video.last - res.video.first, testjob::job.markOut - a.start, 0.15) << r.command.toStdString();
    const QString copy = seekableCopy(src, out);
    ASSERT_FALSE(copy.isEmpty());
    // The first picture is the key frame's, and the later ones the source's at their
    // times on the result's clock: a start 0.12 s away scores 15-18, a grey start 6-11.
    // a.start counts from the clock's start, as the copy's times do.
    const float keyFrame = readsCopy ? a.start : hooks.probe(a.start) - testjob::source.srcStartTime;
    EXPECT_GE(firstPictureScore(dst, copy, keyFrame, out), 30) << r.command.toStdString();
    const QList<double> scores = testenv::pictureScores(dst, copy, {0.5, 1.0, 1.5, c.markOut - a.start - 0.5},
                                                        a.start + (readsCopy ? 0 : c.pictureLate / 2));
    QString text;
    for (double score : scores)
        text += QString::number(score, 'f', 1) + QLatin1Char(' ');
    for (double score : scores)
        EXPECT_GE(score, 20) << text.toStdString() << "\n" << r.command.toStdString();
}

// The MPEG-2 broadcast too, which whole conversions read with the own reader: its seek in a
// stream without a length landed at 0.48 s for every time asked.
INSTANTIATE_TEST_SUITE_P(Engine, TransportCut,
                         ::testing::Values(Marked{"cam.m2ts", 1.92f, 5, true, 0.08}, Marked{"cam.m2ts", 2.0f, 5, false, 0.08},
                                           Marked{"camlate.m2ts", 1.92f, 5, true, 0.08},
                                           Marked{"camlate.m2ts", 2.0f, 5, false, 0.08},
                                           Marked{"broadcast1080i.ts", 2.0f, 3.5f, false}),
                         [](const ::testing::TestParamInfo<Marked> &info) {
                             return encodetest::caseName(std::string(info.param.fixture)
                                                         + (info.param.onKeyFrame ? "_OnAKeyFrame" : "_BetweenKeyFrames"));
                         });

} // namespace
