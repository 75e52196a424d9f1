// The shapes of file people bring (broadcast recordings, screen recordings, old phones'
// and captures' files, rips of discs, web video) through the run stage with the real
// tools, with the rates the target's preset gives, judged as a viewer meets the result:
// each stream as long as the source's, each beep with its flash as in the source, and
// the pictures the source's at the same instants.
#include "engine/encodecommand.h"
#include "engine/encodetargets.h"
#include "engine/optionpresets.h"
#include "engine/testjob.h"

#include <QTemporaryDir>

using namespace mdlMavrell;

namespace {

struct Case {
    const char *source;  // a fixture of testenv (its recipe says what it is)
    const char *format, *ext;
    // How the encoder is to read it: from tool 3's copy of what players show, or from
    // the source itself (a result found wrong is then made once more from the copy).
    bool readsShownCopy;
    // How far each beep may lie from where the source has it, against its flash: a frame
    // at 25 fps, two of a 1080i broadcast's 12.5 (where the flash falls in one field).
    double bound = 0.10;
    // The least PSNR of its pictures against the source's (see testenv::pictureScores): an
    // old phone's 176x144 picture of 15 fps made again at 20 scores 19.6 where it is right.
    double score = 20;
    // The cores the job may use (0: the machine's); with more than one, a picture made
    // smaller, or kept at its size and costly to decode, is decoded (and sized) by tool 3
    // beside the encoder.
    int threads = 0;
};

const Case cases[] = {
    // H.264 with MP2 or LATM sound in a transport stream: the encoder's readers stretched
    // the sound (15.7 s of 12) or lost it.
    {"dvb.ts", "MPEG1", "mpg", true},
    {"dvb.ts", "WMV8", "wmv", true},
    {"dvblatm.ts", "MPEG2", "mpg", true},
    {"dvblatm.ts", "WMV7", "wmv", true},
    // A picture whose rate changes or that stands still: it ran short of its sound.
    {"screen.webm", "DivX", "avi", true},
    {"screen.webm", "DVD", "vob", true},
    {"screen.mkv", "H.264", "avi", true},
    {"screen.mkv", "WMV8", "wmv", true},
    {"standing.ogv", "MPEG2", "mpg", true},
    {"standing.ogv", "XviD", "avi", true},
    // Codecs whose sound the encoder's readers put 0.10-0.21 s after its picture.
    {"oldphone.3gp", "DivX", "avi", true, 0.10, 19},
    {"oldphone.3gp", "VCD", "dat", true, 0.10, 19},
    {"dvdrip.vob", "H.264", "avi", true},
    {"dvdrip.vob", "DVD", "vob", true},
    {"real.rm", "VCD", "dat", true},
    {"real.rm", "WMV8", "wmv", true},
    {"flash.flv", "DVD", "vob", true},
    {"flash.flv", "VCD", "dat", true},
    // Pictures at full-range levels, which the encoder takes for video levels: brought to
    // video levels in the copy (a changing rate's copy too).
    {"camera.avi", "DVD", "vob", true},
    {"camera.avi", "WMV8", "wmv", true},
    {"fullrange.webm", "DivX", "avi", true},
    {"fullrangephone.mp4", "MPEG2", "mpg", false},
    // Read directly (on one core: with more, tool 3 would decode and size it beside the
    // encoder, as the 720p clip's cases below show).
    {"dvb1080i.ts", "XviD", "avi", false, 0.16, 20, 1},
    // A phone's 720p H.264 with B-frames made smaller: decoded and sized by tool 3 beside
    // the encoder where cores are to spare, read directly on one core.
    {"hd.mp4", "DVD", "vob", false, 0.10, 20, 4},
    {"hd.mp4", "VCD", "dat", false, 0.10, 20, 4},
    {"hd.mp4", "DVD", "vob", false, 0.10, 20, 1},
    // The same kept at its size (the AVI, MPEG-2 and WMV targets' default): decoded by
    // tool 3 beside the encoder too, its H.264 being costly to decode.
    {"hd.mp4", "DivX", "avi", false, 0.10, 20, 4},
    {"hd.mp4", "H.264", "avi", false, 0.10, 20, 4},
    {"hd.mp4", "MPEG2", "mpg", false, 0.10, 20, 4},
    {"hd.mp4", "WMV8", "wmv", false, 0.10, 20, 4},
    // A recording joined from pieces whose sound overlaps the next by 16 ms: the copy
    // keeps the sound by its times (written end to end, the last beep came 0.20 s late).
    {"joined.m2ts", "VCD", "dat", false, 0.10, 20, 4},
    // An AVI of empty chunks: a copy of its streams held the last picture for its gap.
    {"sparse.avi", "MPEG1", "mpg", true},
    {"sparse.avi", "WMV8", "wmv", true},
};

std::ostream &operator<<(std::ostream &os, const Case &c) { return os << c.source << " to " << c.format; }

QString lagText(const QList<double> &lags)
{
    QStringList out;
    for (double l : lags)
        out << QString::number(l, 'f', 3);
    return out.join(' ');
}

class BroughtSource : public ::testing::TestWithParam<Case> {};

TEST_P(BroughtSource, RunsAsLongAsTheSourceInStepWithItsPictures)
{
    const Case &c = GetParam();
    const QString src = testenv::fixture(QString::fromLatin1(c.source));
    ASSERT_FALSE(src.isEmpty());
    testenv::ProgramDir programDir;
    encodetest::realJob(programDir, src, QString::fromLatin1(c.format), QString::fromLatin1(c.ext));
    const engine::OptionPreset preset = engine::presetJob(testjob::source, testjob::job, QString());
    const bool sound = testjob::source.hasSound();
    if (sound)
        testjob::job.audioOpts = QStringLiteral(" -delay 0 -channels 2 -srate ") + preset.audioSample.text
                                 + QStringLiteral(" -af-add channels=2");
    EXPECT_EQ(encodecommand::readsShownCopy(testjob::source, testjob::job), c.readsShownCopy);

    QTemporaryDir out;
    const QString dst = out.path() + QStringLiteral("/result.") + QString::fromLatin1(c.ext);
    const encodetest::Unplayed converted = encodetest::convertUnplayed(src, dst, c.threads);
    const std::string command = converted.stage.command.toStdString();
    ASSERT_EQ(converted.stage.outcome, encodeflow::Outcome::Succeeded) << command << "\n" << converted.lastBox.toStdString();
    if (c.threads > 0) {
        EXPECT_EQ(encodecommand::runsBeside(encodecommand::stages(converted.stage.command).first()), c.threads > 1) << command;
    }
    // Nothing of the run stays beside the result.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    const testenv::PacketTimes in = testenv::packetTimes(src);
    const testenv::PacketTimes res = testenv::packetTimes(dst);
    ASSERT_TRUE(res.video.present) << command;
    EXPECT_NEAR(res.video.last - res.video.first, in.video.last - in.video.first, 0.25) << command;
    if (sound) {
        ASSERT_TRUE(res.audio.present) << command;
        EXPECT_NEAR(res.audio.last - res.audio.first, in.audio.last - in.audio.first, 0.25) << command;
        const QList<double> before = testenv::beepLags(src);
        const QList<double> after = testenv::beepLags(dst);
        ASSERT_GE(before.size(), 2) << lagText(before).toStdString();
        ASSERT_EQ(after.size(), before.size()) << lagText(after).toStdString() << "\n" << command;
        for (qsizetype i = 0; i < after.size(); ++i)
            EXPECT_NEAR(after[i], before[i], c.bound) << "flash " << i << ": source " << lagText(before).toStdString()
                                                   << ", result " << lagText(after).toStdString() << "\n" << command;
    }
    // The pictures against the source's as ffmpeg shows them, each decoded from its start
    // into a file every picture of which is a key frame: ffmpeg's seek in a transport or
    // program stream, an Ogg file or an AVI of empty chunks lands off the picture shown
    // (the source's own copy scored 7-18 against it; a VCD result's landed 0.4 s late).
    const auto keyFramed = [&](const QString &file, const QString &name) {
        const QString copy = out.path() + QLatin1Char('/') + name;
        return testenv::ffmpeg({"-i", file, "-map", "0:v:0", "-vf", "fps=25", "-c:v", "mjpeg", "-q:v", "2", copy})
                   ? copy
                   : QString();
    };
    const QString shown = keyFramed(src, QStringLiteral("shown.mkv")), made = keyFramed(dst, QStringLiteral("made.mkv"));
    ASSERT_FALSE(shown.isEmpty() || made.isEmpty());
    const double length = in.video.last - in.video.first;
    const QList<double> scores = testenv::pictureScores(made, shown, {0.5, length / 2 + 0.3, length - 1.5});
    for (double score : scores)
        EXPECT_GE(score, c.score) << command;
    // Its levels the source's: darks as dark and lights as light, not stretched.
    const testenv::Levels source = testenv::pictureLevels(src), result = testenv::pictureLevels(dst);
    ASSERT_GT(source.high, 0);
    EXPECT_NEAR(result.low, source.low, 5) << command;
    EXPECT_NEAR(result.high, source.high, 5) << command;
}

INSTANTIATE_TEST_SUITE_P(Engine, BroughtSource, ::testing::ValuesIn(cases), [](const auto &info) {
    const std::string cores = info.param.threads > 0 ? "_" + std::to_string(info.param.threads) + "_cores" : "";
    return encodetest::caseName(std::string(info.param.source) + "_to_" + info.param.format + "_" + info.param.ext + cores);
});

} // namespace

namespace {

// A shape of file nobody met yet: the encoder reads the source itself and its result runs
// short (here a tool 2 that stops after a second wherever it reads the source). The check
// finds the length wrong and the job is made once more from tool 3's copy of what players
// show, which comes out whole and in step; a copy that fails the same way is told as a
// failure, with nothing left.
TEST(UnknownShape, AResultFoundShortIsMadeAgainFromTheCopyOfWhatPlayersShow)
{
    const QString src = testenv::fixture(QStringLiteral("flashbeep.avi"));
    ASSERT_FALSE(src.isEmpty());
    for (const bool copyToo : {false, true}) {
        SCOPED_TRACE(copyToo ? "the copy runs short too" : "the copy comes out whole");
        testenv::ProgramDir programDir;
        programDir.fakeTool(2, copyToo ? QByteArray("exec /usr/bin/mencoder \"$@\" -endpos 1\n")
                                       : QByteArray("case \"$*\" in *.mavrell-source.nut*) exec /usr/bin/mencoder \"$@\";;\n"
                                                    "esac\nexec /usr/bin/mencoder \"$@\" -endpos 1\n"));
        encodetest::realJob(programDir, src, QStringLiteral("DivX"), QStringLiteral("avi"));
        testjob::job.audioOpts = QStringLiteral(" -channels 2 -srate 44100 -af-add channels=2");
        // At its own size: a smaller picture is made by tool 3 from the start where the
        // machine has cores to spare.
        testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=320:240");
        EXPECT_FALSE(encodecommand::readsShownCopy(testjob::source, testjob::job));
        QTemporaryDir out;
        const QString dst = out.path() + QStringLiteral("/result.avi");
        const encodetest::Unplayed converted = encodetest::convertUnplayed(src, dst);
        const std::string command = converted.stage.command.toStdString();
        EXPECT_TRUE(converted.stage.command.contains(QLatin1String(".mavrell-source.nut"))) << command;
        if (copyToo) {
            EXPECT_EQ(converted.stage.outcome, encodeflow::Outcome::Failed) << command;
            EXPECT_TRUE(converted.lastBox.contains(QStringLiteral("The result holds 1.0 s"))) << converted.lastBox.toStdString();
            EXPECT_TRUE(QDir(out.path()).isEmpty());
            continue;
        }
        ASSERT_EQ(converted.stage.outcome, encodeflow::Outcome::Succeeded) << command << converted.lastBox.toStdString();
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        const testenv::PacketTimes in = testenv::packetTimes(src);
        const testenv::PacketTimes res = testenv::packetTimes(dst);
        EXPECT_NEAR(res.video.last - res.video.first, in.video.last - in.video.first, 0.25) << command;
        EXPECT_NEAR(res.audio.last - res.audio.first, in.audio.last - in.audio.first, 0.25) << command;
        const QList<double> before = testenv::beepLags(src), after = testenv::beepLags(dst);
        ASSERT_EQ(after.size(), before.size()) << lagText(after).toStdString();
        for (qsizetype i = 0; i < after.size(); ++i)
            EXPECT_NEAR(after[i], before[i], 0.10) << lagText(after).toStdString();
    }
}

} // namespace
