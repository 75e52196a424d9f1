// Sources whose streams are timed as cameras, capture cards and television leave them (a
// capture AVI with skipped frames, sound that starts after the picture), through the run
// stage and the real tools into an AVI, an MPEG and a WMV target. Each result is judged
// as a viewer meets it: each stream as long as the source's, and every beep as far from
// its flash as in the source.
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

const Target targets[] = {{"DivX", "avi", 44100}, {"MPEG1", "mpg", 44100}, {"WMV8", "wmv", 44100}, {"AudIsMp3", "avi", 44100}};
const char *const sources[] = {"skipped.avi", "latesound.ts", "latesound.mp4"};

// How far a beep may lie from where the source has it against its flash: a frame of the
// target's 25 fps and the sound encoders' start padding, well short of a skipped run
// (0.73 s) or a late start (0.4 s) the result could lose.
constexpr double lagTolerance = 0.2;

using Combination = std::tuple<const char *, int>;

class TimedSource : public ::testing::TestWithParam<Combination> {};

TEST_P(TimedSource, ConvertsWholeWithEachBeepWhereTheSourceHasIt)
{
    const char *fixture = std::get<0>(GetParam());
    const Target &t = targets[std::get<1>(GetParam())];
    const QString src = testenv::fixture(QString::fromLatin1(fixture));
    ASSERT_FALSE(src.isEmpty());
    testenv::ProgramDir programDir;
    encodetest::realJob(programDir, src, QString::fromLatin1(t.format), QString::fromLatin1(t.ext));
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.audioBitrateText = QStringLiteral("128");
    testjob::job.videoBitrateText = QStringLiteral("800");
    testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=176:144");
    testjob::job.audioOpts =
        QStringLiteral(" -channels 2 -srate ") + QString::number(t.rate) + QStringLiteral(" -af-add channels=2");

    QTemporaryDir out;
    const QString dst = out.path() + QStringLiteral("/result.") + QString::fromLatin1(t.ext);
    encodetest::RecordingWindow window;
    ScriptedPrompts prompts;
    prompts.answer(prompts::Answer::Cancel);  // the success box: do not play
    const encodeflow::StageResult r = encodetest::convert(src, dst, window);
    ASSERT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << r.command.toStdString() << "\n"
                                                         << prompts.lastText().toStdString();

    // Each stream whole; a stream that starts late in the source may start with the other
    // here, its first picture or silence filling the gap.
    const testenv::PacketTimes in = testenv::packetTimes(src);
    const testenv::PacketTimes res = testenv::packetTimes(dst);
    ASSERT_TRUE(res.video.present && res.audio.present);
    const double gap = std::fabs(in.audio.first - in.video.first);
    EXPECT_NEAR(res.video.last - res.video.first, in.video.last - in.video.first, 0.3 + gap) << r.command.toStdString();
    EXPECT_NEAR(res.audio.last - res.audio.first, in.audio.last - in.audio.first, 0.3 + gap) << r.command.toStdString();
    EXPECT_GT(res.video.last - res.video.first, in.video.last - in.video.first - 0.3) << r.command.toStdString();

    // Picture and sound as far apart as in the source: the picture neither froze nor ran
    // ahead of its sound.
    const QList<double> sourceLags = testenv::beepLags(src);
    const QList<double> lags = testenv::beepLags(dst);
    ASSERT_EQ(sourceLags.size(), 4);
    ASSERT_EQ(lags.size(), sourceLags.size()) << r.command.toStdString();
    for (qsizetype i = 0; i < lags.size(); ++i)
        EXPECT_NEAR(lags[i], sourceLags[i], lagTolerance) << "flash " << i << "\n" << r.command.toStdString();
}

std::string combinationName(const ::testing::TestParamInfo<Combination> &info)
{
    std::string name = std::string(std::get<0>(info.param)) + "_to_" + targets[std::get<1>(info.param)].format;
    for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Engine, TimedSource,
                         ::testing::Combine(::testing::ValuesIn(sources), ::testing::Range(0, int(std::size(targets)))),
                         combinationName);

} // namespace
