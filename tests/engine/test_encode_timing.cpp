// Sources whose streams are timed as cameras, capture cards and television leave them
// (sound that starts after the picture, a capture AVI with skipped frames), through the run
// stage and the real tools into AVI, MPEG, WMV and "video unchanged" targets.
// Each result is judged as a viewer meets it: each stream as long as the source's, and
// every beep as far from its flash as in the source.
#include "engine/encodetargets.h"
#include "engine/testjob.h"
#include "support/mediaprobe.h"

#include <cmath>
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
Converted convertTo(const QString &src, const Target &t, const QTemporaryDir &out)
{
    testenv::ProgramDir programDir;
    encodetest::realJob(programDir, src, QString::fromLatin1(t.format), QString::fromLatin1(t.ext));
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.audioBitrateText = QStringLiteral("128");
    testjob::job.videoBitrateText = QStringLiteral("800");
    testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=176:144");
    testjob::job.audioOpts =
        QStringLiteral(" -channels 2 -srate ") + QString::number(t.rate) + QStringLiteral(" -af-add channels=2");
    Converted r;
    r.dst = out.path() + QStringLiteral("/result.") + QString::fromLatin1(t.ext);
    encodetest::RecordingWindow window;
    ScriptedPrompts prompts;
    prompts.answer(prompts::Answer::Cancel);  // the success box: do not play
    r.stage = encodetest::convert(src, r.dst, window);
    r.message = prompts.lastText();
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

// A capture AVI whose recorder skipped frames: the encoder's own AVI reader freezes its
// picture after the first gap at the whole length, which the result check's packet times
// cannot see; the general reader shortens it. Whatever a target makes of it, a result
// called converted shows every flash with its beep, and one that is not is not kept.
TEST(TimedSources, ACaptureWithSkippedFramesIsNeverCalledConvertedWithAFrozenPicture)
{
    const QString src = testenv::fixture(QStringLiteral("skipped.avi"));
    ASSERT_FALSE(src.isEmpty());
    for (const Target &t : targets) {
        SCOPED_TRACE(t.format);
        QTemporaryDir out;
        const Converted r = convertTo(src, t, out);
        if (r.stage.outcome == encodeflow::Outcome::Succeeded) {
            expectBeepsWhereTheSourceHasThem(src, r);
        } else {
            EXPECT_EQ(r.stage.outcome, encodeflow::Outcome::Failed);
            EXPECT_FALSE(QFileInfo::exists(r.dst));
        }
    }
}

std::string combinationName(const ::testing::TestParamInfo<Combination> &info)
{
    const Target &t = targets[std::get<1>(info.param)];
    std::string name = std::string(std::get<0>(info.param)) + "_to_" + t.format + "_" + t.ext;
    for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Engine, TimedSource,
                         ::testing::Combine(::testing::ValuesIn(sources), ::testing::Range(0, int(std::size(targets)))),
                         combinationName);

} // namespace
