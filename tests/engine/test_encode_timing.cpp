// Sources whose streams are timed as cameras, capture cards and television leave them
// (sound that starts after the picture, a capture AVI with skipped frames, a phone's clip
// whose frame rate changes), through the run stage and the real tools into AVI, MPEG, WMV
// and "video unchanged" targets. Each result is judged as a viewer meets it: each stream
// as long as the source's, every beep as far from its flash as in the source, and the
// source's picture.
#include "core/fileobject.h"
#include "engine/changingrate.h"
#include "engine/encodecommand.h"
#include "engine/encodetargets.h"
#include "engine/testjob.h"
#include "support/mediaprobe.h"

#include <QSize>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

namespace {

struct Target {
    const char *format, *ext;
    int rate;  // the sample rate the job asks for
};

// One of each way a late sound is put back: the AVI header (DivX, "video unchanged"), the
// program stream's second run (MPEG-1), a second run that copies (WMV8) or that makes the
// MP3 sound again (MP42 in AVI).
const Target targets[] = {{"DivX", "avi", 44100}, {"MPEG1", "mpg", 44100}, {"WMV8", "wmv", 44100},
                          {"AudIsMp3", "avi", 44100}, {"MP42", "avi", 44100}};
const char *const sources[] = {"latesound.ts", "latesound.mp4"};

// How far a beep may lie from where the source has it against its flash: a frame of the
// target's 25 fps and the sound encoders' start padding, well short of a skipped run
// (0.73 s) or a late start (0.4 s) the result could lose.
constexpr double lagTolerance = 0.2;

// One conversion of src to t through the run stage, into out.
struct Converted {
    encodeflow::StageResult stage;
    QString dst, message;
};
Converted convertTo(const QString &src, const Target &t, const QTemporaryDir &out, const char *fps = "25",
                    const char *delay = "")
{
    testenv::ProgramDir programDir;
    encodetest::realJob(programDir, src, QString::fromLatin1(t.format), QString::fromLatin1(t.ext));
    testjob::job.fpsText = QString::fromLatin1(fps);
    testjob::job.audioBitrateText = QStringLiteral("128");
    testjob::job.videoBitrateText = QStringLiteral("800");
    testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=176:144");
    testjob::job.audioOpts =
        QString::fromLatin1(delay) + QStringLiteral(" -channels 2 -srate ") + QString::number(t.rate) + QStringLiteral(" -af-add channels=2");
    Converted r;
    r.dst = out.path() + QStringLiteral("/result.") + QString::fromLatin1(t.ext);
    const encodetest::Unplayed u = encodetest::convertUnplayed(src, r.dst);
    r.stage = u.stage;
    r.message = u.lastBox;
    return r;
}

// Picture and sound of the result as far apart as in the source, at every flash: the
// picture neither froze nor ran ahead of its sound.
void expectBeepsWhereTheSourceHasThem(const QString &src, const Converted &r)
{
    const QList<double> sourceLags = testenv::beepLags(src);
    const QList<double> lags = testenv::beepLags(r.dst);
    ASSERT_EQ(sourceLags.size(), 4);
    ASSERT_EQ(lags.size(), sourceLags.size()) << r.stage.command.toStdString();
    for (qsizetype i = 0; i < lags.size(); ++i)
        EXPECT_NEAR(lags[i], sourceLags[i], lagTolerance) << "flash " << i << "\n" << r.stage.command.toStdString();
}

using Combination = std::tuple<const char *, int>;

class TimedSource : public ::testing::TestWithParam<Combination> {};

TEST_P(TimedSource, ConvertsWholeWithEachBeepWhereTheSourceHasIt)
{
    const char *fixture = std::get<0>(GetParam());
    const Target &t = targets[std::get<1>(GetParam())];
    const QString src = testenv::fixture(QString::fromLatin1(fixture));
    ASSERT_FALSE(src.isEmpty());
    QTemporaryDir out;
    const Converted r = convertTo(src, t, out);
    ASSERT_EQ(r.stage.outcome, encodeflow::Outcome::Succeeded) << r.stage.command.toStdString() << "\n"
                                                               << r.message.toStdString();

    // Each stream whole; a stream that starts late in the source may start with the other
    // here, its first picture or silence filling the gap.
    const testenv::PacketTimes in = testenv::packetTimes(src);
    const testenv::PacketTimes res = testenv::packetTimes(r.dst);
    ASSERT_TRUE(res.video.present && res.audio.present);
    const double gap = std::fabs(in.audio.first - in.video.first);
    const std::string command = r.stage.command.toStdString();
    EXPECT_NEAR(res.video.last - res.video.first, in.video.last - in.video.first, 0.3 + gap) << command;
    EXPECT_NEAR(res.audio.last - res.audio.first, in.audio.last - in.audio.first, 0.3 + gap) << command;
    EXPECT_GT(res.video.last - res.video.first, in.video.last - in.video.first - 0.3) << command;
    EXPECT_GT(res.audio.last - res.audio.first, in.audio.last - in.audio.first - 0.3) << command;
    expectBeepsWhereTheSourceHasThem(src, r);
}

// A late source sound with a delay the user sets, where tool 3 makes the sound again with
// silence before it (gap and delay together): the gap is kept, each beep moves by the
// delay, the sound stays whole, and the check takes the longer sound.
TEST(TimedSources, ALateSoundWithADelayKeepsItsGapAndMovesByTheDelay)
{
    const QString src = testenv::fixture(QStringLiteral("latesound.mp4"));
    ASSERT_FALSE(src.isEmpty());
    const testenv::PacketTimes in = testenv::packetTimes(src);
    const QList<double> sourceLags = testenv::beepLags(src);
    ASSERT_EQ(sourceLags.size(), 4);
    for (const Target &t : {Target{"MP42", "avi", 44100}, Target{"DVD", "vob", 48000}}) {
        SCOPED_TRACE(t.format);
        QTemporaryDir out;
        const Converted r = convertTo(src, t, out, "25", " -audio-delay 0.5");
        const std::string command = r.stage.command.toStdString();
        ASSERT_EQ(r.stage.outcome, encodeflow::Outcome::Succeeded) << command << "\n" << r.message.toStdString();
        const testenv::PacketTimes res = testenv::packetTimes(r.dst);
        EXPECT_GT(res.audio.last - res.audio.first, in.audio.last - in.audio.first - 0.3) << command;
        const QList<double> lags = testenv::beepLags(r.dst);
        ASSERT_EQ(lags.size(), sourceLags.size()) << command;
        for (qsizetype i = 0; i < lags.size(); ++i)
            EXPECT_NEAR(lags[i], sourceLags[i] + 0.5, lagTolerance) << "flash " << i << "\n" << command;
    }
}

// A capture AVI whose recorder skipped frames (4 of each 15 kept, the rest empty chunks):
// the encoder's own AVI reader froze its picture after the first gap, the general reader
// ran it short. The probe tells such a file, and the job reads tool 3's MOV copy of it:
// each target holds the whole picture with every flash where the source has it against
// its beep (measured: within 0.02 s in DivX, 0.06 s in MPEG-1, 0.09 s in WMV8), and the
// copy is gone afterwards.
TEST(TimedSources, ACaptureWithSkippedFramesConvertsWholeWithEveryFlash)
{
    const QString src = testenv::fixture(QStringLiteral("skipped.avi"));
    ASSERT_FALSE(src.isEmpty());
    const testenv::PacketTimes in = testenv::packetTimes(src);
    const QList<double> sourceLags = testenv::beepLags(src);
    ASSERT_EQ(sourceLags.size(), 4);
    for (const Target &t : {Target{"DivX", "avi", 44100}, Target{"MPEG1", "mpg", 44100}, Target{"WMV8", "wmv", 44100}}) {
        SCOPED_TRACE(t.format);
        QTemporaryDir out;
        const Converted r = convertTo(src, t, out);
        EXPECT_TRUE(testjob::source.srcSkippedFrames);
        const std::string command = r.stage.command.toStdString();
        ASSERT_EQ(r.stage.outcome, encodeflow::Outcome::Succeeded) << command << "\n" << r.message.toStdString();
        const QStringList runs = encodecommand::stages(r.stage.command);
        ASSERT_GE(runs.size(), 2);
        // The whole source's copy, through a pipe beside the encoder.
        EXPECT_TRUE(runs.first().endsWith(QStringLiteral(".mavrell-source.nut\" &"))) << command;
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(r.dst).fileName()});

        const testenv::PacketTimes res = testenv::packetTimes(r.dst);
        EXPECT_NEAR(res.video.last - res.video.first, in.video.last - in.video.first, 0.25) << command;
        EXPECT_NEAR(res.audio.last - res.audio.first, in.audio.last - in.audio.first, 0.25) << command;
        encodetest::expectBeepsWhereTheSourceHasThem(r.dst, sourceLags, command);
    }
}

// A capture (read through the copy's pipe) into DivX at dst, by a tool 2 that runs the
// script scriptFor(seen) and fails: the script may write the file `seen` beside dst.
struct ScriptedCapture {
    QTemporaryDir out;
    QString seen = out.path() + QStringLiteral("/seen");
    encodeflow::StageResult convert(const QString &dst, const std::function<QByteArray(const QByteArray &seen)> &scriptFor)
    {
        const QString src = testenv::fixture(QStringLiteral("skipped.avi"));
        if (src.isEmpty())
            return {};
        testenv::ProgramDir programDir;
        encodetest::realJob(programDir, src, QStringLiteral("DivX"), QStringLiteral("avi"));
        programDir.fakeTool(2, scriptFor(QFile::encodeName(seen)));
        encodetest::RecordingWindow window;
        ScriptedPrompts prompts;
        return encodetest::convert(src, dst, window);
    }
};

// The copy is a pipe of the run: the run's note names it while the encoder reads it (a
// killed program's next start clears it), and an encoder that fails leaves nothing.
TEST(TimedSources, TheCopyOfACaptureIsNotedAndGoneWhenTheEncoderFails)
{
    ScriptedCapture capture;
    const QString dst = capture.out.path() + QStringLiteral("/a result.avi");
    const encodeflow::StageResult r = capture.convert(dst, [](const QByteArray &seen) {
        return "{ cat '" + QFile::encodeName(mdlMavrell::SettingsFolder()) + "'Mavrell.*.run; for a; do\n"
               "  case $a in *.nut) test -p \"$a\" && echo \"read=$a\";; esac; done; } > '" + seen + "'\nexit 1\n";
    });
    EXPECT_EQ(r.outcome, encodeflow::Outcome::Failed);
    QFile f(capture.seen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << r.command.toStdString();
    const QString text = QString::fromUtf8(f.readAll());
    const QString copy = changingrate::sourcePipePath(dst);
    EXPECT_TRUE(text.contains(QStringLiteral("file=") + copy + QLatin1Char('\n'))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("read=") + copy + QLatin1Char('\n'))) << text.toStdString();
    EXPECT_EQ(QDir(capture.out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("seen")});
}

// An encoder slow to open the pipe still reads the whole copy: a writer done before then
// (a short source) waits for it instead of leaving it waiting for a writer for ever.
TEST(TimedSources, AnEncoderSlowToOpenThePipeReadsTheWholeCopy)
{
    ScriptedCapture capture;
    const encodeflow::StageResult r = capture.convert(capture.out.path() + QStringLiteral("/result.avi"), [](const QByteArray &seen) {
        return "sleep 1\nfor a; do case $a in *.nut) wc -c < \"$a\" > '" + seen + "';; esac; done\nexit 1\n";
    });
    EXPECT_FALSE(r.run.stalled) << r.command.toStdString();
    EXPECT_EQ(r.outcome, encodeflow::Outcome::Failed);
    QFile f(capture.seen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << r.command.toStdString();
    EXPECT_GT(f.readAll().trimmed().toLongLong(), 10000);
}

namespace {

// Each target from a changing-rate clip (30 pictures a second, then 15 after 4 s) shows
// the source's picture at every instant, each stream as long as the source's and every
// beep with its flash. sourceChecks looks at the probed source before the result is judged.
void expectTheSourcesPictureInStep(const QString &src, std::initializer_list<Target> targets,
                                   const std::function<void()> &sourceChecks = {})
{
    ASSERT_FALSE(src.isEmpty());
    const testenv::PacketTimes in = testenv::packetTimes(src);
    const QList<double> sourceLags = testenv::beepLags(src);
    ASSERT_EQ(sourceLags.size(), 4);
    for (const Target &t : targets) {
        SCOPED_TRACE(t.format);
        QTemporaryDir out;
        const Converted r = convertTo(src, t, out, "30");
        EXPECT_TRUE(testjob::source.srcVariableRate);
        if (sourceChecks)
            sourceChecks();
        const std::string command = r.stage.command.toStdString();
        ASSERT_EQ(r.stage.outcome, encodeflow::Outcome::Succeeded) << command << "\n" << r.message.toStdString();
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(r.dst).fileName()});

        // Away from the flashes. ffmpeg's seek in the source takes its first picture at or
        // after the instant. In the slow stretch each picture shows for 1/15 s, and at these
        // instants a viewer sees the one 1/30 s before them: the source is read from 0.05 s
        // earlier as well, and the result may show either (the AVI targets hold their
        // picture back a frame for the MP3 sound's start).
        EXPECT_GE(testenv::worstPictureScore(r.dst, src, {0.3, 2.2, 3.7}), 20) << command;
        for (double at : {4.3, 5.5, 6.3}) {
            const double shown = std::max(testenv::worstPictureScore(r.dst, src, {at}),
                                          testenv::worstPictureScore(r.dst, src, {at}, -0.05));
            EXPECT_GE(shown, 20) << "at " << at << " s\n" << command;
        }
        const testenv::PacketTimes res = testenv::packetTimes(r.dst);
        EXPECT_NEAR(res.video.last - res.video.first, in.video.last - in.video.first, 0.25) << command;
        EXPECT_NEAR(res.audio.last - res.audio.first, in.audio.last - in.audio.first, 0.25) << command;
        encodetest::expectBeepsWhereTheSourceHasThem(r.dst, sourceLags, command);
    }
}

} // namespace

// A phone's clip whose rate drops from 30 to 15 pictures a second after 4 s, written in
// one encode with B-frames. The encoder's MP4 reader decoded its picture into grey fields
// with coloured smears (the flashes still came through), its general reader ran it short.
TEST(TimedSources, AChangingRateConvertsWithTheSourcesPictureInStep)
{
    expectTheSourcesPictureInStep(testenv::fixture(QStringLiteral("changingrate.mp4")),
                                  {Target{"DivX", "avi", 44100}, Target{"MPEG1", "mpg", 44100},
                                   Target{"WMV8", "wmv", 44100}, Target{"H.264", "avi", 44100},
                                   Target{"MPEG2", "mpg", 48000}});
}

// A changing rate at an odd size (321x241): the constant-rate copy the encoder reads keeps
// that size (x264 refused it in 4:2:0 colour and the job failed).
TEST(TimedSources, AChangingRateOfOddSizeConverts)
{
    expectTheSourcesPictureInStep(testenv::fixture(QStringLiteral("changingrate321.mp4")),
                                  {Target{"DivX", "avi", 44100}, Target{"MPEG2", "mpg", 48000}}, [] {
                                      EXPECT_EQ(QSize(testjob::source.srcWidth, testjob::source.srcHeight),
                                                QSize(321, 241));
                                  });
}

// "Video unchanged" writes the picture as it is into an AVI, whose pictures all show for
// the same time: the slow stretch ran short ("6.0 s of picture, but 8.0 s") and was refused
// only after the run. It is refused before any tool starts, saying why.
TEST(TimedSources, KeepingThePictureOfAChangingRateIsRefusedBeforeAnyToolRuns)
{
    const QString src = testenv::fixture(QStringLiteral("changingrate.mp4"));
    ASSERT_FALSE(src.isEmpty());
    testenv::ProgramDir programDir;
    encodetest::realJob(programDir, src, QStringLiteral("AudIsMp3"), QStringLiteral("avi"));
    ASSERT_TRUE(testjob::source.srcVariableRate);
    testjob::job.audioBitrateText = QStringLiteral("128");
    QTemporaryDir out;
    const QString ran = out.filePath(QStringLiteral("ran"));
    for (int tool : {2, 3})
        programDir.fakeTool(tool, "echo " + QByteArray::number(tool) + " >> '" + QFile::encodeName(ran) + "'\n");
    encodetest::RecordingWindow window;
    ScriptedPrompts prompts;
    const encodeflow::StageResult r = encodetest::convert(src, out.filePath(QStringLiteral("kept.avi")), window);
    EXPECT_EQ(r.outcome, encodeflow::Outcome::NotRun);
    ASSERT_EQ(prompts.messages.size(), 1) << prompts.lastText().toStdString();
    QString want = mdlMavrell::lng[txt::RateChangeCannotBeKept];
    want.replace(QStringLiteral("aaa"), QStringLiteral("AVI"));
    EXPECT_EQ(prompts.lastText().toStdString(), (want + QStringLiteral("\n\n") + src).toStdString());
    EXPECT_TRUE(QDir(out.path()).isEmpty()) << "no tool ran, no file was left";
}

std::string combinationName(const ::testing::TestParamInfo<Combination> &info)
{
    const Target &t = targets[std::get<1>(info.param)];
    return encodetest::caseName(std::string(std::get<0>(info.param)) + "_to_" + t.format + "_" + t.ext);
}

INSTANTIATE_TEST_SUITE_P(Engine, TimedSource,
                         ::testing::Combine(::testing::ValuesIn(sources), ::testing::Range(0, int(std::size(targets)))),
                         combinationName);

} // namespace
