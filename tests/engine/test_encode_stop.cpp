// Stop during a real run, and file names with blanks and non-Latin letters or as long
// as a file name may be.
#include "core/cmdoutput.h"
#include "core/toolprocesses.h"
#include "engine/encodetargets.h"
#include "engine/testjob.h"

#include <QFile>

using namespace mdlMavrell;

namespace {

using Operations = encodetest::OperationTest;

TEST_F(Operations, StopEndsTheRealEncoder)
{
    const QString src = source("long.avi", "XviD", "avi");
    testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=320:240");
    const QString dst = out.path() + "/stopped.avi";
    window.onProgress = [](float pg) {
        if (pg >= 1)
            cmdoutput::stopEncodeFlag = true;  // as the Stop button does
    };
    const auto r = run(src, dst);
    EXPECT_EQ(r.outcome, encodeflow::Outcome::Stopped);
    EXPECT_TRUE(r.run.stopped);
    EXPECT_LT(r.run.percent, 100);
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].text, "Work" + lng[txt::WasInterrupted] + "\r\n\r\n" + lng[txt::PartialKept] + "\r\n" + dst);
    EXPECT_GT(QFileInfo(dst).size(), 0);
    EXPECT_TRUE(toolprocesses::processesStartedFrom(ToolPrefix()).isEmpty());
    EXPECT_TRUE(window.played.isEmpty());
}

TEST_F(Operations, NamesWithBlanksAndNonLatinLetters)
{
    ASSERT_TRUE(QDir(out.path()).mkpath("my clips/新しい"));
    const QString dir = out.path() + "/my clips/新しい";
    const QString src = dir + "/影片 ü é's.avi";
    ASSERT_TRUE(QFile::copy(testenv::fixture("mpeg4.avi"), src));
    for (const char *target : {"MPEG1", "Sound MP3"}) {
        const bool audio = QByteArray(target).startsWith("Sound");
        source(src, target, audio ? "mp3" : "mpg");
        testjob::job.targetIsAudio = audio;
        if (audio)
            testjob::job.audioOpts = QStringLiteral(" -ac 2 -ar 44100");
        testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=176:144");
        const QString dst = dir + "/結果 ü." + (audio ? "mp3" : "mpg");
        ASSERT_GT(testjob::source.srcLength, 2.5f);
        const auto r = run(src, dst);
        ASSERT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << r.command.toStdString();
        EXPECT_NEAR(encodetest::ffprobe(dst).duration, 3.0, 0.35);
    }
}

// A target whose name is as long as the file system lets it be (250 bytes) converts: the
// files the run writes beside it (the unchecked result, the DVD route's intermediate)
// get names that fit too, and none is left once the target is there. The result shows
// the source's picture and sound from start to end.
TEST_F(Operations, LongestTargetNamesConvert)
{
    const QString src = out.path() + "/moving.avi";
    ASSERT_TRUE(testenv::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=3", "-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=48000:duration=3", "-c:v", "mpeg4", "-q:v", "3",
                                 "-c:a", "libmp3lame", "-ac", "2", src}));
    struct Case {
        const char *format, *ext, *scale;
    } cases[] = {{"WMV8", "wmv", " -vf-add scale=320:240"}, {"DVD", "vob", " -vf-add scale=720:480"}};
    const testenv::PacketTimes in = testenv::packetTimes(src);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        source(src, c.format, c.ext);
        testjob::job.fpsText = QStringLiteral("25");
        testjob::job.videoBitrateText = QStringLiteral("2000");
        testjob::job.scaleFilter = QString::fromLatin1(c.scale);
        testjob::job.audioOpts = QStringLiteral(" -channels 2 -srate 48000 -af-add channels=2");
        const QString name = QString(246, QLatin1Char('n')) + "." + c.ext;
        ASSERT_EQ(QFile::encodeName(name).size(), 250);
        const QString dst = out.path() + "/" + name;
        prompts.messages.clear();
        prompts.answer(prompts::Answer::Cancel);  // the success box: do not play
        const auto r = run(src, dst);
        ASSERT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << r.command.toStdString() << "\n"
                                                              << prompts.lastText().toStdString();
        const testenv::PacketTimes res = testenv::packetTimes(dst);
        ASSERT_TRUE(res.video.present && res.audio.present);
        // Times from the result's first picture: a program stream starts its clock late.
        const double zero = res.video.first;
        EXPECT_NEAR(res.video.last - zero, in.video.last - in.video.first, 0.3);
        EXPECT_NEAR(res.audio.first - zero, in.audio.first - in.video.first, 0.15);
        EXPECT_NEAR(res.audio.last - zero, in.audio.last - in.video.first, 0.3);
        EXPECT_GE(testenv::worstPictureScore(dst, src, {0.5, 1.5, 2.5}), 20);
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"moving.avi", name}));
        QFile::remove(dst);
    }
}

} // namespace
