// Picture and sound in step all through a result: sources that flash white and beep at
// 1, 3, 5 and 7 s go through the run stage with the real tools, with the frame rate and
// bit rates the target's preset gives; each beep must come as long after its flash as in
// the source, and each stream must run as long as the source's.
#include "engine/encodetargets.h"
#include "engine/optionpresets.h"
#include "engine/testjob.h"

#include <QTemporaryDir>
#include <tuple>

using namespace mdlMavrell;

namespace {

// The sources: 8 s of a 320x240 picture and sound.
struct Source {
    const char *name;
    const char *why;
    bool variableRate;  // what the probe must find
};
const Source sources[] = {
    {"phone.mp4", "a phone's H.264: 4 s at 30 fps, then 4 s at 15 fps, joined without encoding again", true},
    // Tool 3 writes one empty picture chunk into it: no skipped frame, read as it is.
    {"pal.avi", "an MPEG-4 AVI at 25 fps with MP3 sound", false},
    {"ntsc.wmv", "a WMV at 29.97 fps", false},
    {"pal.wmv", "a WMV at 25 fps", false},
};

QTemporaryDir *made = nullptr;

// Makes the named source in dir: each case's process makes only the one it converts.
bool makeSource(const QString &dir, const QString &name)
{
    const auto flashBeep = [](const QString &rate) { return testenv::flashBeepInputs(320, 240, rate, 8); };
    if (name == QLatin1String("phone.mp4")) {
        const QStringList h264 = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
        // The low-light half keeps the times of the source's 4-8 s: its flashes lie at 5 and 7 s.
        const QStringList firstHalf = flashBeep("30").mid(0, 4) + QStringList{"-t", "4"} + h264 + QStringList{dir + "/part1.mp4"};
        QStringList secondHalfVideo = flashBeep("15").mid(0, 4);
        secondHalfVideo[3] += QStringLiteral(",trim=start=4,setpts=PTS-STARTPTS");
        const QStringList secondHalf = secondHalfVideo + h264 + QStringList{dir + "/part2.mp4"};
        QFile list(dir + "/parts.txt");
        if (!list.open(QIODevice::WriteOnly)
            || list.write(QStringLiteral("file 'part1.mp4'\nfile 'part2.mp4'\n").toUtf8()) < 0)
            return false;
        list.close();
        const QStringList phone = QStringList{"-f", "concat", "-safe", "0", "-i", dir + "/parts.txt"} + flashBeep("30").mid(4)
                                  + QStringList{"-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac", "-ac", "2",
                                                dir + "/phone.mp4"};
        return testenv::ffmpeg(firstHalf) && testenv::ffmpeg(secondHalf) && testenv::ffmpeg(phone);
    }
    if (name == QLatin1String("pal.avi"))
        return testenv::ffmpeg(flashBeep("25") + QStringList{"-c:v", "mpeg4", "-vtag", "XVID", "-c:a", "libmp3lame", "-ac",
                                                             "2", dir + "/pal.avi"});
    const QString rate = name == QLatin1String("ntsc.wmv") ? QStringLiteral("30000/1001") : QStringLiteral("25");
    return testenv::ffmpeg(flashBeep(rate) + QStringList{"-c:v", "wmv2", "-c:a", "wmav2", "-ac", "2", dir + '/' + name});
}

struct Target {
    const char *format, *ext;
    // How far each beep may lie from where the source has it, against its flash.
    double bound;
};
const Target targets[] = {
    {"DivX", "avi", 0.10}, {"MPEG1", "mpg", 0.10}, {"DVD", "vob", 0.10}, {"WMV8", "wmv", 0.10},
    // The general muxer's AVI cannot start the picture after the MP3 encoder's own start
    // (docs/decisions.md, "Picture and sound in step").
    {"MP42", "avi", 0.13},
};

using Combination = std::tuple<int, int>;

class InStep : public ::testing::TestWithParam<Combination> {
public:
    static void SetUpTestSuite() { made = new QTemporaryDir; }
    static void TearDownTestSuite()
    {
        delete made;
        made = nullptr;
    }
};

QString lagText(const QList<double> &lags)
{
    QStringList out;
    for (double l : lags)
        out << QString::number(l, 'f', 3);
    return out.join(' ');
}

TEST_P(InStep, EachBeepComesWithItsFlashAndEachStreamRunsWhole)
{
    const Source &s = sources[std::get<0>(GetParam())];
    const Target &t = targets[std::get<1>(GetParam())];
    const QString src = made->path() + '/' + QString::fromLatin1(s.name);
    ASSERT_TRUE(QFileInfo::exists(src) || makeSource(made->path(), QString::fromLatin1(s.name)))
        << "ffmpeg could not make " << s.name;
    testenv::ProgramDir programDir;
    encodetest::realJob(programDir, src, QString::fromLatin1(t.format), QString::fromLatin1(t.ext));
    EXPECT_EQ(testjob::source.srcVariableRate, s.variableRate);
    EXPECT_FALSE(testjob::source.srcSkippedFrames);
    // The rates and the sound the options dialog starts with for this target.
    const engine::OptionPreset preset = engine::presetJob(testjob::source, testjob::job, QString());
    testjob::job.audioOpts = QStringLiteral(" -delay 0 -channels 2 -srate ") + preset.audioSample.text
                             + QStringLiteral(" -af-add channels=2");

    QTemporaryDir out;
    const QString dst = out.path() + QStringLiteral("/result.") + QString::fromLatin1(t.ext);
    const encodetest::Unplayed converted = encodetest::convertUnplayed(src, dst);
    const encodeflow::StageResult &r = converted.stage;
    ASSERT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << s.why << "\n" << r.command.toStdString() << "\n"
                                                         << converted.lastBox.toStdString();
    // A copy only of a source whose rate changes, which the encoder cannot read right: the
    // whole source's through a pipe.
    EXPECT_EQ(r.command.contains(QLatin1String(".mavrell-source.nut")), s.variableRate) << r.command.toStdString();

    const testenv::PacketTimes in = testenv::packetTimes(src);
    const testenv::PacketTimes res = testenv::packetTimes(dst);
    EXPECT_NEAR(res.video.last - res.video.first, in.video.last - in.video.first, 0.25) << r.command.toStdString();
    EXPECT_NEAR(res.audio.last - res.audio.first, in.audio.last - in.audio.first, 0.25) << r.command.toStdString();

    const QList<double> before = testenv::beepLags(src);
    const QList<double> after = testenv::beepLags(dst);
    ASSERT_EQ(before.size(), 4) << "the source's flashes: " << lagText(before).toStdString();
    ASSERT_EQ(after.size(), 4) << "the result's flashes: " << lagText(after).toStdString() << "\n" << r.command.toStdString();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(after[i], before[i], t.bound) << "flash " << i << ": source " << lagText(before).toStdString()
                                                  << ", result " << lagText(after).toStdString() << "\n"
                                                  << r.command.toStdString();
    // A program stream is played as players read it, in order: its whole sound.
    if (QString::fromLatin1(t.ext) == QLatin1String("vob") || QString::fromLatin1(t.ext) == QLatin1String("mpg")) {
        EXPECT_NEAR(testenv::playedSoundSeconds(dst, true), res.audio.last - res.audio.first, 0.3) << r.command.toStdString();
    }
}

std::string combinationName(const ::testing::TestParamInfo<Combination> &info)
{
    return encodetest::caseName(std::string(sources[std::get<0>(info.param)].name) + "_to_"
                                + targets[std::get<1>(info.param)].format + "_" + targets[std::get<1>(info.param)].ext);
}

INSTANTIATE_TEST_SUITE_P(Engine, InStep,
                         ::testing::Combine(::testing::Range(0, int(std::size(sources))),
                                            ::testing::Range(0, int(std::size(targets)))),
                         combinationName);

} // namespace
