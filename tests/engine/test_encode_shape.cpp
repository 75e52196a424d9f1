// A picture that shows at another shape than its size keeps that shape in every video
// target, through the run stage and the real tools, as ffprobe reads it.
#include "engine/encodetargets.h"
#include "engine/resultcheck.h"

#include <QProcess>

using namespace mdlMavrell;

namespace {

// One parameter set: the fixture, target format and extension, the scale filter text, the sample
// rate, and the display shape ffprobe must report.
struct ShapeCase {
    const char *fixture, *format, *ext, *scale, *rate;
    double shape;  // what ffprobe is to find: width x pixel shape / height
};

class KeepsTheShape : public ::testing::TestWithParam<ShapeCase> {};

// Builds a real job for the target with fixed frame rate and bitrates, runs the conversion stage,
// then compares the probed shape of the result with the expected one.
TEST_P(KeepsTheShape, AsThePlayerShowsTheSource)
{
    const ShapeCase &c = GetParam();
    const QString src = testenv::fixture(QString::fromLatin1(c.fixture));
    ASSERT_FALSE(src.isEmpty());
    testenv::ProgramDir programDir;
    encodetest::realJob(programDir, src, QString::fromLatin1(c.format), QString::fromLatin1(c.ext));
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.videoBitrateText = QStringLiteral("1152");
    testjob::job.audioBitrateText = QStringLiteral("128");
    testjob::job.scaleFilter = QString::fromLatin1(c.scale);
    // For a rate of "48000" this gives " -channels 2 -srate 48000 -af-add channels=2".
    testjob::job.audioOpts = QStringLiteral(" -channels 2 -srate ") + QString::fromLatin1(c.rate)
                             + QStringLiteral(" -af-add channels=2");
    QTemporaryDir out;
    const QString dst = out.path() + QStringLiteral("/result.") + QString::fromLatin1(c.ext);
    encodetest::RecordingWindow window;
    ScriptedPrompts prompts;
    // Any prompt raised during the run is answered with Cancel.
    prompts.answer(prompts::Answer::Cancel);
    const encodeflow::StageResult r = encodetest::convert(src, dst, window);
    // On failure, the command line and the last prompt text are printed so the reason can be seen.
    ASSERT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << r.command.toStdString() << "\n"
                                                         << prompts.lastText().toStdString();
    // The ratio is checked rather than the difference, so the tolerance is 1% of any shape: 16/9 ≈
    // 1.778 passes between about 1.760 and 1.796.
    EXPECT_NEAR(testenv::ffprobe(dst).shape / c.shape, 1, 0.01) << r.command.toStdString();
}

const char *const wide = "anamorphic.mpg";  // 720x480 flagged 16:9
// 640 × 16/15 ≈ 682.67 shown pixels across 480 lines gives 1.4222, which is 64/45.
const char *const sar = "sar1615.mp4";      // 640x480 of pixels 16:15 wide: 64:45

INSTANTIATE_TEST_SUITE_P(
    Engine, KeepsTheShape,
    ::testing::Values(ShapeCase{wide, "MPEG2", "mpg", " -vf-add scale=720:480", "48000", 16.0 / 9},
                      ShapeCase{wide, "MPEG1", "mpg", " -vf-add scale=720:480", "44100", 16.0 / 9},
                      ShapeCase{wide, "DivX", "avi", " -vf-add scale=720:480", "44100", 16.0 / 9},
                      ShapeCase{wide, "XviD", "avi", " -vf-add scale=720:480", "44100", 16.0 / 9},
                      ShapeCase{wide, "H.264", "avi", " -vf-add scale=720:480", "44100", 16.0 / 9},
                      ShapeCase{wide, "WMV8", "wmv", " -vf-add scale=720:480", "44100", 16.0 / 9},
                      ShapeCase{wide, "MP42", "avi", " -vf-add scale=720:480", "44100", 16.0 / 9},
                      ShapeCase{wide, "DVD", "vob", " -vf-add scale=720:480", "48000", 16.0 / 9},
                      ShapeCase{wide, "VCD", "dat", " -vf-add scale=352:240", "44100", 4.0 / 3},
                      ShapeCase{wide, "DivX", "avi", " -vf-add scale=320:214", "44100", 16.0 / 9},
                      // A size of the user's own proportion shows as that size.
                      ShapeCase{wide, "DivX", "avi", " -vf-add scale=640:480", "44100", 4.0 / 3},
                      ShapeCase{sar, "MPEG2", "mpg", " -vf-add scale=640:480", "48000", 64.0 / 45},
                      ShapeCase{sar, "MPEG1", "mpg", " -vf-add scale=640:480", "44100", 64.0 / 45},
                      ShapeCase{sar, "DivX", "avi", " -vf-add scale=640:480", "44100", 64.0 / 45},
                      ShapeCase{sar, "WMV7", "wmv", " -vf-add scale=640:480", "44100", 64.0 / 45}),
    [](const auto &info) {
        // The scale text loses its first 15 characters, " -vf-add scale=", so a wide DivX case
        // built from "anam", "DivX" and "720:480" gets a name made of those three parts.
        return encodetest::caseName(std::string(info.param.fixture).substr(0, 4) + "_" + info.param.format + "_"
                                    + std::string(info.param.scale).substr(15));
    });

// A squashed picture (the 16:9 source written at its size in square pixels) is refused.
TEST(KeepsTheShapeCheck, ASquashedResultIsNoSuccess)
{
    loadLanguageTable(QStringLiteral("en"));
    const QString src = testenv::fixture(QString::fromLatin1(wide));
    ASSERT_FALSE(src.isEmpty());
    QTemporaryDir out;
    const QString dst = out.filePath(QStringLiteral("squashed.avi"));
    // No scale or shape option is passed, so the 720x480 source is written in square pixels and
    // shows at 720/480 = 1.5, which the next assertion confirms.
    ASSERT_TRUE(testenv::runs(QStringLiteral("mencoder"),
                              QProcess::splitCommand(QStringLiteral("-ovc lavc -lavcopts vcodec=mpeg4 -oac mp3lame -ni -o"))
                                  << dst << src));
    ASSERT_NEAR(testenv::ffprobe(dst).shape, 1.5, 0.01);

    testenv::ProgramDir programDir;
    // A DivX job at 720:480 for the same wide source declares that the result is meant to show at
    // 16:9.
    encodetest::realJob(programDir, src, QStringLiteral("DivX"), QStringLiteral("avi"));
    testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=720:480");
    const resultcheck::Expectation e = resultcheck::expectedStreams(testjob::source, testjob::job, 3);
    EXPECT_NEAR(e.pictureShape, 16.0 / 9, 0.001);
    // The squashed file is judged against that expectation and must fail.
    const resultcheck::Verdict v = resultcheck::checkTarget(dst, src, e, 0, true);
    EXPECT_FALSE(v.ok);
    // The message gives both shapes with two decimals: 1.5 as 1.50 and 16/9 as 1.78.
    EXPECT_EQ(v.message.toStdString(),
              "The picture of the result shows at 1.50:1 where it was to show at 1.78:1: it is squashed or stretched.");
}

} // namespace
