// A marked range encoded into every kind of container: picture and sound of the result
// start together and run the marked length, as ffprobe's packet times show; a range
// that runs past the end of the picture; and one that starts before a late sound.
#include "engine/encodetargets.h"
#include "engine/encodecommand.h"
#include "engine/keyframeprobe.h"
#include "engine/testjob.h"

using namespace mdlMavrell;

namespace {

struct RangeCase {
    const char *name, *format, *ext, *fixture, *scale;
};
std::ostream &operator<<(std::ostream &os, const RangeCase &c) { return os << c.name; }

class RangeInto : public encodetest::OperationTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeInto, StartsPictureAndSoundTogether)
{
    const RangeCase &c = GetParam();
    const QString src = source(c.fixture, c.format, c.ext);
    ASSERT_GT(testjob::source.srcLength, 19.0f);
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.videoBitrateText = QStringLiteral("600");
    testjob::job.scaleFilter = QString::fromLatin1(c.scale);
    testjob::job.audioOpts = QStringLiteral(" -channels 2 -srate ") + QString::number(c.ext == QLatin1String("vob") ? 48000 : 44100)
                + QStringLiteral(" -af-add channels=2");
    testjob::job.markIn = 5;
    testjob::job.markOut = 12;
    const QString dst = out.path() + "/range." + c.ext;
    prompts.answer(prompts::Answer::Cancel);  // the success box: do not play
    const auto r = run(src, dst);
    ASSERT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << r.command.toStdString() << r.checkMessage.toStdString();
    const testenv::PacketTimes t = testenv::packetTimes(dst);
    ASSERT_TRUE(t.video.present && t.audio.present);
    EXPECT_NEAR(t.video.first, t.audio.first, 0.2) << r.command.toStdString();
    EXPECT_LT(t.video.first, 0.7);
    EXPECT_NEAR(t.video.last - t.video.first, 7.0, 0.3) << r.command.toStdString();
    EXPECT_NEAR(t.audio.last - t.audio.first, 7.0, 0.3) << r.command.toStdString();
    // Nothing of the run (the DVD route's intermediate) is left beside the target.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

const char *const small = " -vf-add scale=176:144";

INSTANTIATE_TEST_SUITE_P(
    Engine, RangeInto,
    ::testing::Values(RangeCase{"MPEG1", "MPEG1", "mpg", "long.avi", small},
                      RangeCase{"VCD", "VCD", "dat", "long.avi", " -vf-add scale=352:240"},
                      RangeCase{"MPEG2", "MPEG2", "mpg", "long.wmv", small},
                      RangeCase{"DVD", "DVD", "vob", "long.avi", " -vf-add scale=720:480"},
                      RangeCase{"WMV8", "WMV8", "wmv", "long.wmv", small},
                      RangeCase{"MP42_avi", "MP42", "avi", "long.avi", small},
                      RangeCase{"XviD", "XviD", "avi", "long.wmv", small}),
    [](const auto &info) { return std::string(info.param.name); });

// A range that runs past the end of the picture, on a source whose sound goes on for 2 s
// after it: the encoder ends, and the result holds what the source holds over the range,
// the picture to its end and the sound to the end mark.
struct PastPictureCase {
    const char *name, *format, *ext, *fixture;
    float markOut;  // 0: the source's length, as the dialog clips a later mark
};
std::ostream &operator<<(std::ostream &os, const PastPictureCase &c) { return os << c.name; }

class RangePastThePicture : public encodetest::OperationTest, public ::testing::WithParamInterface<PastPictureCase> {};

TEST_P(RangePastThePicture, ConvertsWhatTheSourceHoldsThere)
{
    const PastPictureCase &c = GetParam();
    const QString src = source(c.fixture, c.format, c.ext);
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.videoBitrateText = QStringLiteral("600");
    testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=160:120");
    testjob::job.markIn = 2;
    testjob::job.markOut = c.markOut > 0 ? c.markOut : testjob::source.srcLength;
    const QString dst = out.path() + "/range." + c.ext;
    prompts.answer(prompts::Answer::Cancel);  // the success box: do not play
    const auto r = run(src, dst);
    ASSERT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << r.command.toStdString() << r.checkMessage.toStdString();

    const testenv::PacketTimes in = testenv::packetTimes(src);
    const double from = in.video.first + testjob::job.markIn, to = in.video.first + testjob::job.markOut;
    auto within = [&](const testenv::StreamTimes &t) { return std::min(t.last, to) - std::max(t.first, from); };
    const testenv::PacketTimes res = testenv::packetTimes(dst);
    ASSERT_TRUE(res.video.present && res.audio.present);
    EXPECT_NEAR(res.video.last - res.video.first, within(in.video), 0.3) << r.command.toStdString();
    EXPECT_NEAR(res.audio.last - res.audio.first, within(in.audio), 0.3) << r.command.toStdString();
    EXPECT_NEAR(res.video.first, res.audio.first, 0.2) << r.command.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Engine, RangePastThePicture,
    // The AVI's length is its picture's (4.1 s), so its range ends just after the picture.
    ::testing::Values(PastPictureCase{"DivX_to_the_end", "DivX", "avi", "soundtail.avi", 0},
                      PastPictureCase{"MPEG2_to_the_end", "MPEG2", "mpg", "soundtail.mp4", 0},
                      PastPictureCase{"WMV8_into_the_sound", "WMV8", "wmv", "soundtail.mp4", 5},
                      PastPictureCase{"Cut_to_the_end", "onlyCut", "avi", "soundtail.avi", 0}),
    [](const auto &info) { return std::string(info.param.name); });

// A range that starts before a late sound: an MP4 whose sound starts 2.3 s after its
// picture, marked from 1 s to 6 s. The sync correction dropped the picture up to the
// sound's start, and without it the sound came first in the result, 1.3 s early. The
// result holds the marked span, its picture the source's there, and every flash and beep
// where the source has it, less the mark.
struct LateCase {
    const char *name, *format, *ext, *scale;
};
std::ostream &operator<<(std::ostream &os, const LateCase &c) { return os << c.name; }

class RangeBeforeALateSound : public encodetest::OperationTest, public ::testing::WithParamInterface<LateCase> {};
using RangeKeptAtTheKeyFrame = encodetest::OperationTest;

// The source's events (flashes or beeps) between from and to, on the result's clock (its
// first picture at `origin`), each within 0.1 s in the result.
void expectWithin(const QList<double> &source, double from, double to, const QList<double> &result, double origin,
                  const char *what, const std::string &command)
{
    QList<double> want;
    for (double x : source)
        if (x >= from && x < to)
            want << x - from;
    ASSERT_EQ(result.size(), want.size()) << what << "\n" << command;
    for (qsizetype i = 0; i < result.size(); ++i)
        EXPECT_NEAR(result[i] - origin, want[i], 0.1) << what << " " << i << "\n" << command;
}

TEST_P(RangeBeforeALateSound, KeepsPictureAndSoundWhereTheyWere)
{
    const LateCase &c = GetParam();
    const QString src = source(QStringLiteral("latestart.mp4"), c.format, c.ext);
    ASSERT_NEAR(testjob::source.srcSoundLate, 2.3, 0.1);
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.videoBitrateText = QStringLiteral("800");
    testjob::job.scaleFilter = QString::fromLatin1(c.scale);
    testjob::job.markIn = 1;
    testjob::job.markOut = 6;
    const QString dst = out.path() + "/range." + c.ext;
    prompts.answer(prompts::Answer::Cancel);  // the success box: do not play
    const auto r = run(src, dst);
    const std::string command = r.command.toStdString();
    ASSERT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << command << r.checkMessage.toStdString();

    const testenv::PacketTimes t = testenv::packetTimes(dst);
    ASSERT_TRUE(t.video.present && t.audio.present);
    EXPECT_NEAR(t.video.last - t.video.first, 5.0, 0.3) << command;
    EXPECT_NEAR(t.audio.last - t.video.first, 5.0, 0.3) << command;

    const testenv::FlashesAndBeeps in = testenv::flashesAndBeeps(src);
    const testenv::FlashesAndBeeps res = testenv::flashesAndBeeps(dst);
    expectWithin(in.flashes, 1, 6, res.flashes, t.video.first, "flash", command);
    expectWithin(in.beeps, 1, 6, res.beeps, t.video.first, "beep", command);
    EXPECT_GE(testenv::worstPictureScore(dst, src, {0.3, 2.0, 4.2}, 1), 20) << command;
}

// The mark between key frames and the user keeps the start at the key frame after it, which
// the key-frame alignment tells: the result runs from that key frame to the marked end,
// beeps on their flashes, pictures the source's.
// - A sound that starts late (1.5 s; key frames each second): the sound comes 0.3 s into the
//   result, where it is after the key frame at 2 s, not 0.8 s after the seek time.
// - A phone's clip whose rate changes, read from its constant-rate copy (1.2 s; key frames
//   at 1 and 3 s): the copy reaches the marked end counted from the key frame, not from the
//   mark (it ended 0.4 s short of it and the result was refused).
TEST_F(RangeKeptAtTheKeyFrame, RunsFromTheKeyFrameAfterTheMarkToTheMarkedEnd)
{
    struct Case {
        const char *fixture;
        float markIn, markOut, start;
        QList<double> instants;  // of the result, where its picture is compared
    } cases[] = {
        {"latestart.mp4", 1.5f, 6, 2, {0.3, 2.0, 3.2}},
        {"changingrate.mp4", 1.2f, 4.4f, 3, {0.5, 1.2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString src = source(QString::fromLatin1(c.fixture), QStringLiteral("DivX"), QStringLiteral("avi"));
        testjob::job.fpsText = QStringLiteral("25");
        testjob::job.videoBitrateText = QStringLiteral("800");
        testjob::job.scaleFilter = QString::fromLatin1(small);
        testjob::job.markIn = c.markIn;
        testjob::job.markOut = c.markOut;
        QStringList asked;  // No: keep the start at the key frame after the mark
        const keyframeprobe::Alignment a = encodetest::alignOnKeyFrames(src, prompts::Answer::No, asked);
        ASSERT_EQ(asked.size(), 1) << a.range.toStdString();
        ASSERT_NEAR(a.start, c.start, 0.05);
        const QString dst = out.path() + "/range.avi";
        prompts.answer(prompts::Answer::Cancel);  // the success box: do not play
        const auto r = encodetest::convertRange(src, dst, window, a.range, a.encodeSeconds, {}, a.start);
        const std::string command = r.command.toStdString();
        ASSERT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << command << r.checkMessage.toStdString();

        const testenv::PacketTimes t = testenv::packetTimes(dst);
        EXPECT_NEAR(t.video.last - t.video.first, c.markOut - c.start, 0.15) << command;
        const testenv::FlashesAndBeeps in = testenv::flashesAndBeeps(src);
        const testenv::FlashesAndBeeps res = testenv::flashesAndBeeps(dst);
        // A flash or beep at the key frame itself may be found a few milliseconds before it.
        const double from = c.start - 0.05;
        expectWithin(in.flashes, from, c.markOut, res.flashes, t.video.first - 0.05, "flash", command);
        expectWithin(in.beeps, from, c.markOut, res.beeps, t.video.first - 0.05, "beep", command);
        EXPECT_GE(testenv::worstPictureScore(dst, src, c.instants, a.start), 20) << command;
        QFile::remove(dst);
    }
}

// A range marked between key frames (2.5-8 s; key frames at 0, 2.08, 4.16 s) of a source
// that flashes and beeps together, each container, the key-frame question answered Yes
// when it comes: the result's first picture is the source's at the start the alignment
// names (the start the About-to-start box shows), and its beeps keep their flashes as the
// source does. The sync correction dropped pictures after the seek (the flashes 0.08-0.12 s
// ahead), and without it a WMA sound came 0.09 s early; the player's times on a program
// stream's clock named a start 0.42 s late. An H.264 TS with B-frames (the key frame held
// too short, the beeps 0.17 s late) and an MPEG program stream (its first picture twice, the
// beeps 0.06 s early) are read from the copy of what players show.
// DivX from every container; MPEG-2 (its beeps came 0.32-0.37 s late from the H.264 TS)
// from the two read from the copy.
struct ContainerCase {
    const char *fixture, *format, *ext;
    float markIn = 2.5f, markOut = 8;
};
std::ostream &operator<<(std::ostream &os, const ContainerCase &c) { return os << c.fixture << " " << c.format; }

class RangeFromEachContainer : public encodetest::OperationTest, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(RangeFromEachContainer, StartsWithThePictureNamedAndKeepsBeepsOnTheirFlashes)
{
    const ContainerCase &c = GetParam();
    const QString src = source(QString::fromLatin1(c.fixture), QString::fromLatin1(c.format), QString::fromLatin1(c.ext));
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.videoBitrateText = QStringLiteral("1200");
    // The DivX preset's sound, as the window sets it.
    testjob::job.audioBitrateText = QStringLiteral("64");
    testjob::job.audioOpts = QStringLiteral(" -channels 2 -srate 22050 -af-add channels=2");
    testjob::job.markIn = c.markIn;
    testjob::job.markOut = c.markOut;
    QStringList asked;
    const keyframeprobe::Alignment a = encodetest::alignOnKeyFrames(src, prompts::Answer::Yes, asked);
    // Named as the box names it: to a tenth of a second, the key frame at 2.08 s; a source
    // read from tool 3's copy of what players show (the TS's H.264 with MP2), in which
    // every picture is a key frame, starts at the mark itself.
    const double keyFrame = encodecommand::readsShownCopy(testjob::source, testjob::job) ? c.markIn : 2.08;
    EXPECT_NEAR(a.start, keyFrame, 0.06) << a.range.toStdString();
    const QString dst = out.path() + "/range." + QString::fromLatin1(c.ext);
    prompts.answer(prompts::Answer::Cancel);  // the success box: do not play
    const auto r = encodetest::convertRange(src, dst, window, a.range, a.encodeSeconds, {}, a.start);
    const std::string command = r.command.toStdString();
    ASSERT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << command << r.checkMessage.toStdString();

    const double named = std::round(a.start * 10) / 10;
    // An MPEG result's pictures from a Matroska copy of them, which seeks exactly.
    QString compared = dst;
    if (dst.endsWith(QLatin1String(".mpg"))) {
        compared = out.path() + QStringLiteral("/result.mkv");
        ASSERT_TRUE(testenv::ffmpeg({"-fflags", "+genpts", "-i", dst, "-map", "0:v:0", "-c", "copy", compared}));
    }
    // Against a Matroska copy of the source's packets: tool 3's seek in an MPEG program or
    // transport stream lands on a key frame, not at the instant.
    const QString copy = out.path() + "/source.mkv";
    ASSERT_TRUE(testenv::ffmpeg({"-fflags", "+genpts", "-i", src, "-map", "0:v:0", "-c", "copy", copy}));
    // Away from the flashes' edges: a start at the mark (2.5 s) lies between two frames.
    const QList<double> at{0.2, 0.7, 2.0};
    const QList<double> scores = testenv::pictureScores(compared, copy, at, named);
    for (qsizetype i = 0; i < scores.size(); ++i)
        EXPECT_GE(scores[i], 20) << "at " << at[i] << " s\n" << command;
    const QList<double> sourceLags = testenv::beepLags(src);
    ASSERT_FALSE(sourceLags.isEmpty());
    const QList<double> lags = testenv::beepLags(dst);
    ASSERT_EQ(lags.size(), 3) << command;  // the flashes at 3, 5 and 7 s (17, 19, 21)
    for (qsizetype i = 0; i < lags.size(); ++i)
        EXPECT_NEAR(lags[i], sourceLags.first(), 0.04) << "flash " << i << "\n" << command;
}

INSTANTIATE_TEST_SUITE_P(
    Engine, RangeFromEachContainer,
    ::testing::Values(ContainerCase{"sparsekeys.avi", "DivX", "avi"}, ContainerCase{"sparsekeys.wmv", "DivX", "avi"},
                      ContainerCase{"sparsekeys.mkv", "DivX", "avi"}, ContainerCase{"sparsekeys.mp4", "DivX", "avi"},
                      ContainerCase{"sparsekeys.ts", "DivX", "avi"}, ContainerCase{"sparsekeysaac.ts", "DivX", "avi"},
                      ContainerCase{"sparsekeys.mpg", "DivX", "avi"}, ContainerCase{"sparsekeysaac.ts", "MPEG2", "mpg"},
                      ContainerCase{"sparsekeys.mpg", "MPEG2", "mpg"},
                      // Late in a longer source: the copy starts a second before the range.
                      ContainerCase{"sparsekeys24.mpg", "DivX", "avi", 15.5f, 22}),
    [](const auto &info) {
        return encodetest::caseName(info.param.fixture) + (std::string(info.param.format) == "DivX" ? "" : "_to_MPEG2");
    });

// A program stream's clock starts 0.53 s in, and the player tells its key frames on it: the
// seek of a cut to 2.5 s lands on the key frame at 2.08 s, which the alignment must name,
// not the mark. (A range whose picture is made again reads the copy of what players show
// and starts at the mark.)
using ProgramStreamRange = encodetest::OperationTest;

TEST_F(ProgramStreamRange, NamesTheKeyFrameTheSeekLandsOn)
{
    const QString src = source(QStringLiteral("sparsekeys.mpg"), QStringLiteral("onlyCut"), QStringLiteral("mpg"));
    ASSERT_EQ(testjob::source.srcDemuxer, "mpegps");
    testjob::job.markIn = 2.5f;
    testjob::job.markOut = 8;
    QStringList asked;
    const keyframeprobe::Alignment a = encodetest::alignOnKeyFrames(src, prompts::Answer::Yes, asked);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_NEAR(a.start, 2.08, 0.06) << a.range.toStdString();
    EXPECT_NEAR(a.encodeSeconds, 8 - a.start, 0.06);
    // A mark after the key frame at 4.16 s by more than a quarter second asks, and Yes names it.
    testjob::job.markIn = 5;
    const keyframeprobe::Alignment b = encodetest::alignOnKeyFrames(src, prompts::Answer::Yes, asked);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_NEAR(b.start, 4.16, 0.06) << b.range.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Engine, RangeBeforeALateSound,
    ::testing::Values(LateCase{"DivX", "DivX", "avi", small}, LateCase{"WMV8", "WMV8", "wmv", small},
                      LateCase{"MPEG1", "MPEG1", "mpg", small}, LateCase{"VideoUnchanged", "AudIsMp3", "avi", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// A range from the middle of a capture AVI with skipped frames (4-10 s; flashes with beeps
// at 5, 7 and 9 s): the copy the encoder reads ends after the range, not with the whole
// source, and the result starts with the picture named and keeps each beep on its flash.
using CaptureRange = encodetest::OperationTest;

TEST_F(CaptureRange, CopiesOnlyTheRangeAndKeepsBeepsOnTheirFlashes)
{
    const QString src = source(QStringLiteral("capture.avi"), QStringLiteral("DivX"), QStringLiteral("avi"));
    ASSERT_TRUE(testjob::source.srcSkippedFrames);
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.videoBitrateText = QStringLiteral("1200");
    testjob::job.markIn = 4;
    testjob::job.markOut = 10;
    QStringList asked;
    const keyframeprobe::Alignment a = encodetest::alignOnKeyFrames(src, prompts::Answer::Yes, asked);
    const QString dst = out.path() + "/range.avi";
    prompts.answer(prompts::Answer::Cancel);  // the success box: do not play
    const auto r = encodetest::convertRange(src, dst, window, a.range, a.encodeSeconds, {}, a.start);
    const std::string command = r.command.toStdString();
    ASSERT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << command << r.checkMessage.toStdString();
    const QString copyLine = r.command.section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(copyLine.contains(QLatin1String(" -t "))) << command;

    const double named = std::round(a.start * 10) / 10;
    // Moments where the source has a frame of its own (4.4, 6.5 and 8.7 s).
    for (double score : testenv::pictureScores(dst, src, {0.4, 2.5, 4.7}, named))
        EXPECT_GE(score, 20) << command;
    const QList<double> sourceLags = testenv::beepLags(src);
    ASSERT_FALSE(sourceLags.isEmpty());
    const QList<double> lags = testenv::beepLags(dst);
    ASSERT_EQ(lags.size(), 3) << command;  // the flashes at 5, 7 and 9 s
    for (qsizetype i = 0; i < lags.size(); ++i)
        EXPECT_NEAR(lags[i], sourceLags.first(), 0.07) << "flash " << i << "\n" << command;
}

} // namespace
