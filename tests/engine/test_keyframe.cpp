// Where a marked cut really starts: the one-frame probe's command and reply, the
// alignment's decisions on a modelled source, and the probe against the real player.
#include "engine/aviindex.h"
#include "engine/encodejob.h"
#include "engine/keyframeprobe.h"
#include "engine/testjob.h"
#include "support/scriptedprompts.h"
#include "support/testenv.h"
#include "core/timetext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <vector>

using namespace mdlMavrell;

namespace {

TEST(KeyFrameProbe, CommandAndReply)
{
    EXPECT_EQ(keyframeprobe::probeCommand("/p/OrvexRes1", "/v/my clip.avi", 12.5f),
              "/p/OrvexRes1 -ao null -vo null -noframedrop -frames 1 \"/v/my clip.avi\" -ss 12.5 -endpos 0");
    // A source the encoder reads through the general reader is probed through it.
    EXPECT_EQ(keyframeprobe::probeCommand("/p/OrvexRes1", "/v/cam.m2ts", 2, "lavf"),
              "/p/OrvexRes1 -ao null -vo null -noframedrop -frames 1 \"/v/cam.m2ts\" -demuxer lavf -ss 2 -endpos 0");
    EXPECT_EQ(SeekSeconds(-3), "-3");
    EXPECT_EQ(SeekSeconds(1.0f / 3), "0.3333333");
    EXPECT_EQ(SeekSeconds(29.97f), "29.97");

    struct Case {
        QString reply;
        float time;
    } cases[] = {
        {"Starting playback...\nA:   6.0 V:   6.0 A-V: -0.004 ct: -0.000 152/152 ??% ??% ??,?% 0 0\n\nExiting", 6.0f},
        {"A:   1.0 V:   1.0 A-V: 0 1/1\rA:   2.0 V:  12.48 A-V: 0.1 2/2\r", 12.4f},  // the last status line
        {"V:   1.2   30/30 ", 1.2f},  // no sound
        {"no status at all", -1},
        {"A:   1.0 V:  12 A-V 1/1", -1},  // no point after V:
        {"A:   1.0 V:  12.5 A-V", -1},    // no frame counter after the number
        {"A: 1.0 V: ab.c 1/1", -1},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(keyframeprobe::parseReply(c.reply), c.time) << c.reply.toStdString();
}

// A source whose key frames lie at the given times: the probe lands on the first one
// at or after the seek time (and on the first one for a seek before the start).
class Alignment : public ::testing::Test {
protected:
    void SetUp() override
    {
        encodetest::clearJob();
        loadLanguageTable(QStringLiteral("en"));
        testjob::job.actionWord = QStringLiteral("Cut");
        testjob::source.srcLength = 60;
        encodetest::setTarget("onlyCut", "avi");
        hooks.probe = [this](float t) {
            ++probes;
            for (float k : keyFrames)
                if (k >= t)
                    return k + testjob::source.srcStartTime;
            return -1.0f;
        };
        hooks.showNote = [this](bool show) { noteShown = show; };
        hooks.ask = [this](const QString &text, prompts::Buttons b) {
            questions << text;
            buttons = b;
            return answer;
        };
    }
    keyframeprobe::Alignment align()
    {
        const auto r = encodeflow::initialRange(testjob::source, testjob::job);
        testjob::job.encodeSeconds = r.encodeSeconds;
        return keyframeprobe::alignCutStart(testjob::source, testjob::job, r.range, r.encodeSeconds, hooks);
    }

    std::vector<float> keyFrames;
    keyframeprobe::AlignmentHooks hooks;
    int probes = 0;
    bool noteShown = false;
    QStringList questions;
    prompts::Buttons buttons = prompts::Buttons::Ok;
    prompts::Answer answer = prompts::Answer::Yes;
};

TEST_F(Alignment, NothingToAlign)
{
    keyFrames = {0, 5, 10};
    testjob::job.markIn = 0;
    testjob::job.markOut = 20;
    auto a = align();
    EXPECT_FALSE(a.ran);
    EXPECT_EQ(probes, 0);
    testjob::job.markIn = 5;
    encodetest::setTarget("Sound MP3", "mp3", true);
    a = align();
    EXPECT_FALSE(a.ran);
    EXPECT_EQ(probes, 0);
    // An MP4 whose edit list hides its start is read from tool 3's copy, whose pictures
    // are all key frames: a re-encoding job starts at the mark itself.
    testjob::source = testenv::sampleSource(320, 240, 60, "lavfpref", "ffaac");
    testjob::source.srcHiddenStart = 1.5f;
    encodetest::setTarget("DivX", "avi");
    a = align();
    EXPECT_FALSE(a.ran);
    EXPECT_EQ(probes, 0);
    EXPECT_EQ(a.range, encodeflow::initialRange(testjob::source, testjob::job).range);
}

TEST_F(Alignment, CloseEnoughOrTooFar)
{
    struct Case {
        std::vector<float> keys;
        float markIn;
        float previous;  // -1: the sparse warning goes into the start confirmation
    } cases[] = {
        {{0, 10.2f, 20}, 10, 0},   // 0.2 s late: no question
        {{0, 10.24f, 20}, 10, 0},  // reads as 0.2
        {{2, 30}, 10, -1},         // 20 s late: no search, no question
    };
    for (const Case &c : cases) {
        keyFrames = c.keys;
        testjob::job.markIn = c.markIn;
        testjob::job.markOut = 25;
        probes = 0;
        const auto a = align();
        EXPECT_TRUE(a.ran);
        EXPECT_TRUE(questions.isEmpty());
        EXPECT_EQ(a.previousKeyFrame, c.previous);
        EXPECT_EQ(a.range, " -ss 00:00:10.0 -endpos 00:00:15.0");  // as it was
        EXPECT_FALSE(noteShown);
    }
    EXPECT_EQ(probes, 1);  // the 20 s case probes only at the mark

    // A reply 8 s before the mark (a tool that seeks to the key frame before).
    hooks.probe = [](float t) { return t - 8; };
    testjob::job.markIn = 10;
    const auto a = align();
    EXPECT_EQ(a.previousKeyFrame, -1);
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(Alignment, LateStartOffersThePreviousKeyFrame)
{
    keyFrames = {0, 7.5f, 13, 30};
    testjob::job.markIn = 10;
    testjob::job.markOut = 25;
    answer = prompts::Answer::Yes;
    auto a = align();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(buttons, prompts::Buttons::YesNoCancel);
    EXPECT_TRUE(questions[0].contains("\"Cut\" from 00:00:10.0 would actually begin 3.0 seconds later")) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains("previous key frame at 00:00:07.5, 2.5 seconds earlier"));
    EXPECT_TRUE(questions[0].contains("keep the start at 00:00:10.0 and begin 3.0 seconds later"));
    EXPECT_EQ(a.previousKeyFrame, 7.5f);
    EXPECT_EQ(a.range, " -ss 00:00:07.0 -endpos 00:00:17.5");  // the seek that found 7.5; 7.5 to 25
    EXPECT_FLOAT_EQ(a.encodeSeconds, 17.5f);

    answer = prompts::Answer::No;
    a = align();
    EXPECT_EQ(a.range, " -ss 00:00:10.0 -endpos 00:00:12.0");  // the seek that found 13; 13 to 25
    EXPECT_FLOAT_EQ(a.encodeSeconds, 12.0f);

    answer = prompts::Answer::Cancel;
    a = align();
    EXPECT_TRUE(a.cancelled);
    EXPECT_FALSE(noteShown);
}

TEST_F(Alignment, NoEndMarkAsksOkCancelAndMayStartAtZero)
{
    keyFrames = {0, 6};
    testjob::job.markIn = 3;
    testjob::job.markOut = 0;
    answer = prompts::Answer::Ok;
    const auto a = align();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(buttons, prompts::Buttons::OkCancel);
    EXPECT_EQ(a.previousKeyFrame, 0);
    EXPECT_EQ(a.range, " -ss 00:00:00.0 -endpos 00:01:03.0");  // 60 + 3
}

// The encoder lands where the probe lands for the same seek time. Some readers land
// on the first key frame at or after the seek time, others (MPEG programs, ASF) on one
// up to about half a second before it; with key frames a second apart, seeking to a
// key frame's time less a margin would land on the key frame before it.
TEST_F(Alignment, TheRangeStartsAtTheToldKeyFrameAndEndsAtTheMark)
{
    for (float early : {0.0f, 0.3f, 0.5f}) {
        keyFrames = {0, 1.04f, 2.04f, 3.04f, 4.04f, 5.04f};
        auto landing = [&](float t) {
            for (float k : keyFrames)
                if (k >= t - early)
                    return k;
            return -1.0f;
        };
        hooks.probe = landing;
        for (auto reply : {prompts::Answer::Yes, prompts::Answer::No}) {
            testjob::job.markIn = 3.6f;
            testjob::job.markOut = 4.6f;
            answer = reply;
            questions.clear();
            const auto a = align();
            ASSERT_EQ(questions.size(), 1) << early;
            const float told = reply == prompts::Answer::Yes ? a.previousKeyFrame : landing(testjob::job.markIn);
            const QStringList words = a.range.split(' ', Qt::SkipEmptyParts);  // -ss t -endpos l
            ASSERT_EQ(words.size(), 4) << a.range.toStdString();
            const float seek = ParseTime(words[1]);
            const float length = ParseTime(words[3]);
            EXPECT_FLOAT_EQ(landing(seek), told) << early << a.range.toStdString();
            EXPECT_NEAR(told + length, testjob::job.markOut, 0.06f) << early << a.range.toStdString();
        }
    }

    // A mark just after a key frame that the seek lands on (a negative delay): no
    // question, and the length runs from that key frame to the marked end.
    keyFrames = {0, 1.04f, 2.04f, 3.04f, 4.04f, 5.04f};
    hooks.probe = [&](float t) {
        for (float k : keyFrames)
            if (k >= t - 0.5f)
                return k;
        return -1.0f;
    };
    testjob::job.markIn = 3.4f;
    testjob::job.markOut = 4.4f;
    questions.clear();
    const auto a = align();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(a.range, " -ss 00:00:03.4 -endpos 00:00:01.4");
    EXPECT_FLOAT_EQ(a.encodeSeconds, 1.4f);
}

// A transport stream whose clock starts at 1.47 s, key frames 0.48 s apart: the tool
// seeks in seconds from the start and tells times on the clock. The clock's start is taken
// off each reply and nothing else: no scale probes, a mark near a key frame asks nothing
// and warns of nothing, and a mark between two far ones offers the one before.
TEST_F(Alignment, ALateClockIsTakenOffTheToolsTimes)
{
    testjob::source.srcDemuxer = QStringLiteral("lavf");
    testjob::source.srcStartTime = 1.4742f;
    testjob::source.srcLength = 8;
    struct Case {
        std::vector<float> keys;  // from the file's start
        float markIn;
        int questions;
        float previous;
        const char *range;
    } cases[] = {
        {{0, 0.48f, 0.96f, 1.44f, 1.92f, 2.4f}, 1.92f, 0, 0, " -ss 00:00:01.9 -endpos 00:00:05.1"},
        // The key frame 0.4 s after the mark: the one 0.56 s before it is offered.
        {{0, 0.48f, 0.96f, 1.44f, 1.92f, 2.4f}, 2.0f, 1, 1.44f, " -ss 00:00:01.0 -endpos 00:00:05.6"},
    };
    for (const Case &c : cases) {
        keyFrames = c.keys;
        questions.clear();
        probes = 0;
        testjob::job.markIn = c.markIn;
        testjob::job.markOut = 7;
        const auto a = align();
        EXPECT_EQ(questions.size(), c.questions) << c.markIn;
        EXPECT_FLOAT_EQ(a.previousKeyFrame, c.previous) << c.markIn;
        EXPECT_EQ(a.range.toStdString(), c.range) << c.markIn;
        EXPECT_LE(probes, c.questions ? 2 : 1) << "no scale probes";
    }
}

// The same stream read through the general reader, whose seeks land between key frames:
// the probe's key frames come from tool 3's packets, and each range seeks to the key
// frame's own packet (here 0.08 s before its time), also for a mark on a key frame.
TEST_F(Alignment, ALateClockSeeksToTheKeyFramesOwnPacket)
{
    const QList<keyframeprobe::KeyFrame> read = keyframeprobe::readKeyFrames(
        "3.400000,3.320000,K_,\n3.440000,3.360000,__,\n3.880000,3.800000,K_\nnonsense\n3.920000,N/A,K__,\n");
    ASSERT_EQ(read.size(), 3);
    EXPECT_DOUBLE_EQ(read[0].pts, 3.40);
    EXPECT_DOUBLE_EQ(read[0].dts, 3.32);
    EXPECT_DOUBLE_EQ(read[2].dts, 3.92) << "no decode time: the key frame's own";
    // Both streams, in file order: each key frame of the first picture stream takes the
    // first packet of the first sound stream after it.
    const QList<keyframeprobe::KeyFrame> both = keyframeprobe::readKeyFrames(
        "audio,1,3.200000,3.200000,K_,\nvideo,0,3.400000,3.320000,K_,\nvideo,2,3.400000,3.320000,K_,\n"
        "video,0,3.560000,3.360000,__,\naudio,3,3.100000,3.100000,K_,\naudio,1,3.234667,3.234667,K_\n"
        "video,0,3.880000,3.800000,K_,\n");
    ASSERT_EQ(both.size(), 2);
    EXPECT_DOUBLE_EQ(both[0].pts, 3.40);
    EXPECT_DOUBLE_EQ(both[0].soundAfter, 3.234667);
    EXPECT_DOUBLE_EQ(both[1].soundAfter, -1) << "no sound after it among the lines";

    testjob::source.srcDemuxer = QStringLiteral("lavf");
    testjob::source.srcStartTime = 1.4742f;
    testjob::source.srcLength = 8;
    keyFrames = {0, 0.48f, 0.96f, 1.44f, 1.92f, 2.4f};
    hooks.seekFor = [](float key) { return key - testjob::source.srcStartTime - 0.08f; };
    struct Case {
        float markIn;
        prompts::Answer answer;
        const char *range;
        float start;
    } cases[] = {
        {1.92f, prompts::Answer::Yes, " -ss 1.84 -endpos 00:00:05.1", 1.92f},
        {2.0f, prompts::Answer::Yes, " -ss 1.36 -endpos 00:00:05.6", 1.44f},
        {2.0f, prompts::Answer::No, " -ss 2.32 -endpos 00:00:04.6", 2.4f},
    };
    for (const Case &c : cases) {
        answer = c.answer;
        testjob::job.markIn = c.markIn;
        testjob::job.markOut = 7;
        const auto a = align();
        EXPECT_EQ(a.range.toStdString(), c.range) << c.markIn;
        EXPECT_NEAR(a.start, c.start, 0.001) << c.markIn;
    }

    // The encoder starts with the sound that follows the key frame in the file, here 0.15 s
    // before it: the result starts there, and its length runs from there to the marked end.
    hooks.startFor = [](float key) { return key - testjob::source.srcStartTime - 0.15f; };
    for (const Case &c : cases) {
        answer = c.answer;
        testjob::job.markIn = c.markIn;
        testjob::job.markOut = 7;
        const auto a = align();
        EXPECT_NEAR(a.start, c.start - 0.15f, 0.001) << c.markIn;
        EXPECT_NEAR(a.encodeSeconds, 7 - (c.start - 0.15f), 0.001) << c.markIn;
        EXPECT_TRUE(a.range.startsWith(QString::fromLatin1(c.range).left(9))) << a.range.toStdString();
    }
    // A job without sound starts with the key frame.
    testjob::job.audioOpts = QStringLiteral(" -nosound");
    for (const Case &c : cases) {
        answer = c.answer;
        testjob::job.markIn = c.markIn;
        const auto a = align();
        EXPECT_EQ(a.range.toStdString(), c.range) << c.markIn;
        EXPECT_NEAR(a.start, c.start, 0.001) << c.markIn;
    }
}

// An ASF stream that does not start at 0: the tool's times run at twice the seek times here.
TEST_F(Alignment, TimeScaleOfAnOffsetStream)
{
    testjob::source.srcDemuxer = QStringLiteral("asf");
    testjob::source.srcStartTime = 1;
    testjob::source.srcLength = 100;
    hooks.probe = [this](float t) {
        ++probes;
        return 2 * t + testjob::source.srcStartTime;
    };
    testjob::job.markIn = 10;
    testjob::job.markOut = 20;
    const auto a = align();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(a.range, " -ss 00:00:05.0 -endpos 00:00:10.0");
    EXPECT_EQ(probes, 11);  // five at the end, five at the mark, one for the frame

    // A scale that puts the seek between tenths: the encoder is given the time the probe
    // was given; its tenths would land half a second of the stream away here.
    hooks.probe = [](float t) { return 5.5f * t + testjob::source.srcStartTime; };
    const auto b = align();
    const QStringList words = b.range.split(' ', Qt::SkipEmptyParts);  // -ss t -endpos l
    ASSERT_EQ(words.size(), 4) << b.range.toStdString();
    EXPECT_NEAR(5.5 * words[1].toDouble(), 10, 0.001) << b.range.toStdString();
    EXPECT_EQ(words[3], "00:00:10.0");
}

TEST(KeyFrameProbeRealTool, FindsTheNextKeyFrame)
{
    testenv::ProgramDir programDir;
    programDir.activate();
    const QString src = testenv::fixture("long.avi");  // a key frame every second
    ASSERT_FALSE(src.isEmpty());
    EXPECT_NEAR(keyframeprobe::getKeyFrameTime(src, 5.5f), 6.0f, 0.05f);
    EXPECT_NEAR(keyframeprobe::getKeyFrameTime(src, 3.0f), 3.0f, 0.05f);

    ScriptedPrompts prompts;
    programDir.fakeTool(1, "exit 0\n");
    EXPECT_EQ(keyframeprobe::getKeyFrameTime(src, 5.5f), -1);  // nothing printed
    QFile::remove(programDir.pluginPath(1));
    EXPECT_EQ(keyframeprobe::getKeyFrameTime(src, 5.5f), 0);  // tool missing: the user was told
    EXPECT_EQ(prompts.messages.size(), 1);
}

} // namespace

namespace {

// Where the player's own AVI reader lands for a seek, told from the file's index, against
// the player's probe at the same seek times: key frames a second apart, 2.08 s apart, every
// picture a key frame (with empty chunks for skipped frames; past its last key frame the
// index cannot tell), and 29.97 pictures a second. A file with B-frames (20 a second, whose
// times fall on exact halves of a tenth) is told a frame or two after its key frames: after
// one probe that disagrees with the index, the probe answers every seek.
TEST(KeyFrameProbeRealTool, TheAviIndexTellsWhereThePlayerLands)
{
    testenv::ProgramDir programDir;
    programDir.activate();
    QTemporaryDir dir;
    const QString bframes = dir.path() + QStringLiteral("/bframes.avi"), ntsc = dir.path() + QStringLiteral("/ntsc.avi");
    ASSERT_TRUE(testenv::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=20:duration=9", "-c:v", "mpeg4", "-g",
                                 "13", "-bf", "2", "-sc_threshold", "1000000000", bframes}));
    ASSERT_TRUE(testenv::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=30000/1001:duration=9", "-c:v", "mjpeg",
                                 ntsc}));
    const struct {
        QString file;
        bool inOrder;  // pictures stored in the order they show
    } cases[] = {{testenv::fixture("long.avi"), true},    {testenv::fixture("sparsekeys.avi"), true},
                 {testenv::fixture("capture.avi"), true}, {testenv::fixture("skipped.avi"), true},
                 {ntsc, true},                            {bframes, false}};
    const float seeks[] = {2.1f, 0, 0.02f, 0.05f, 0.5f, 1, 1.04f, 2.08f, 2.25f, 3.3f, 4.16f, 5.5f, 6.95f, 7.6f, 8.3f};
    for (const auto &c : cases) {
        ASSERT_FALSE(c.file.isEmpty());
        SCOPED_TRACE(c.file.toStdString());
        const aviindex::PictureChunks index = aviindex::read(c.file);
        ASSERT_TRUE(index.indexed);
        QList<float> told;
        for (float t : seeks) {
            told << keyframeprobe::getKeyFrameTime(c.file, t);
            const float landing = aviindex::playerSeekLanding(index, t);
            if (c.inOrder && landing >= 0) {
                EXPECT_EQ(landing, told.last()) << "at " << t;
            }
        }
        // Through the probe's hook: the same answers, from one tool start where the index
        // holds.
        jobrecords::SourceInfo source;
        source.srcDemuxer = QStringLiteral("avi");
        source.srcWidth = source.srcHeight = 160;
        keyframeprobe::AlignmentHooks hooks;
        int probes = 0;
        hooks.probe = [&](float t) {
            ++probes;
            return keyframeprobe::getKeyFrameTime(c.file, t);
        };
        ASSERT_TRUE(keyframeprobe::useAviIndex(source, c.file, hooks));
        for (qsizetype i = 0; i < told.size(); ++i)
            EXPECT_EQ(hooks.probe(seeks[i]), told[i]) << "at " << seeks[i];
        if (c.inOrder)
            EXPECT_LE(probes, 3);
        else
            EXPECT_EQ(probes, told.size());
    }
    // Other sources keep their probe.
    jobrecords::SourceInfo mp4;
    mp4.srcDemuxer = QStringLiteral("mov");
    mp4.srcWidth = mp4.srcHeight = 160;
    keyframeprobe::AlignmentHooks hooks;
    hooks.probe = [](float) { return 1.0f; };
    EXPECT_FALSE(keyframeprobe::useAviIndex(mp4, testenv::fixture("h264.mp4"), hooks));
}

} // namespace
