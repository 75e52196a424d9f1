// Every video target from every kind of source, through the run stage and the real
// tools, judged as a viewer meets the result: each stream's first and last packet
// against the source's, picture and sound in step, not only the container's length; and a
// clip trimmed without re-encoding, whose edit list hides the start of its stored picture.
#include "engine/encodetargets.h"
#include "engine/testjob.h"

#include <tuple>

using namespace mdlMavrell;

namespace {

struct VideoTarget {
    const char *format, *ext;
    const char *video;  // the codec the target promises ("" : the source's, copied)
    const char *sound;
    int rate;           // the sample rate the job asks for
};

const VideoTarget targets[] = {
    {"MPEG1", "mpg", "mpeg1video", "mp2", 44100}, {"VCD", "dat", "mpeg1video", "mp2", 44100},
    {"MPEG2", "mpg", "mpeg2video", "mp2", 48000}, {"DVD", "vob", "mpeg2video", "ac3", 48000},
    {"WMV7", "wmv", "wmv1", "wmav1", 44100},      {"WMV8", "wmv", "wmv2", "wmav2", 44100},
    {"MP42", "wmv", "msmpeg4v2", "wmav2", 44100}, {"MP42", "avi", "msmpeg4v2", "mp3", 44100},
    {"XviD", "avi", "mpeg4", "mp3", 44100},       {"DivX", "avi", "mpeg4", "mp3", 44100},
    {"H.264", "avi", "h264", "mp3", 44100},       {"AudIsMp3", "avi", "", "mp3", 44100},
};

const char *const sources[] = {"wmv2.wmv", "wmv2997.wmv", "mpeg4.avi", "h264.mp4", "mpeg1.mpg",
                               "mpeg2.vob", "flv1.flv",   "silent.avi"};

using Combination = std::tuple<const char *, int>;

class SourceToTarget : public ::testing::TestWithParam<Combination> {};

TEST_P(SourceToTarget, EachStreamRunsAsLongAsTheSourcesAndInStep)
{
    const char *fixture = std::get<0>(GetParam());
    const VideoTarget &t = targets[std::get<1>(GetParam())];
    const QString src = testenv::fixture(QString::fromLatin1(fixture));
    ASSERT_FALSE(src.isEmpty());
    testenv::ProgramDir programDir;
    encodetest::realJob(programDir, src, QString::fromLatin1(t.format), QString::fromLatin1(t.ext));
    testjob::job.audioBitrateText = QStringLiteral("128");
    testjob::job.videoBitrateText = QStringLiteral("600");
    if (*t.video)
        testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=176:144");
    testjob::job.audioOpts = QStringLiteral(" -channels 2 -srate ") + QString::number(t.rate) + QStringLiteral(" -af-add channels=2");
    const bool sound = !testjob::source.srcAudioCodec.isEmpty();
    if (!sound && std::string(t.format) == "AudIsMp3")
        GTEST_SKIP() << "no sound to make MP3 of: the encode button refuses the job (entry 258)";

    QTemporaryDir out;
    const QString dst = out.path() + QStringLiteral("/result.") + QString::fromLatin1(t.ext);
    const encodetest::Unplayed converted = encodetest::convertUnplayed(src, dst);
    const encodeflow::StageResult &r = converted.stage;
    ASSERT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << r.command.toStdString() << "\n"
                                                         << converted.lastBox.toStdString();

    const testenv::Probed p = testenv::ffprobe(dst);
    EXPECT_EQ(p.video, *t.video ? QString::fromLatin1(t.video) : encodetest::ffprobe(src).video);
    EXPECT_EQ(p.audio, sound ? QString::fromLatin1(t.sound) : QString());

    const testenv::PacketTimes in = testenv::packetTimes(src);
    const testenv::PacketTimes res = testenv::packetTimes(dst);
    ASSERT_TRUE(res.video.present);
    const double srcPicture = in.video.last - in.video.first;
    EXPECT_NEAR(res.video.last - res.video.first, srcPicture, 0.25) << r.command.toStdString();
    if (!sound)
        return;
    ASSERT_TRUE(res.audio.present);
    EXPECT_NEAR(res.audio.last - res.audio.first, in.audio.last - in.audio.first, 0.25) << r.command.toStdString();
    EXPECT_NEAR(res.video.first, res.audio.first, 0.3) << r.command.toStdString();
    EXPECT_NEAR(res.video.last, res.audio.last, 0.3) << r.command.toStdString();
}

std::string combinationName(const ::testing::TestParamInfo<Combination> &info)
{
    return encodetest::caseName(std::string(std::get<0>(info.param)) + "_to_" + targets[std::get<1>(info.param)].format
                                + "_" + targets[std::get<1>(info.param)].ext);
}

INSTANTIATE_TEST_SUITE_P(Engine, SourceToTarget,
                         ::testing::Combine(::testing::ValuesIn(sources),
                                            ::testing::Range(0, int(std::size(targets)))),
                         combinationName);

// A clip trimmed without re-encoding: an MP4 whose edit list hides the first 1.5 s of its
// stored picture, as phone editors and "ffmpeg -ss 1.5 -i in.mp4 -c copy" write them. Tools
// 1 and 2 ignore the edit list: the result brought the hidden part back (8.6 s where
// players show 7.1 s, at 0.2 s the stored 0.12 s in place of 1.72 s). Converted whole or
// within marks (typed in the times players show), the result holds what players show: as
// long as ffprobe shows the source or the range, the source's pictures as ffmpeg shows them,
// each beep with its flash, and nothing of the run is left beside it.
struct TrimmedCase {
    const char *name, *format, *ext;
    float markIn, markOut;
};
std::ostream &operator<<(std::ostream &os, const TrimmedCase &c) { return os << c.name; }

class TrimmedSource : public encodetest::OperationTest, public ::testing::WithParamInterface<TrimmedCase> {};

TEST_P(TrimmedSource, HoldsWhatPlayersShow)
{
    const TrimmedCase &c = GetParam();
    const QString src = source(QStringLiteral("trimmed.mp4"), c.format, c.ext);
    const double shown = testenv::ffprobe(src).duration;
    ASSERT_NEAR(shown, 7.1, 0.05);
    EXPECT_NEAR(testjob::source.srcHiddenStart, 1.5, 0.1);
    EXPECT_EQ(testjob::source.srcSoundLate, 0);
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.videoBitrateText = QStringLiteral("800");
    testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=176:144");
    testjob::job.markIn = c.markIn;
    testjob::job.markOut = c.markOut;
    const QString dst = out.path() + "/result." + c.ext;
    prompts.answer(prompts::Answer::Cancel);  // the success box: do not play
    const auto r = run(src, dst);
    const std::string command = r.command.toStdString();
    ASSERT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << command << r.checkMessage.toStdString();

    const double length = c.markOut > 0 ? c.markOut - c.markIn : shown;
    const testenv::PacketTimes t = testenv::packetTimes(dst);
    ASSERT_TRUE(t.video.present && t.audio.present);
    EXPECT_NEAR(t.video.last - t.video.first, length, 0.25) << command;
    EXPECT_NEAR(t.audio.last - t.audio.first, length, 0.3) << command;
    EXPECT_GE(testenv::worstPictureScore(dst, src, {0.2, 2.1, length - 0.6}, c.markIn), 20) << command;
    const QList<double> lags = testenv::beepLags(dst);
    EXPECT_GE(lags.size(), 2) << command;
    for (double lag : lags)
        EXPECT_NEAR(lag, 0, 0.1) << command;
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engine, TrimmedSource,
                         ::testing::Values(TrimmedCase{"DivX", "DivX", "avi", 0, 0},
                                           TrimmedCase{"WMV8", "WMV8", "wmv", 0, 0},
                                           TrimmedCase{"MPEG1", "MPEG1", "mpg", 0, 0},
                                           TrimmedCase{"DivX_marked", "DivX", "avi", 1, 5}),
                         [](const auto &info) { return std::string(info.param.name); });

// A phone's turned clip trimmed so: the copy of what players show keeps the picture as
// stored, and the encoder turns it once, as players show it.
TEST(TrimmedSources, ATurnedClipComesOutUpright)
{
    const QString src = testenv::fixture(QStringLiteral("phonetrimmed.mp4"));
    ASSERT_FALSE(src.isEmpty());
    testenv::ProgramDir programDir;
    encodetest::realJob(programDir, src, QStringLiteral("DivX"), QStringLiteral("avi"));
    EXPECT_NEAR(testjob::source.srcHiddenStart, 1, 0.1);
    testjob::job.audioBitrateText = QStringLiteral("128");
    testjob::job.audioOpts = QStringLiteral(" -channels 2 -srate 44100 -af-add channels=2");
    QTemporaryDir out;
    const QString dst = out.filePath(QStringLiteral("upright.avi"));
    const encodetest::Unplayed u = encodetest::convertUnplayed(src, dst);
    ASSERT_EQ(u.stage.outcome, encodeflow::Outcome::Succeeded) << u.stage.command.toStdString() << u.lastBox.toStdString();
    EXPECT_EQ(testenv::redCorners(dst).toStdString(), testenv::redCorners(src).toStdString());
    const testenv::PacketTimes t = testenv::packetTimes(dst);
    EXPECT_NEAR(t.video.last - t.video.first, testenv::ffprobe(src).duration, 0.25) << u.stage.command.toStdString();
}

// A job that keeps the picture as it is cannot leave the hidden start out: it is refused,
// the hidden seconds and the target named, before any question or tool, nothing written.
TEST(TrimmedSources, APictureKeptAsItIsIsRefused)
{
    const QString src = testenv::fixture(QStringLiteral("trimmed.mp4"));
    ASSERT_FALSE(src.isEmpty());
    for (const auto &[format, ext] : {std::pair{"AudIsMp3", "avi"}, {"onlyCut", "avi"}, {"onlyTransVol", "wmv"}}) {
        SCOPED_TRACE(format);
        testenv::ProgramDir programDir;
        encodetest::realJob(programDir, src, QString::fromLatin1(format), QString::fromLatin1(ext));
        testjob::job.audioBitrateText = QStringLiteral("128");
        QTemporaryDir out;
        encodetest::RecordingWindow window;
        ScriptedPrompts prompts;
        prompts.answer(prompts::Answer::Ok);
        const encodeflow::StageResult r =
            encodetest::convert(src, out.filePath(QStringLiteral("kept.") + QString::fromLatin1(ext)), window);
        EXPECT_EQ(r.outcome, encodeflow::Outcome::NotRun);
        ASSERT_EQ(prompts.messages.size(), 1) << prompts.lastText().toStdString();
        QString want = lng[txt::HiddenStartCannotBeDropped];
        want.replace(QStringLiteral("aaa"), QStringLiteral("1.5")).replace(QStringLiteral("bbb"), QString::fromLatin1(ext).toUpper());
        EXPECT_EQ(prompts.lastText().toStdString(), (want + QStringLiteral("\n\n") + src).toStdString());
        EXPECT_TRUE(QDir(out.path()).isEmpty());
    }
}

} // namespace
