// The source probe: the reader of tool 1's identify output on tables of cases, and
// analyseSource on every generated clip against what ffprobe says of it.
#include "engine/identifyprobe.h"
#include "engine/sourcedescription.h"
#include "engine/testjob.h"

#include "core/mdlmavrell.h"
#include "support/scriptedprompts.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace engine;
using testenv::lines;

TEST(IdentifyProbe, CommandLinesAreBuiltAsText)
{
    EXPECT_EQ(identifyCommand("/p/plugins/OrvexRes1", "/v/a b.avi"),
              QString("/p/plugins/OrvexRes1 -identify -ao pcm:nowaveheader:file=/dev/null -vo null -frames 5 -endpos 3 "
                      "-benchmark \"/v/a b.avi\""));
    EXPECT_EQ(identifyCommand("/p/OrvexRes1", "/v/x.avi", "/t/ü f.md5"),
              QString("/p/OrvexRes1 -identify -ao pcm:nowaveheader:file=/dev/null -vo md5sum:outfile=%11%/t/ü f.md5 "
                      "-frames 5 -endpos 3 -benchmark \"/v/x.avi\""));
    EXPECT_EQ(gifCountCommand("/p/OrvexRes1", "/v/x.gif"), QString("/p/OrvexRes1 -ao null -vo null -fps 10000 \"/v/x.gif\""));
}

TEST(IdentifyProbe, ReadsKeysWithTheirRules)
{
    struct Case {
        const char *what;
        QString out;
        float length;
        int bitrate, rate, channels;
    } cases[] = {
        {"six-digit length", lines({"ID_LENGTH=123456.00"}), 99999, 64, 22050, 2},
        {"length 0", lines({"ID_LENGTH=0.00"}), 0, 64, 22050, 2},
        {"bit rate above 320 kbit/s", lines({"ID_AUDIO_BITRATE=384000", "ID_AUDIO_RATE=44100", "ID_AUDIO_NCH=2"}), 0, 128, 44100, 2},
        {"exactly 320", lines({"ID_AUDIO_BITRATE=320000"}), 0, 320, 22050, 2},
        {"zero bit rate", lines({"ID_AUDIO_BITRATE=0"}), 0, 64, 22050, 2},
        {"zeros before the real group", lines({"ID_AUDIO_BITRATE=0", "ID_AUDIO_RATE=0", "ID_AUDIO_NCH=0", "ID_VIDEO_CODEC=ffodivx",
                                               "ID_AUDIO_BITRATE=128000", "ID_AUDIO_RATE=44100", "ID_AUDIO_NCH=1"}), 0, 128, 44100, 1},
        {"CR line ends", QString("ID_LENGTH=12.31\r\nID_AUDIO_RATE=48000\r\n"), 12.31f, 64, 48000, 2},
        {"no output", QString(), 0, 64, 22050, 2},
    };
    for (const Case &c : cases) {
        SourceFacts f = parseIdentify(c.out);
        EXPECT_FLOAT_EQ(f.srcLength, c.length) << c.what;
        EXPECT_EQ(f.srcAudioBitrate, c.bitrate) << c.what;
        EXPECT_EQ(f.srcAudioRate, c.rate) << c.what;
        EXPECT_EQ(f.srcAudioChannels, c.channels) << c.what;
    }
}

TEST(IdentifyProbe, KeysCountOnlyAtLineStartAndNamesAreLowerCased)
{
    // A file name holding key text must not feed values in.
    const QString out = lines({"Playing /v/ID_VIDEO_WIDTH=9999 ID_LENGTH=77.avi.", "ID_FILENAME=/v/ID_VIDEO_WIDTH=9999.avi",
                               "ID_DEMUXER=ASF", "ID_VIDEO_FORMAT=WMV2", "ID_VIDEO_WIDTH=320", "ID_VIDEO_HEIGHT=240",
                               "ID_VIDEO_FPS=1000.000", "ID_START_TIME=3.10", "ID_LENGTH=3.05", "ID_AUDIO_CODEC=mpg123"});
    SourceFacts f = parseIdentify(out);
    EXPECT_EQ(f.srcWidth, 320);
    EXPECT_EQ(f.srcHeight, 240);
    EXPECT_FLOAT_EQ(f.srcLength, 3.05f);
    EXPECT_EQ(f.srcDemuxer, QString("asf"));
    EXPECT_EQ(f.srcVideoFormat, QString("wmv2"));
    EXPECT_EQ(f.srcAudioCodec, QString("mp3"));
    EXPECT_TRUE(f.hasStartKey);
    EXPECT_FLOAT_EQ(f.idStartTime, 3.1f);
}

TEST(IdentifyProbe, FinishingRoundsUpAndDropsFrameRateWithoutPicture)
{
    struct Case {
        float length, fps;
        int w, h;
        float wantLength, wantFps;
    } cases[] = {
        {12.31f, 25, 320, 240, 12.4f, 25},
        {12.3f, 25, 320, 240, 12.3f, 25},
        {99999.95f, 25, 320, 240, 100000.0f, 25},
        {0, 0, 320, 240, 0, 30},
        {3, 1000, 320, 240, 3, 30},
        {3, 25, 0, 0, 3, 0},  // audio only, even with a frame rate printed
    };
    for (const Case &c : cases) {
        SourceFacts f;
        f.srcLength = c.length;
        f.srcFps = c.fps;
        f.srcWidth = c.w;
        f.srcHeight = c.h;
        finishFacts(f);
        EXPECT_FLOAT_EQ(f.srcLength, c.wantLength) << c.length;
        EXPECT_FLOAT_EQ(f.srcFps, c.wantFps) << c.length << " " << c.fps;
    }
}

TEST(IdentifyProbe, AsfFixKeepsTheLengthAndClampsTheFrameRate)
{
    struct Case {
        bool hasStart;
        float idStart, tool3Start, tool3Fps, mciFps;
        float wantStart, wantFps;
    } cases[] = {
        {true, 3.1f, 0, 25, 0, 3.1f, 25},
        {false, 0, 0, 0, 0, 3.0f, 30},      // nobody knows the start: the usual 3 s
        {false, 0, 1.5f, 29.5f, 0, 1.5f, 29.97f},
        {true, 0, 0, 45, 0, 0, 30},
        {true, 0, 0, 25, 12.5f, 0, 12.5f},  // the MCI rate wins and is not clamped
    };
    for (const Case &c : cases) {
        SourceFacts f;
        f.srcDemuxer = "asf";
        f.srcFps = 1000;
        f.srcLength = 2.0f;
        f.hasStartKey = c.hasStart;
        f.idStartTime = c.idStart;
        ASSERT_TRUE(needsAsfFix(f));
        applyAsfFix(f, c.tool3Start, c.tool3Fps, c.mciFps);
        EXPECT_FLOAT_EQ(f.srcStartTime, c.wantStart);
        EXPECT_FLOAT_EQ(f.srcFps, c.wantFps);
        EXPECT_FLOAT_EQ(f.srcLength, 2.0f) << "an ASF length shorter than its offset stays positive";
    }
}

// Which reading of a transport stream is taken, and where its clock starts.
TEST(IdentifyProbe, TransportStreamReadingAndClock)
{
    auto facts = [](const char *demuxer, const char *format, int width, float length) {
        SourceFacts f;
        f.srcDemuxer = QString::fromLatin1(demuxer);
        f.srcVideoFormat = QString::fromLatin1(format);
        f.srcWidth = width;
        f.srcHeight = width ? 180 : 0;
        f.srcLength = length;
        return f;
    };
    const SourceFacts general = facts("lavf", "h264", 320, 6);
    struct Case {
        SourceFacts own;
        bool readAgain, takeGeneral;
    } cases[] = {
        {facts("mpegts", "0x10000005", 320, 0), true, true},   // H.264: its own reading's times are wrong
        {facts("mpegts", "0x10000005", 320, 6), true, true},
        {facts("mpegts", "0x10000002", 320, 0), true, false},  // MPEG-2 lacking a length: only the length
        {facts("mpegts", "0x10000002", 320, 6), false, false},
        {facts("mpegts", "", 0, 0), true, true},               // a picture only the general reader finds
        {facts("mpegps", "0x10000005", 320, 6), false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(needsGeneralReader(c.own), c.readAgain) << c.own.srcVideoFormat.toStdString();
        if (c.readAgain) {  // asked only of a stream read again
            EXPECT_EQ(takesGeneralReading(c.own, general), c.takeGeneral) << c.own.srcVideoFormat.toStdString();
        }
    }
    EXPECT_FALSE(takesGeneralReading(facts("mpegts", "0x10000005", 320, 0), facts("lavf", "", 0, 6)));

    SourceFacts ts = facts("lavf", "h264", 320, 6);
    ts.hasStartKey = true;
    ts.idStartTime = 1.47f;
    applyClockStart(ts, 1.4742f);
    EXPECT_FLOAT_EQ(ts.srcStartTime, 1.4742f) << "tool 3's start, to the ten-thousandth";
    ts.srcStartTime = 0;
    applyClockStart(ts, 0);
    EXPECT_FLOAT_EQ(ts.srcStartTime, 1.47f);
    SourceFacts mp4 = facts("lavfpref", "avc1", 320, 6);
    mp4.hasStartKey = true;
    mp4.idStartTime = 1.47f;
    applyClockStart(mp4, 1.47f);
    EXPECT_FLOAT_EQ(mp4.srcStartTime, 0) << "other containers keep their start";
}

TEST(IdentifyProbe, GifCountReadsTheLastStatusLine)
{
    SourceFacts f;
    const QString identify = QString("VIDEO:  [\bRGB]  160x120  8bpp  5.000 fps    0.0 kbps\n");
    const QString count = QString("V:   0.9   9/  9 ??%\rV:   1.0  10/ 10 ??% ??% ??,?% 0 0 \x1b[J\r\n");
    EXPECT_EQ(applyGifCount(f, identify, count), 10);
    EXPECT_EQ(f.srcWidth, 160);
    EXPECT_EQ(f.srcHeight, 120);
    EXPECT_FLOAT_EQ(f.srcLength, 1.0f);
    EXPECT_FLOAT_EQ(f.srcFps, 10.0f);
    EXPECT_EQ(gifResult(f.gifFrames), QString("Animated Gifs"));
    EXPECT_EQ(gifResult(1), QString("Static Gif"));
    EXPECT_EQ(gifResult(0), QString());

    SourceFacts none;
    EXPECT_EQ(applyGifCount(none, QString(), QString("Exiting... (End of file)\n")), 0);
    EXPECT_FLOAT_EQ(none.srcLength, 0);
}

TEST(IdentifyProbe, SummaryJoinsWithTheCommaEntry)
{
    mdlMavrell::lng[txt::ListComma] = QString::fromUtf8("，");
    SourceFacts f;
    f.srcDemuxer = "asf";
    f.srcVideoFormat = "wmv2";
    f.srcAudioCodec = "ffwmav2";
    EXPECT_EQ(sourceSummary(f), QString::fromUtf8("asf，wmv2，ffwmav2"));
    f.srcStartTime = 3.1f;
    EXPECT_EQ(sourceSummary(f), QString::fromUtf8("asf，wmv2，ffwmav2，TimeShift= 3.1"));
}

TEST(IdentifyProbe, CheckFileExistsWantsANonEmptyFileWithAQuotableName)
{
    QTemporaryDir dir;
    auto make = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.path() + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    EXPECT_TRUE(checkFileExists(make("clip.avi", "x")));
    EXPECT_FALSE(checkFileExists(make("empty.avi", "")));
    EXPECT_FALSE(checkFileExists(dir.path() + "/missing.avi"));
    EXPECT_FALSE(checkFileExists(dir.path()));
    EXPECT_FALSE(checkFileExists(dir.path() + "/*.avi")) << "a star is no pattern";
    EXPECT_TRUE(checkFileExists(make("star*.avi", "x")));
    EXPECT_FALSE(checkFileExists(make("say \"hi\".avi", "x")));
    // A chosen source is refused naming the character the tools cannot take.
    EXPECT_EQ(sourceFileProblem(make("say \"hi\".avi", "x")), txt::NameHoldsQuote);
    EXPECT_EQ(sourceFileProblem(make("two\nlines.avi", "x")), txt::NameHoldsLineBreak);
    EXPECT_EQ(sourceFileProblem(make("carriage\rreturn.avi", "x")), txt::NameHoldsLineBreak);
    EXPECT_EQ(sourceFileProblem(dir.path() + "/missing.avi"), txt::InvalidFileName);
    // What is there but is no file is named as what it is.
    const QString pipe = dir.path() + "/pipe.avi";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(sourceFileProblem(pipe), txt::SourceIsPipe);
    EXPECT_EQ(sourceFileProblem(QStringLiteral("/dev/null")), txt::SourceNotRegularFile);
    EXPECT_EQ(sourceFileProblem(dir.path()), txt::InvalidFileName);
    // Blanks at the ends belong to the name.
    EXPECT_TRUE(checkFileExists(make("trail.avi ", "x")));
    EXPECT_TRUE(checkFileExists(make(" lead.avi", "x")));
}

// ---- Against the real tools ----

namespace {

struct Truth {
    int width = 0, height = 0;
    double duration = 0, fps = 0;
    int rate = 0, channels = 0;
    bool audio = false;
};

double ratio(const QString &r)
{
    const QStringList p = r.split('/');
    if (p.size() == 2 && p[1].toDouble() != 0)
        return p[0].toDouble() / p[1].toDouble();
    return r.toDouble();
}

Truth ffprobe(const QString &file)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-show_entries",
                        "stream=codec_type,width,height,r_frame_rate,sample_rate,channels:format=duration", "-of", "json", file});
    p.waitForFinished(20000);
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    Truth t;
    t.duration = o["format"].toObject()["duration"].toString().toDouble();
    for (const QJsonValue &v : o["streams"].toArray()) {
        const QJsonObject s = v.toObject();
        if (s["codec_type"].toString() == "video") {
            t.width = s["width"].toInt();
            t.height = s["height"].toInt();
            t.fps = ratio(s["r_frame_rate"].toString());
        } else if (s["codec_type"].toString() == "audio") {
            t.audio = true;
            t.rate = s["sample_rate"].toString().toInt();
            t.channels = s["channels"].toInt();
        }
    }
    return t;
}

} // namespace

TEST(IdentifyProbe, RealToolsAgreeWithFfprobeOnEveryClip)
{
    testenv::ProgramDir programDir;
    programDir.activate();
    ScriptedPrompts prompts;
    const char *clips[] = {"mpeg1.mpg", "mpeg2.vob", "mpeg4.avi", "wmv2.wmv", "h264.mp4", "flv1.flv",
                           "vorbis.ogg", "tone.mp3", "tone.wav", "anim.gif", "silent.avi"};
    for (const char *name : clips) {
        const QString file = testenv::fixture(name);
        ASSERT_FALSE(file.isEmpty()) << name;
        testjob::source = {};
        const QString result = analyseSource(file, testjob::source);
        const Truth t = ffprobe(file);
        SCOPED_TRACE(name);
        EXPECT_EQ(testjob::source.srcWidth, t.width);
        EXPECT_EQ(testjob::source.srcHeight, t.height);
        EXPECT_NEAR(testjob::source.srcLength, t.duration, 0.2);
        EXPECT_NEAR(testjob::source.srcFps, t.fps, 0.01);
        if (t.audio) {
            EXPECT_FALSE(testjob::source.srcAudioCodec.isEmpty());
            EXPECT_EQ(testjob::source.srcAudioRate, t.rate);
            // The player's MPEG audio decoder hands on mono sound as two channels, and
            // that is what the encoder, using the same decoder, will get.
            const int channels = testjob::source.srcAudioCodec == "mp3" && t.channels == 1 ? 2 : t.channels;
            EXPECT_EQ(testjob::source.srcAudioChannels, channels);
        } else {
            EXPECT_TRUE(testjob::source.srcAudioCodec.isEmpty());
        }
        EXPECT_EQ(result, QString(QString(name) == "anim.gif" ? "Animated Gifs" : ""));
    }
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// The shape a picture shows, also where it is not its size's.
TEST(IdentifyProbe, RealToolsGiveTheShapeThePictureShows)
{
    testenv::ProgramDir programDir;
    programDir.activate();
    for (const auto &[name, shape] : {std::pair{"anamorphic.mpg", 16.0 / 9}, std::pair{"sar1615.mp4", 64.0 / 45},
                                      std::pair{"mpeg4.avi", 4.0 / 3}, std::pair{"wmv2.wmv", 4.0 / 3}}) {
        const QString file = testenv::fixture(name);
        ASSERT_FALSE(file.isEmpty()) << name;
        testjob::source = {};
        analyseSource(file, testjob::source);
        EXPECT_NEAR(testjob::source.srcAspect, shape, 0.001) << name;
    }
}

TEST(IdentifyProbe, RealToolsKnowTheCodecsTheProgramTestsFor)
{
    testenv::ProgramDir programDir;
    programDir.activate();
    struct Case {
        const char *clip, *demuxer, *codec;
    } cases[] = {{"mpeg4.avi", "avi", "mp3"}, {"tone.mp3", "audio", "mp3"}, {"mpeg1.mpg", "mpegps", "mp3"},
                 {"wmv2.wmv", "asf", "ffwmav2"}, {"mpeg2.vob", "mpegps", "ffac3"}};
    for (const Case &c : cases) {
        testjob::source = {};
        analyseSource(testenv::fixture(c.clip), testjob::source);
        EXPECT_EQ(testjob::source.srcDemuxer, QString(c.demuxer)) << c.clip;
        EXPECT_EQ(testjob::source.srcAudioCodec, QString(c.codec)) << c.clip;
    }
    // The WMV's start offset is kept apart from its length.
    testjob::source = {};
    analyseSource(testenv::fixture("wmv2.wmv"), testjob::source);
    EXPECT_GT(testjob::source.srcStartTime, 2.5f);
    EXPECT_GT(testjob::source.srcLength, 2.8f);
    // The media-information layer may be asked for the ASF frame rate as well.
    testjob::source = {};
    AnalyseOptions withMci;
    withMci.checkAsfMci = true;
    analyseSource(testenv::fixture("wmv2.wmv"), testjob::source, withMci);
    EXPECT_NEAR(testjob::source.srcFps, 25, 0.01);
}

TEST(IdentifyProbe, StillGifIsReportedAsStatic)
{
    testenv::ProgramDir programDir;
    programDir.activate();
    testjob::source = {};
    EXPECT_EQ(analyseSource(testenv::fixture("still.gif"), testjob::source), QString("Static Gif"));
    EXPECT_EQ(testjob::source.gifFrames, 1);
    EXPECT_EQ(testjob::source.srcWidth, 160);
}

TEST(IdentifyProbe, MissingToolIsNamedOnceAndNothingIsProbed)
{
    testenv::ProgramDir programDir;
    programDir.activate();
    QFile::remove(programDir.pluginPath(1));
    ScriptedPrompts prompts;
    mdlMavrell::lng[txt::ToolFilesMissing] = "plug-ins missing";
    testjob::source = {};
    int busyCalls = 0;
    AnalyseOptions o;
    o.busy = [&](bool) { ++busyCalls; };
    EXPECT_EQ(analyseSource(testenv::fixture("mpeg4.avi"), testjob::source, o), QString());
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.lastText(), "plug-ins missing\n\n" + programDir.pluginPath(1));
    EXPECT_EQ(busyCalls, 0);
    EXPECT_EQ(testjob::source.srcWidth, 0);
    EXPECT_EQ(testjob::source.srcAudioRate, 0);
}

TEST(IdentifyProbe, ToolThatPrintsNothingLeavesDefaults)
{
    testenv::ProgramDir programDir;
    programDir.activate();
    programDir.fakeTool(1, "exit 1\n");
    testjob::source = {};
    EXPECT_EQ(analyseSource(testenv::fixture("mpeg4.avi"), testjob::source), QString());
    EXPECT_EQ(testjob::source.srcWidth, 0);
    EXPECT_FLOAT_EQ(testjob::source.srcLength, 0);
    EXPECT_FLOAT_EQ(testjob::source.srcFps, 0);
    EXPECT_EQ(testjob::source.srcAudioBitrate, 64);
    EXPECT_EQ(testjob::source.srcAudioRate, 22050);
    EXPECT_EQ(testjob::source.srcAudioChannels, 2);
}

// Two program streams joined end to end (with cat) start their clock again halfway: the
// tools' headers speak of the first piece only. The length is what the packets hold.
TEST(IdentifyProbe, JoinedProgramStreamsHoldBothPieces)
{
    testenv::ProgramDir programDir;
    programDir.activate();
    QTemporaryDir dir;
    const QString half = dir.filePath(QStringLiteral("half.mpg"));
    ASSERT_TRUE(testenv::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=6", "-f", "lavfi", "-i",
                                 "sine=frequency=440:duration=6", "-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg", half}));
    QFile in(half);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray piece = in.readAll();
    const QString joined = dir.filePath(QStringLiteral("joined.mpg"));
    QFile out(joined);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(piece + piece);
    out.close();

    testjob::source = {};
    analyseSource(joined, testjob::source);
    EXPECT_EQ(testjob::source.srcDemuxer, QString("mpegps"));
    EXPECT_NEAR(testjob::source.srcLength, 12.0, 0.2);
    // A single piece keeps its own length.
    testjob::source = {};
    analyseSource(half, testjob::source);
    EXPECT_NEAR(testjob::source.srcLength, 6.0, 0.2);
}

// Choosing a source asks only what the job uses: an AVI's skipped frames come from its
// index, never from a count of its packets, and a job that copies the streams reads none of
// the source's packets (no search for skipped frames, no late sound measured) but an AVI's
// first ones: a cut of an AVI whose sound starts late by its header is refused. A stand-in
// prober beside tool 3 notes every run.
TEST(IdentifyProbe, AnAviIsNotCountedAndACopyJobReadsOnlyAnAvisFirstPackets)
{
    testenv::ProgramDir programDir;
    QTemporaryDir dir;
    const QString log = dir.filePath("prober.log");
    programDir.loggingProber(log);
    programDir.activate();

    struct Case {
        const QString &kind;
        const char *fixture;
        bool packetsRead;
        bool skipped;
        float soundLate;
        int proberRuns;  // an AVI is described by nothing the job uses: no run for it
    } cases[] = {
        {kind::H264, "skipped.avi", true, true, 0, 1},
        {kind::Cut, "skipped.avi", true, false, 0, 1},
        {kind::H264, "latesound.mp4", true, false, 1.3f, 1},
        {kind::Cut, "latesound.mp4", false, false, 0, 1},
        {kind::Repair, "mpeg4.avi", true, false, 0, 1},
        {kind::Cut, "lateheader.avi", true, false, 1.0f, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.toStdString() + " from " + c.fixture);
        QFile::remove(log);
        testjob::source = {};
        analyseSource(testenv::fixture(c.fixture), testjob::source, optionsForKind(AnalyseOptions(), findTargetKind(c.kind)));
        QFile runs(log);
        const QString text = runs.open(QIODevice::ReadOnly) ? QString::fromUtf8(runs.readAll()) : QString();
        EXPECT_FALSE(text.contains("-count_packets")) << text.toStdString();
        EXPECT_EQ(text.contains("packet="), c.packetsRead) << text.toStdString();
        EXPECT_EQ(text.count(QLatin1Char('\n')), c.proberRuns) << text.toStdString();
        EXPECT_EQ(testjob::source.srcSkippedFrames, c.skipped);
        EXPECT_NEAR(testjob::source.srcSoundLate, c.soundLate, 0.05);
    }
}

// An MPEG-1 or MPEG-2 source takes its length from its packets: the run that describes it
// reads them too, the whole of a short file, or the first window of a long one, whose last
// seconds a second run reads. The length comes out as the packets hold it.
TEST(IdentifyProbe, AnMpegSourceIsDescribedInTheRunThatReadsItsPackets)
{
    testenv::ProgramDir programDir;
    QTemporaryDir dir;
    const QString log = dir.filePath("prober.log");
    programDir.loggingProber(log);
    programDir.activate();

    const auto clip = [&](const char *name, int seconds, const QStringList &format) {
        const QString path = dir.filePath(name);
        const QString t = QString::number(seconds);
        const bool made = testenv::ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=" + t, "-f",
                                                      "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + t}
                                          + format + QStringList{path});
        return made ? path : QString();
    };
    const QStringList ps = {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"};
    const QStringList ts = {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"};
    struct Case {
        QString file;
        float length;
        int proberRuns;
    } cases[] = {
        {testenv::fixture("mpeg2.vob"), 3, 1},
        {testenv::fixture("mpeg1.mpg"), 3, 1},
        {clip("short.ts", 8, ts), 8, 1},
        {clip("long.vob", 90, ps), 90, 2},
        {clip("long.ts", 90, ts), 90, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ASSERT_FALSE(c.file.isEmpty());
        QFile::remove(log);
        testjob::source = {};
        analyseSource(c.file, testjob::source, optionsForKind(AnalyseOptions(), findTargetKind(kind::H264)));
        QFile runs(log);
        const QString text = runs.open(QIODevice::ReadOnly) ? QString::fromUtf8(runs.readAll()) : QString();
        EXPECT_EQ(text.count(QLatin1Char('\n')), c.proberRuns) << text.toStdString();
        EXPECT_NEAR(testjob::source.srcLength, c.length, 0.15);
    }
}

// A screen recording's picture that stands still only after its first seconds is told
// uneven with or without sound, for a job that moves a late sound as for one that does not;
// a steady picture is not.
TEST(IdentifyProbe, APictureThatStandsStillLateIsToldUneven)
{
    testenv::ProgramDir programDir;
    programDir.activate();
    QTemporaryDir dir;
    const auto clip = [&](const char *name, const QStringList &sound, const QStringList &picture) {
        const QString path = dir.filePath(name);
        const QStringList moving = {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=30:duration=16"};
        const bool made = testenv::ffmpeg(moving + sound + picture + QStringList{"-c:v", "libvpx", "-b:v", "200k", path});
        return made ? path : QString();
    };
    const QStringList sine = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=16",
                              "-c:a", "libopus"};
    // Moves for 12 s, then two pictures 1.9 s apart.
    const QStringList standsLate = {"-vf", "select='lt(t\\,12)+eq(n\\,420)+eq(n\\,477)'", "-fps_mode", "vfr"};
    struct Case {
        QString file;
        bool uneven;
    } cases[] = {
        {clip("late.webm", sine, standsLate), true},
        {clip("latesilent.webm", {}, standsLate), true},
        {clip("steady.webm", sine, {}), false},
    };
    const AnalyseOptions movesSound = optionsForKind(AnalyseOptions(), findTargetKind(kind::H264));
    AnalyseOptions keepsSound = movesSound;
    keepsSound.movesLateSound = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ASSERT_FALSE(c.file.isEmpty());
        for (const AnalyseOptions &o : {movesSound, keepsSound}) {
            testjob::source = {};
            analyseSource(c.file, testjob::source, o);
            EXPECT_EQ(testjob::source.srcUnevenPicture, c.uneven) << o.movesLateSound;
        }
    }
}

// The prober's description read as tool 3 shows the same facts: lengths to the hundredth
// rounded half up, rates as tool 3 prints them, no start before 0, the turn only from a
// quarter-turn matrix of the first video stream, a changing rate only in the MP4 family.
// The codecs the encoder's readers get wrong, read from the prober's lines: H.264 with MP2
// or LATM sound in a transport stream, an MPEG program stream with AC-3, an old phone's
// H.263 with AAC, RealVideo, Flash video; the same codecs elsewhere, and the rest, not.
TEST(SourceDescription, CodecsTheEncoderReadsWrong)
{
    const auto described = [](const char *format, const char *picture, const char *sound) {
        QString text = QStringLiteral("program|stream|index=0|codec_name=%1|codec_type=video\n").arg(QLatin1String(picture));
        text += QStringLiteral("stream|index=0|codec_name=%1|codec_type=video|r_frame_rate=25/1|avg_frame_rate=25/1\n")
                    .arg(QLatin1String(picture));
        if (*sound)
            text += QStringLiteral("stream|index=1|codec_name=%1|codec_type=audio\n").arg(QLatin1String(sound));
        return sourcedescription::fromProber(text + QStringLiteral("format|format_name=%1|duration=8\n").arg(QLatin1String(format)));
    };
    const struct {
        const char *format, *picture, *sound;
        bool misread;
    } cases[] = {
        {"mpegts", "h264", "mp2", true},          {"mpegts", "h264", "aac_latm", true},
        {"mpegts", "h264", "aac", false},         {"mpegts", "h264", "ac3", false},
        {"mpegts", "mpeg2video", "mp2", false},   {"mpeg", "mpeg2video", "ac3", true},
        {"mpeg", "mpeg2video", "mp2", false},     {"mov,mp4,m4a,3gp,3g2,mj2", "h263", "aac", true},
        {"mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", false}, {"rm", "rv20", "ac3", true},
        {"rm", "rv40", "", true},                 {"flv", "flv1", "mp3", true},
        {"flv", "h264", "aac", false},            {"matroska,webm", "h264", "mp2", false},
        {"avi", "mpeg4", "ac3", false},
    };
    for (const auto &c : cases) {
        const sourcedescription::Description d = described(c.format, c.picture, c.sound);
        EXPECT_EQ(d.pictureCodec, QString::fromLatin1(c.picture));
        EXPECT_EQ(sourcedescription::misreadCodecs(d), c.misread) << c.format << " " << c.picture << " " << c.sound;
    }
}

TEST(SourceDescription, ProberAnswerReadAsToolThreeShowsIt)
{
    // The prober's compact lines: the format's, then each stream's with its side data.
    const auto answer = [](const QString &format, const QString &streams) { return streams + "\nformat|" + format + "\n"; };
    const QString upright = "|side_data|side_data_type=Display Matrix|displaymatrix=\\n00000000:        65536           0           0\\n"
                            "00000001:            0       65536           0\\n00000002:            0           0  1073741824\\n|rotation=0";
    const QString quarter = "|side_data|side_data_type=Display Matrix|displaymatrix=\\n00000000:            0      -65536           0\\n"
                            "00000001:        65536           0           0\\n00000002:            0           0  1073741824\\n|rotation=90";
    const QString slanted = "|side_data|side_data_type=Display Matrix|displaymatrix=\\n00000000:        63302       16962           0\\n"
                            "00000001:       -16962       63302           0\\n00000002:            0           0  1073741824\\n|rotation=-15";
    const auto video = [](const char *base, const char *average, const QString &side = QString()) {
        return QStringLiteral("stream|index=0|codec_name=h264|codec_type=video|r_frame_rate=%1|avg_frame_rate=%2").arg(base, average) + side;
    };
    const QString audio = "stream|index=1|codec_name=aac|codec_type=audio|r_frame_rate=0/0|avg_frame_rate=0/0";
    const QString mov = "format_name=mov,mp4,m4a,3gp,3g2,mj2|start_time=0.000000|duration=8.000000";
    struct Case {
        const char *name;
        QString output;
        float duration, start, fps;
        bool changing;
        int turn;
        int depth = 0;  // pictures the decoder holds back for B-frames
    } cases[] = {
        {"ntsc asf", answer("format_name=asf|start_time=0.000000|duration=3.095000", video("30000/1001", "30000/1001") + "\n" + audio),
         3.10f, 0, 29.97f, false, 0},
        {"transport clock, programs first",
         answer("format_name=mpegts|start_time=1.440000|duration=8.408689",
                "program|" + video("25/1", "25/1") + "\n" + video("90000/1", "25/1")),
         8.41f, 1.44f, 90000, false, 0},
        {"start before 0", answer("format_name=matroska,webm|start_time=-0.023000|duration=20.003000", video("25/1", "25/1")),
         20.0f, 0, 25, false, 0},
        {"changing mp4", answer(mov, video("30/1", "45/2", quarter)), 8.0f, 0, 30, true, 270},
        {"changing mkv", answer("format_name=matroska,webm", video("30/1", "45/2")), 0, 0, 30, false, 0},
        {"near rates", answer(mov, video("30000/1001", "2997/100", upright)), 8.0f, 0, 29.97f, false, 0},
        {"slanted matrix", answer(mov, video("25/1", "25/1", slanted)), 8.0f, 0, 25, false, 0},
        {"B-frames", answer(mov, QString(video("25/1", "25/1")).replace("codec_type=video", "codec_type=video|has_b_frames=2")),
         8.0f, 0, 25, false, 0, 2},
        {"sound first, no rates", answer(mov, audio + "\n" + video("0/0", "0/0", quarter)), 8.0f, 0, 0, false, 270},
        {"no answer", QString(), 0, 0, 0, false, 0},
        {"an error", QStringLiteral("clip.mp4: Invalid data found when processing input\n"), 0, 0, 0, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const sourcedescription::Description d = sourcedescription::fromProber(c.output);
        EXPECT_FLOAT_EQ(d.duration, c.duration);
        EXPECT_FLOAT_EQ(d.start, c.start);
        EXPECT_FLOAT_EQ(d.fps, c.fps);
        EXPECT_EQ(d.changingRate, c.changing);
        EXPECT_EQ(d.turn, c.turn);
        EXPECT_EQ(d.reorderDepth, c.depth);
    }
}

// Opening a source for a job that measures a late sound asks the prober once, for its
// description and its first packets together, and tool 3 not at all, and the facts come out
// as tool 3's description gave them: the prober's reading of each fixture against tool 3's,
// and the record's turn, changing rate, late sound and clock start.
// Stand-ins for tool 3 and the prober note every run.
TEST(IdentifyProbe, OpeningASourceDescribesItWithOneProberRunAndNoToolThree)
{
    testenv::ProgramDir programDir;
    QTemporaryDir dir;
    const QString tool3Log = dir.filePath("tool3.log"), proberLog = dir.filePath("prober.log");
    programDir.fakeTool(3, "echo \"$*\" >> '" + tool3Log.toUtf8() + "'\nexec /usr/bin/ffmpeg \"$@\"\n");
    programDir.fakeProber("echo \"$*\" >> '" + proberLog.toUtf8() + "'\nexec /usr/bin/ffprobe \"$@\"\n");
    programDir.activate();

    const auto logged = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    for (const char *name : {"phone90.mp4", "phone270.mp4", "changingrate.mp4", "h264.mp4", "latesound.mp4", "wide20.mkv",
                             "wmv2997.wmv", "latesound.ts", "mpeg2.vob"}) {
        SCOPED_TRACE(name);
        const QString file = testenv::fixture(name);
        QProcess tool3;
        tool3.setProcessChannelMode(QProcess::MergedChannels);
        tool3.start("/usr/bin/ffmpeg", {"-hide_banner", "-i", file});
        ASSERT_TRUE(tool3.waitForFinished(30000));
        const sourcedescription::Description before = sourcedescription::fromTool3(QString::fromUtf8(tool3.readAll()));

        QFile::remove(tool3Log);
        QFile::remove(proberLog);
        testjob::source = {};
        analyseSource(file, testjob::source, optionsForKind(AnalyseOptions(), findTargetKind(kind::H264)));
        EXPECT_EQ(logged(tool3Log), QString());
        // MPEG-2 sources read their length from their packets, in the same run.
        const QString runs = logged(proberLog);
        EXPECT_EQ(runs.count("stream_side_data"), 1) << runs.toStdString();
        EXPECT_EQ(runs.count('\n'), 1) << runs.toStdString();

        const sourcedescription::Description after = sourcedescription::describe(file);
        EXPECT_FLOAT_EQ(after.duration, before.duration);
        EXPECT_FLOAT_EQ(after.start, before.start);
        EXPECT_FLOAT_EQ(after.fps, before.fps);
        EXPECT_EQ(after.changingRate, before.changingRate);
        EXPECT_EQ(after.turn, before.turn);
        EXPECT_EQ(testjob::source.srcTurn, before.turn);
        EXPECT_EQ(testjob::source.srcVariableRate, QByteArray(name) == "changingrate.mp4");
        // The H.264 with B-frames holds two pictures back for their order, a WMV picture none.
        if (QByteArray(name) == "changingrate.mp4" || QByteArray(name) == "wmv2997.wmv") {
            EXPECT_EQ(testjob::source.srcReorderDepth, QByteArray(name) == "changingrate.mp4" ? 2 : 0);
        }
        if (QByteArray(name) == "latesound.mp4") {
            EXPECT_NEAR(testjob::source.srcSoundLate, 1.3, 0.05);
        }
        if (QByteArray(name) == "latesound.ts") {
            EXPECT_NEAR(testjob::source.srcStartTime, 1.44, 0.001);
        }
    }
}

// A transport stream whose program map names an H.264 picture is identified once, by the
// general reader, and read as before; an MPEG-2 one first by the own reader, whose reading
// it keeps; a file with no program map in its first bytes (another container, a stream cut
// short) is not taken for one.
TEST(IdentifyProbe, AnH264TransportStreamIsIdentifiedOnceByTheGeneralReader)
{
    testenv::ProgramDir programDir;
    QTemporaryDir dir;
    const QString log = dir.filePath("tool1.log");
    programDir.fakeTool(1, "echo \"$*\" >> '" + log.toUtf8() + "'\nexec /usr/bin/mplayer \"$@\"\n");
    programDir.activate();
    struct Case {
        const char *name;
        bool general;
    } cases[] = {
        {"sparsekeys.ts", true}, {"cam.m2ts", true}, {"latesound.ts", false}, {"broadcast1080i.ts", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = testenv::fixture(c.name);
        EXPECT_EQ(transportWithOtherPicture(file), c.general);
        QFile::remove(log);
        testjob::source = {};
        analyseSource(file, testjob::source, optionsForKind(AnalyseOptions(), findTargetKind(kind::H264)));
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString runs = QString::fromUtf8(f.readAll());
        if (c.general) {
            EXPECT_EQ(runs.count("-identify"), 1) << runs.toStdString();
        }
        EXPECT_EQ(runs.startsWith("-demuxer lavf"), c.general) << runs.toStdString();
        EXPECT_EQ(testjob::source.srcDemuxer, c.general ? "lavf" : "mpegts");
        EXPECT_GT(testjob::source.srcWidth * testjob::source.srcHeight, 0);
        EXPECT_GT(testjob::source.srcLength, 0);
    }
    QFile ts(testenv::fixture("sparsekeys.ts"));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    const QByteArray head = ts.read(256 * 1024);
    EXPECT_TRUE(transportWithOtherPicture(head));
    EXPECT_FALSE(transportWithOtherPicture(head.left(188 * 4)));  // too short to tell the packets
    EXPECT_FALSE(transportWithOtherPicture(head.mid(1)));         // out of step with the packets
    QFile avi(testenv::fixture("capture.avi"));
    ASSERT_TRUE(avi.open(QIODevice::ReadOnly));
    EXPECT_FALSE(transportWithOtherPicture(avi.read(256 * 1024)));
}
