// A phone's clip filmed upright is stored on its side and shown turned by its file's display
// matrix. Through the run stage and the real tools, every target that converts the picture
// shows it as players show the source (the user's own turn or flip on top of that), and a
// job that would keep the stored picture as it is is refused before anything runs.
#include "engine/encodejob.h"
#include "engine/resultcheck.h"
#include "support/scriptedprompts.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mdlMavrell;

namespace {

struct TurnCase {
    const char *fixture, *format, *ext;
    const char *userTurn;  // the job's rotateFilter, as the options dialog makes it
    const char *rate;      // the job's sound rate
    int width, height;     // the result's size
    const char *corner;    // where a viewer sees the marker in the result
};

std::ostream &operator<<(std::ostream &os, const TurnCase &c) { return os << c.fixture << " " << c.format; }

class TurnedSource : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnedSource, ComesOutAsPlayersShowIt)
{
    const TurnCase &c = GetParam();
    const QString src = testenv::fixture(QString::fromLatin1(c.fixture));
    ASSERT_FALSE(src.isEmpty());
    testenv::ProgramDir programDir;
    encodetest::realJob(programDir, src, QString::fromLatin1(c.format), QString::fromLatin1(c.ext));
    // The probe describes the picture as players show it: the marker where ffmpeg shows it.
    const bool quarter = testjob::source.srcTurn % 180 != 0;
    EXPECT_EQ(testjob::source.srcWidth, quarter ? 180 : 320);
    EXPECT_EQ(testjob::source.srcHeight, quarter ? 320 : 180);

    // The job as the options leave it: the size boxes hold the size as shown.
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.videoBitrateText = QStringLiteral("800");
    testjob::job.audioBitrateText = QStringLiteral("128");
    testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=%1:%2").arg(testjob::source.srcWidth).arg(testjob::source.srcHeight);
    testjob::job.rotateFilter = QString::fromLatin1(c.userTurn);
    testjob::job.audioOpts = QStringLiteral(" -channels 2 -srate ") + QString::fromLatin1(c.rate) + QStringLiteral(" -af-add channels=2");
    QTemporaryDir out;
    const QString dst = out.filePath(QStringLiteral("result.") + QString::fromLatin1(c.ext));
    encodetest::RecordingWindow window;
    ScriptedPrompts prompts;
    const encodeflow::StageResult r = encodetest::convert(src, dst, window);
    ASSERT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << r.command.toStdString() << "\n" << prompts.lastText().toStdString();
    const testenv::Probed p = testenv::ffprobe(dst);
    EXPECT_EQ(p.width, c.width) << r.command.toStdString();
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(testenv::redCorners(dst).toStdString(), c.corner) << r.command.toStdString();
}

// Where ffmpeg shows the marker of each fixture (stored top left): phone90 at the bottom
// left (180x320), phone270 at the top right (180x320), phone180 at the bottom right.
INSTANTIATE_TEST_SUITE_P(
    Engine, TurnedSource,
    ::testing::Values(TurnCase{"phone90.mp4", "DivX", "avi", "", "44100", 180, 320, "BL"},
                      TurnCase{"phone90.mp4", "MPEG2", "mpg", "", "48000", 180, 320, "BL"},
                      TurnCase{"phone90.mp4", "WMV8", "wmv", "", "44100", 180, 320, "BL"},
                      TurnCase{"phone180.mp4", "MPEG1", "mpg", "", "44100", 320, 180, "BR"},
                      // The user's turn right and flip act on the picture as it is shown.
                      TurnCase{"phone270.mp4", "DivX", "avi", " -vf-add rotate=1", "44100", 320, 180, "BR"},
                      TurnCase{"phone90.mp4", "H.264", "avi", " -vf-add mirror", "44100", 180, 320, "BR"}),
    [](const auto &info) {
        return encodetest::caseName(std::string(info.param.fixture).substr(0, 8) + "_" + info.param.format + "_"
                                    + info.param.ext);
    });

TEST(TurnedSourceFixtures, ViewersSeeTheMarkerWhereTheTableSays)
{
    for (const auto &[fixture, corner] : {std::pair{"marked.mp4", "TL"}, {"phone90.mp4", "BL"}, {"phone180.mp4", "BR"},
                                          {"phone270.mp4", "TR"}}) {
        const QString src = testenv::fixture(QString::fromLatin1(fixture));
        ASSERT_FALSE(src.isEmpty());
        EXPECT_EQ(testenv::redCorners(src).toStdString(), corner) << fixture;
    }
}

// A result that lies on its side (the stored picture encoded as it is) shows at another
// shape than the source does: the check refuses it.
TEST(TurnedSource, ASidewaysResultIsNoSuccess)
{
    loadLanguageTable(QStringLiteral("en"));
    const QString src = testenv::fixture(QStringLiteral("phone90.mp4"));
    ASSERT_FALSE(src.isEmpty());
    QTemporaryDir out;
    const QString dst = out.filePath(QStringLiteral("sideways.avi"));
    ASSERT_TRUE(testenv::runs(QStringLiteral("mencoder"),
                              QProcess::splitCommand(QStringLiteral("-ovc lavc -lavcopts vcodec=mpeg4 -oac mp3lame -o"))
                                  << dst << src));
    ASSERT_EQ(testenv::ffprobe(dst).width, 320);

    testenv::ProgramDir programDir;
    encodetest::realJob(programDir, src, QStringLiteral("DivX"), QStringLiteral("avi"));
    testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=180:320");
    const resultcheck::Expectation e = resultcheck::expectedStreams(testjob::source, testjob::job, 3);
    EXPECT_NEAR(e.pictureShape, 180.0 / 320, 0.001);
    const resultcheck::Verdict v = resultcheck::checkTarget(dst, src, e, 0, true);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.message.toStdString(),
              "The picture of the result shows at 1.78:1 where it was to show at 0.56:1: it is squashed or stretched.");
}

// The picture kept as it is (unchanged, a volume change, a cut, a repair) goes into a file
// that cannot say it is to be turned: such a job is refused with the turn and the target
// named, before any question about the container, and nothing is written. An unturned
// source of the same container keeps its picture as before.
TEST(TurnedSource, APictureKeptAsItIsIsRefused)
{
    const QString phone = testenv::fixture(QStringLiteral("phone90.mp4"));
    const QString plain = testenv::fixture(QStringLiteral("marked.mp4"));
    ASSERT_FALSE(phone.isEmpty());
    ASSERT_FALSE(plain.isEmpty());
    for (const auto &[format, ext] : {std::pair{"AudIsMp3", "avi"}, {"onlyCut", "avi"}, {"onlyTransVol", "wmv"}}) {
        SCOPED_TRACE(format);
        testenv::ProgramDir programDir;
        encodetest::realJob(programDir, phone, QString::fromLatin1(format), QString::fromLatin1(ext));
        testjob::job.audioBitrateText = QStringLiteral("128");
        QTemporaryDir out;
        const QString dst = out.filePath(QStringLiteral("kept.") + QString::fromLatin1(ext));
        encodetest::RecordingWindow window;
        ScriptedPrompts prompts;
        prompts.answer(prompts::Answer::Ok);
        const encodeflow::StageResult r = encodetest::convert(phone, dst, window);
        EXPECT_EQ(r.outcome, encodeflow::Outcome::NotRun);
        ASSERT_EQ(prompts.messages.size(), 1) << prompts.lastText().toStdString();
        QString want = lng[txt::TurnCannotBeKept];
        want.replace(QStringLiteral("aaa"), QStringLiteral("270")).replace(QStringLiteral("bbb"), QString::fromLatin1(ext).toUpper());
        EXPECT_EQ(prompts.lastText().toStdString(), (want + QStringLiteral("\n\n") + phone).toStdString());
        EXPECT_TRUE(QDir(out.path()).isEmpty());
    }
    testenv::ProgramDir programDir;
    encodetest::realJob(programDir, plain, QStringLiteral("AudIsMp3"), QStringLiteral("avi"));
    testjob::job.audioBitrateText = QStringLiteral("128");
    QTemporaryDir out;
    encodetest::RecordingWindow window;
    ScriptedPrompts prompts;
    EXPECT_EQ(encodetest::convert(plain, out.filePath(QStringLiteral("kept.avi")), window).outcome, encodeflow::Outcome::Succeeded)
        << prompts.lastText().toStdString();
}

} // namespace
