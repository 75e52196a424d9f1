// Sources as capture cards and the encoder's own AVI writer leave them, and the DVD as a
// player and an authoring tool take it, through the run stage and the real tools.
#include "engine/changingrate.h"
#include "engine/encodecommand.h"
#include "engine/encodetargets.h"
#include "engine/testjob.h"
#include "support/mediaprobe.h"

#include <QProcess>
#include <cmath>

namespace {

struct Target {
    const char *format, *ext;
};

struct Converted {
    encodeflow::StageResult stage;
    QString dst, message;
};

// One conversion of src to t through the run stage into out, as the options leave the job.
Converted convertTo(const QString &src, const Target &t, const QTemporaryDir &out, const QString &audioOpts,
                    const QString &scale = QStringLiteral(" -vf-add scale=176:144"), float markIn = 0, float markOut = 0)
{
    testenv::ProgramDir programDir;
    encodetest::realJob(programDir, src, QString::fromLatin1(t.format), QString::fromLatin1(t.ext));
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.audioBitrateText = QStringLiteral("128");
    testjob::job.videoBitrateText = QStringLiteral("800");
    testjob::job.scaleFilter = scale;
    testjob::job.audioOpts = audioOpts;
    testjob::job.markIn = markIn;
    testjob::job.markOut = markOut;
    Converted r;
    r.dst = out.path() + QStringLiteral("/result.") + QString::fromLatin1(t.ext);
    const encodetest::Unplayed u = encodetest::convertUnplayed(src, r.dst);
    r.stage = u.stage;
    r.message = u.lastBox;
    return r;
}

const QString stereo44 = QStringLiteral(" -channels 2 -srate 44100 -af-add channels=2");

// A capture AVI with runs of skipped frames at irregular places and its last frames
// skipped: each target holds the source's whole picture and sound, in step at every flash,
// and shows the source's picture at each moment (the sync correction ran the picture ahead
// before each gap).
TEST(CaptureSources, ACaptureWithIrregularGapsConvertsWholeInStep)
{
    const QString src = testenv::fixture(QStringLiteral("capture.avi"));
    ASSERT_FALSE(src.isEmpty());
    const testenv::PacketTimes in = testenv::packetTimes(src);
    const QList<double> sourceLags = testenv::beepLags(src);
    ASSERT_EQ(sourceLags.size(), 5);
    // The moving picture away from the flashes, at moments where the source has a frame of
    // its own, before and after runs of skipped frames.
    const QList<double> moments = {0.3, 2.8, 4.4, 6.5, 8.7};
    for (const Target &t : {Target{"MPEG1", "mpg"}, Target{"MPEG2", "mpg"}, Target{"WMV8", "wmv"},
                            Target{"MP42", "wmv"}, Target{"DivX", "avi"}}) {
        SCOPED_TRACE(t.format);
        QTemporaryDir out;
        const Converted r = convertTo(src, t, out, stereo44, QStringLiteral(" -vf-add scale=320:240"));
        const std::string command = r.stage.command.toStdString();
        ASSERT_EQ(r.stage.outcome, encodeflow::Outcome::Succeeded) << command << "\n" << r.message.toStdString();
        const testenv::PacketTimes res = testenv::packetTimes(r.dst);
        ASSERT_TRUE(res.video.present && res.audio.present);
        // The picture from its first frame at least to the end of the source's last kept one,
        // its last picture held at most to the end of the sound.
        EXPECT_GT(res.video.last - res.video.first, in.video.last - in.video.first - 0.25) << command;
        EXPECT_LT(res.video.last - res.video.first, in.audio.last - in.audio.first + 0.25) << command;
        EXPECT_NEAR(res.audio.last - res.audio.first, in.audio.last - in.audio.first, 0.25) << command;
        encodetest::expectBeepsWhereTheSourceHasThem(r.dst, sourceLags, command);
        // From a Matroska copy of the result's picture: a seek in an MPEG program stream
        // lands where its packets happen to lie (the same pictures muxed apart scored 28 and
        // 11 dB at one instant).
        QString compared = r.dst;
        if (r.dst.endsWith(QLatin1String(".mpg"))) {
            compared = out.path() + QStringLiteral("/picture.mkv");
            ASSERT_TRUE(testenv::ffmpeg({"-fflags", "+genpts", "-i", r.dst, "-map", "0:v:0", "-c", "copy", compared}));
        }
        const QList<double> scores = testenv::pictureScores(compared, src, moments);
        for (qsizetype i = 0; i < scores.size(); ++i)
            EXPECT_GE(scores[i], 20) << "at " << moments[i] << " s\n" << command;
    }
}

// An AVI whose sound starts 1 s late in its header: "video unchanged" and a new picture
// keep the sound where it was against the picture, each beep as far after its flash as in
// the source (the encoder's own AVI reader and writer carry the header's start over by
// themselves); a cut from a later moment is refused before any tool starts.
TEST(CaptureSources, SoundLateInTheHeaderStaysInPlaceWhenThePictureIsKept)
{
    const QString src = testenv::fixture(QStringLiteral("lateheader.avi"));
    ASSERT_FALSE(src.isEmpty());
    const testenv::FlashesAndBeeps source = testenv::flashesAndBeeps(src);
    ASSERT_EQ(source.flashes.size(), 4);
    ASSERT_EQ(source.beeps.size(), 4);
    ASSERT_NEAR(source.beeps.first() - source.flashes.first(), 1.0, 0.05);
    for (const Target &t : {Target{"AudIsMp3", "avi"}, Target{"onlyCut", "avi"}, Target{"DivX", "avi"}}) {
        SCOPED_TRACE(t.format);
        QTemporaryDir out;
        // The cut from a key frame (one each second) past the sound's start to the end.
        const bool cut = std::string(t.format) == "onlyCut";
        const Converted r = convertTo(src, t, out, stereo44, QString(), cut ? 2 : 0, cut ? 8 : 0);
        const std::string command = r.stage.command.toStdString();
        if (cut) {
            // The encoder's AVI reader seeks the sound by its own clock: the cut would lose
            // its first second of sound. It is refused before any tool starts, with the gap.
            EXPECT_EQ(r.stage.outcome, encodeflow::Outcome::NotRun) << command;
            EXPECT_TRUE(r.stage.command.isEmpty()) << command;
            EXPECT_TRUE(r.message.startsWith(QStringLiteral("The sound of this AVI starts 1.0 s after its picture")))
                << r.message.toStdString();
            EXPECT_TRUE(QDir(out.path()).isEmpty());
            continue;
        }
        ASSERT_EQ(r.stage.outcome, encodeflow::Outcome::Succeeded) << command << "\n" << r.message.toStdString();
        const testenv::FlashesAndBeeps res = testenv::flashesAndBeeps(r.dst);
        ASSERT_EQ(res.flashes.size(), 4) << command;
        const double shift = source.flashes.first() - res.flashes.first();
        ASSERT_GE(res.beeps.size(), 3) << command;
        for (double beep : res.beeps) {
            double nearest = source.beeps.first();
            for (double b : source.beeps)
                if (std::fabs(b - beep - shift) < std::fabs(nearest - beep - shift))
                    nearest = b;
            EXPECT_NEAR(beep + shift, nearest, 0.1) << command;
        }
    }
}

// A cut of it marked from the start keeps its sound as late as in the source and ends where
// the source's streams end within the marks: the check judges it against what the source
// holds there (its picture ends at 8 s, its sound at 9 s).
TEST(CaptureSources, CutFromTheStartOfASoundLateInTheHeaderIsASuccess)
{
    const QString src = testenv::fixture(QStringLiteral("lateheader.avi"));
    ASSERT_FALSE(src.isEmpty());
    const testenv::PacketTimes in = testenv::packetTimes(src);
    for (const float markOut : {3.0f, 8.0f}) {
        SCOPED_TRACE(markOut);
        QTemporaryDir out;
        const Converted r = convertTo(src, Target{"onlyCut", "avi"}, out, stereo44, QString(), 0, markOut);
        const std::string command = r.stage.command.toStdString();
        ASSERT_EQ(r.stage.outcome, encodeflow::Outcome::Succeeded) << command << "\n" << r.message.toStdString();
        const testenv::PacketTimes res = testenv::packetTimes(r.dst);
        EXPECT_NEAR(res.video.last - res.video.first, std::min<double>(markOut, in.video.last - in.video.first), 0.3);
        EXPECT_NEAR(res.audio.first - res.video.first, in.audio.first - in.video.first, 0.1) << command;
    }
}

// A DVD authoring tool takes the file: it finds the units a player starts from.
void authors(const QString &vob, const QTemporaryDir &out)
{
    QProcess author;
    author.setProcessChannelMode(QProcess::MergedChannels);
    author.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIDEO_FORMAT"), QStringLiteral("NTSC"));
    author.setProcessEnvironment(env);
    author.start(QStringLiteral("dvdauthor"), {"-o", out.path() + QStringLiteral("/dvd"), "-t", vob});
    ASSERT_TRUE(author.waitForFinished(120000));
    const QString said = QString::fromUtf8(author.readAll());
    EXPECT_EQ(author.exitCode(), 0) << said.toStdString();
    EXPECT_FALSE(said.contains(QLatin1String("no VOBUs found"))) << said.toStdString();
}

// DVDs tool 1 plays whole, read in order and not, and a DVD authoring tool takes: from a
// 44.1 kHz source with a moving picture, and from one whose sound starts 1.3 s after its
// picture, which stays that late (each beep with its flash).
TEST(CaptureSources, TheDvdPlaysWholeAndAuthors)
{
    for (const char *name : {"moving.avi", "latesound.mp4"}) {
        SCOPED_TRACE(name);
        const QString src = testenv::fixture(QString::fromLatin1(name));
        ASSERT_FALSE(src.isEmpty());
        QTemporaryDir out;
        const Converted r = convertTo(src, Target{"DVD", "vob"}, out, QStringLiteral(" -channels 2 -srate 48000 -af-add channels=2"),
                                      QStringLiteral(" -vf-add scale=720:480"));
        const std::string command = r.stage.command.toStdString();
        ASSERT_EQ(r.stage.outcome, encodeflow::Outcome::Succeeded) << command << "\n" << r.message.toStdString();
        // From the picture's start to the sound's end, as the source has them.
        const testenv::PacketTimes in = testenv::packetTimes(src);
        const double whole = in.audio.last - in.video.first;
        EXPECT_NEAR(testenv::playedSoundSeconds(r.dst, true), whole, 0.3) << command;
        EXPECT_NEAR(testenv::playedSoundSeconds(r.dst, false), whole, 0.3) << command;
        const QList<double> before = testenv::beepLags(src), after = testenv::beepLags(r.dst);
        ASSERT_EQ(after.size(), before.size()) << command;
        for (qsizetype i = 0; i < before.size(); ++i)
            EXPECT_NEAR(after[i], before[i], 0.1) << command;
        authors(r.dst, out);
    }
}


// A delay the user sets moves each beep by as much against its flash in every MPEG program
// stream, and the result plays its whole sound read in order and not; the DVD authoring tool
// takes the DVD. A DVD of a moving picture made the delay a run of picture before its first
// sound (0.128 s played in order), and one with its sound earlier started without a picture
// in its first unit (refused by the authoring tool).
TEST(CaptureSources, ADelayedSoundPlaysWholeInEveryProgramStream)
{
    const QString src = testenv::fixture(QStringLiteral("movingbeep.avi"));
    ASSERT_FALSE(src.isEmpty());
    const testenv::FlashesAndBeeps source = testenv::flashesAndBeeps(src);
    const QList<double> sourceLags = testenv::beepLags(src);
    ASSERT_EQ(source.flashes.size(), 4);
    ASSERT_EQ(sourceLags.size(), 4);
    const testenv::PacketTimes in = testenv::packetTimes(src);
    struct Case {
        Target target;
        const char *scale, *rate;
        double delay;
    } cases[] = {
        {{"DVD", "vob"}, " -vf-add scale=720:480", "48000", 0.5},
        {{"DVD", "vob"}, " -vf-add scale=720:480", "48000", -0.5},
        {{"DVD", "vob"}, " -vf-add scale=720:480", "48000", 1.5},
        {{"MPEG1", "mpg"}, " -vf-add scale=352:240", "44100", 1.5},
        {{"MPEG2", "mpg"}, " -vf-add scale=720:480", "48000", 0.5},
        {{"VCD", "dat"}, " -vf-add scale=352:240", "44100", 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.target.format) + " delay " + std::to_string(c.delay));
        QTemporaryDir out;
        const Converted r = convertTo(src, c.target, out,
                                      QStringLiteral(" -audio-delay ") + QString::number(c.delay) + QStringLiteral(" -channels 2 -srate ")
                                          + QLatin1String(c.rate) + QStringLiteral(" -af-add channels=2"),
                                      QLatin1String(c.scale));
        const std::string command = r.stage.command.toStdString();
        ASSERT_EQ(r.stage.outcome, encodeflow::Outcome::Succeeded) << command << "\n" << r.message.toStdString();
        // The whole sound, as players play it.
        const testenv::PacketTimes res = testenv::packetTimes(r.dst);
        const double sound = res.audio.last - res.audio.first;
        EXPECT_GT(sound, in.audio.last - in.audio.first - 0.3) << command;
        EXPECT_NEAR(testenv::playedSoundSeconds(r.dst, true), sound, 0.3) << command;
        EXPECT_NEAR(testenv::playedSoundSeconds(r.dst, false), sound, 0.3) << command;
        // Each flash with its beep the delay after where the source has it; one moved before
        // the picture's start is no longer shown.
        const testenv::FlashesAndBeeps made = testenv::flashesAndBeeps(r.dst);
        ASSERT_EQ(made.flashes.size(), 4) << command;
        int heard = 0;
        for (qsizetype i = 0; i < made.flashes.size(); ++i) {
            const double due = made.flashes[i] + sourceLags[i] + c.delay;
            if (due < res.video.first)
                continue;
            ++heard;
            double nearest = 1e9;
            for (double b : made.beeps)
                nearest = std::fabs(b - due) < std::fabs(nearest - due) ? b : nearest;
            EXPECT_NEAR(nearest, due, 0.1) << "flash " << i << "\n" << command;
        }
        EXPECT_GE(heard, 3) << command;
        if (std::string(c.target.ext) == "vob")
            authors(r.dst, out);
    }
}

} // namespace
