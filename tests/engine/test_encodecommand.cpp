// The command text per target, the values prepared from the job, the container check
// and the developer presets.
#include "engine/encodejob.h"
#include "engine/testjob.h"
#include "support/scriptedprompts.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mdlMavrell;

namespace {

encodecommand::Inputs inputs(const QString &dst = QStringLiteral("/v/out.x"))
{
    encodecommand::Inputs in;
    in.tool2 = QStringLiteral("/p/OrvexRes2");
    in.tool3 = QStringLiteral("/p/OrvexRes3");
    in.src = QStringLiteral("/v/in.src");
    in.dst = dst;
    in.threads = 1;  // one core: the texts below carry no thread options (see ThreadsForEachTarget)
    return in;
}

class EncodeCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        encodetest::clearJob();
        testjob::source = testenv::sampleSource(320, 240, 0, "avi", "mp3");
        testjob::source.srcVideoFormat = QStringLiteral("0x10000001");
        testjob::source.srcAudioBitrate = 128;
        testjob::source.srcAudioRate = 44100;
        testjob::source.srcAudioChannels = 2;
        testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=352:240");
        testjob::job.audioOpts = QStringLiteral(" -channels 2 -srate 44100 -af-add channels=2");
    }
    // The target's command for the job as built, written to dst.
    encodecommand::Built builtFor(const QString &format, const QString &ext, const QString &dst,
                                  bool audio = false, QString range = QString())
    {
        encodetest::setTarget(format, ext, audio);
        auto prep = encodecommand::prepare(testjob::source, testjob::job);
        return encodecommand::build(testjob::source, testjob::job, prep, range, inputs(dst));
    }
    QString build(const QString &format, const QString &ext, bool audio = false, QString range = QString())
    {
        return builtFor(format, ext, inputs().dst, audio, range).command;
    }
};

TEST_F(EncodeCommand, PreparedValuesFromTheJob)
{
    struct Case {
        QString fps;
        float srcFps;
        QString expectFps;
        int expectKeyint;
    } cases[] = {
        {"29.97  (normal)", 25, "30000/1001", 27}, {"23.976", 25, "24000/1001", 21}, {"14.985", 25, "15000/1001", 12},
        {"25", 29.97f, "25", 23},                  {"3", 25, "3", 2},                 {"12.5", 25, "12.5", 10},
        {"", 29.97f, "30000/1001", 27},            {"", 25, "25", 23},                {"same as source", 25, "25", 23},
    };
    for (const Case &c : cases) {
        testjob::job.fpsText = c.fps;
        testjob::source.srcFps = c.srcFps;
        const auto p = encodecommand::prepare(testjob::source, testjob::job);
        EXPECT_EQ(p.fps, c.expectFps) << c.fps.toStdString();
        EXPECT_EQ(p.keyint, c.expectKeyint) << c.fps.toStdString();
    }

    struct Rates {
        QString video, audio, vrate, arate;
        int peak;
    } rates[] = {
        {"", "", "800", "64", 2400},
        {"4000", "128  (high)", "4000", "128", 9000},
        {"same as source", "x", "800", "64", 2400},
        {"1475", "224", "1475", "224", 4425},
    };
    for (const Rates &r : rates) {
        testjob::job.videoBitrateText = r.video;
        testjob::job.audioBitrateText = r.audio;
        const auto p = encodecommand::prepare(testjob::source, testjob::job);
        EXPECT_EQ(p.vrate, r.vrate);
        EXPECT_EQ(p.arate, r.arate);
        EXPECT_EQ(p.peak, r.peak);
    }
}

TEST_F(EncodeCommand, VideoTargetsAsBuilt)
{
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.videoBitrateText = QStringLiteral("800");
    testjob::job.audioBitrateText = QStringLiteral("128");
    // The source is an AVI: the encoder reads it with its general reader.
    const QString tail = QStringLiteral(" \"/v/in.src\" -demuxer lavf -o \"/v/out.x\"");
    // The picture filters end with the shape to show: the 352x240 asked for from a 320x240
    // source, in square pixels (a VCD's frame: 4:3).
    const QString filters = QStringLiteral(" -vf-add scale=352:240 -channels 2 -srate 44100 -af-add channels=2 -vf-add dsize=");
    const QString vopts = filters + QStringLiteral("1.4667 -vf-add fixpts -vf-add harddup -mc 1");
    const QString vcdOpts = filters + QStringLiteral("1.3333 -vf-add fixpts -vf-add harddup -mc 1");
    // MP3 sound from an AVI source: no sync correction; the encoder's own AVI writer starts
    // the picture after the MP3 encoder's 1105 samples at 44100 Hz.
    const QString mp3Opts = filters + QStringLiteral("1.4667 -vf-add fixpts -vf-add harddup -mc 0");
    const QString mp3Start = QStringLiteral(" -audio-delay -0.0251");
    // An MPEG program stream: tool 2 writes an intermediate, tool 3 the target from it.
    auto viaTool3 = [](const QString &options) {
        return QStringLiteral(" \"/v/in.src\" -demuxer lavf -o \"/v/out.x.mavrell-video.vob\"\n"
                              "/p/OrvexRes3 -y -i \"/v/out.x.mavrell-video.vob\" -map 0:v -map 0:a? -c copy ")
               + options + QStringLiteral(" \"/v/out.x\"");
    };
    struct Case {
        QString format, ext, expected;
    } cases[] = {
        {"MPEG1", "mpg",
         "/p/OrvexRes2 -oac twolame -twolameopts br=128 -ovc lavc -of lavf -lavfopts format=vcd:muxrate=100000000 -lavcopts "
         "vcodec=mpeg1video:keyint=23:vrc_buf_size=1200:vrc_minrate=1200:vrc_maxrate=1200:vbitrate=1200:autoaspect -ofps 25"
             + vopts + viaTool3("-f mpeg")},
        {"VCD", "dat",
         "/p/OrvexRes2 -oac twolame -twolameopts br=224 -ovc lavc -of lavf -lavfopts format=vcd:muxrate=100000000 -lavcopts "
         "vcodec=mpeg1video:keyint=18:vrc_buf_size=1152:vrc_minrate=1152:vrc_maxrate=1152:vbitrate=1152:autoaspect"
         " -ofps 30000/1001"
             + vcdOpts + viaTool3("-f vcd -muxrate 1411200 -packetsize 2324")},
        {"MPEG2", "mpg",
         "/p/OrvexRes2 -oac twolame -twolameopts br=128 -ovc lavc -of lavf -lavfopts format=vob:muxrate=100000000 -lavcopts "
         "vcodec=mpeg2video:keyint=23:vrc_buf_size=800:vrc_maxrate=2400:vbitrate=800:vstrict=0:autoaspect -ofps 25"
             + vopts + viaTool3("-f vob -muxpreload 0.5 -muxdelay 0.5")},
        {"WMV7", "wmv",
         "/p/OrvexRes2 -oac lavc -ovc lavc -of lavf -lavfopts format=asf -lavcopts vcodec=wmv1:keyint=23:vbitrate=800:"
         "acodec=wmav1:abitrate=128 -ofps 25"
             + vopts + tail},
        {"MP42", "wmv",
         "/p/OrvexRes2 -noodml -oac lavc -ovc lavc -of lavf -lavfopts format=asf -lavcopts vcodec=msmpeg4v2:keyint=23:"
         "vbitrate=800:acodec=wmav2:abitrate=128 -ofps 25"
             + vopts + tail},
        {"MP42", "avi",
         "/p/OrvexRes2 -noodml -ovc lavc -of lavf -lavfopts format=avi -lavcopts vcodec=msmpeg4v2:keyint=23:"
         "vbitrate=800 -oac mp3lame -lameopts cbr:br=128 -ofps 25"
             + mp3Opts + tail},
        {"XviD", "avi",
         "/p/OrvexRes2 -noodml -ofps 25 -ovc xvid -xvidencopts max_key_interval=23:bitrate=800:max_bframes=0:"
         "quant_type=h263:me_quality=4 -oac mp3lame -lameopts cbr:br=128"
             + mp3Opts + mp3Start + tail},
        {"DivX", "avi",
         "/p/OrvexRes2 -noodml -ofps 25 -ovc lavc -ffourcc DX50 -lavcopts vcodec=mpeg4:keyint=23:vbitrate=800:autoaspect "
         "-oac mp3lame -lameopts cbr:br=128"
             + mp3Opts + mp3Start + tail},
        {"H.264", "avi",
         "/p/OrvexRes2 -noodml -ofps 25 -ovc x264 -x264encopts keyint=23:bitrate=800:bframes=0 "
         "-oac mp3lame -lameopts cbr:br=128"
             + mp3Opts + mp3Start + tail},
        {"AudIsMp3", "avi",
         "/p/OrvexRes2 -noodml -ovc copy -oac mp3lame -lameopts cbr:br=128 -channels 2 -srate 44100 -af-add channels=2"
         " -vf-add harddup -mc 0 -audio-delay -0.0251"
             " \"/v/in.src\" -o \"/v/out.x\""},  // the picture is copied: the encoder's own reader
        {"Nothing", "avi", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(build(c.format, c.ext).toStdString(), c.expected.toStdString()) << c.format.toStdString() << " " << c.ext.toStdString();
}

// The machine's cores go into the picture encoder's own options where it has threads, and
// into the decoder's where it keeps each picture's time with them: an MPEG-1 or MPEG-2
// picture read from the source itself (an H.264 decoder's threads leave the picture late
// in the encoder's own AVI and lose its last frames).
TEST_F(EncodeCommand, ThreadsForEachTarget)
{
    testjob::job.fpsText = QStringLiteral("25");
    const QString decoder = QStringLiteral(" -lavdopts threads=4");
    struct Case {
        const char *format, *ext, *videoFormat;
        const char *encoderPiece;  // "" where the encoder takes no threads from us
        bool decoderThreads;
    } cases[] = {
        {"MPEG1", "mpg", "h264", "vbitrate=1200:autoaspect:threads=4 ", false},
        {"MPEG1", "mpg", "0x10000002", "vbitrate=1200:autoaspect:threads=4 ", true},
        {"VCD", "dat", "0x10000001", ":autoaspect:threads=4 ", true},
        {"MPEG2", "mpg", "mpg2", ":vstrict=0:autoaspect:threads=4 ", true},
        {"DVD", "vob", "h264", ":vstrict=0:autoaspect:threads=4 ", false},
        {"WMV7", "wmv", "0x10000002", "", true},  // lavc's WMV encoders have no threads
        {"WMV8", "wmv", "h264", "", false},
        {"MP42", "wmv", "0x10000002", "", true},
        {"MP42", "avi", "0x10000002", "", true},
        {"DivX", "avi", "h264", "vbitrate=800:autoaspect:threads=4 ", false},
        {"DivX", "avi", "0x10000002", "vbitrate=800:autoaspect:threads=4 ", true},
        {"XviD", "avi", "mp4v", "", false},  // its threads slow it down
        {"XviD", "avi", "0x10000001", "", true},
        {"H.264", "avi", "h264", "", false},  // x264 takes the machine's cores by itself
        {"H.264", "avi", "mpg2", "", true},
        {"AudIsMp3", "avi", "0x10000002", "", false},  // the picture is copied, not decoded
    };
    auto withFourThreads = [&](const QString &format, const QString &ext) {
        encodetest::setTarget(format, ext, false);
        auto prep = encodecommand::prepare(testjob::source, testjob::job);
        QString range;
        encodecommand::Inputs in = inputs();
        in.threads = 4;
        return encodecommand::build(testjob::source, testjob::job, prep, range, in).command;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.ext + " from " + c.videoFormat);
        testjob::source.srcVideoFormat = QString::fromLatin1(c.videoFormat);
        const QString threaded = withFourThreads(QString::fromLatin1(c.format), QString::fromLatin1(c.ext));
        const QString plain = build(QString::fromLatin1(c.format), QString::fromLatin1(c.ext));
        QString expected = plain;
        if (*c.encoderPiece) {
            QString unthreaded = QString::fromLatin1(c.encoderPiece);
            unthreaded.replace(QStringLiteral(":threads=4"), QString());
            ASSERT_TRUE(expected.contains(unthreaded)) << plain.toStdString();
            expected.replace(unthreaded, QString::fromLatin1(c.encoderPiece));
        }
        EXPECT_EQ(threaded.contains(decoder), c.decoderThreads) << threaded.toStdString();
        // Apart from its thread pieces the line is the one-core line.
        QString withoutDecoder = threaded;
        withoutDecoder.remove(decoder);
        EXPECT_EQ(withoutDecoder.toStdString(), expected.toStdString());
    }
    // An MPEG-2 source whose rate changes is read from tool 3's copy, another picture.
    testjob::source.srcVideoFormat = QStringLiteral("0x10000002");
    testjob::source.srcVariableRate = true;
    const QString copied = withFourThreads(QStringLiteral("DivX"), QStringLiteral("avi"));
    EXPECT_TRUE(copied.contains(QLatin1String(".mavrell-source.nut"))) << copied.toStdString();
    EXPECT_FALSE(copied.contains(decoder)) << copied.toStdString();
}

// A whole job that makes the picture smaller, or keeps the size of a picture that is
// costly to decode, on a machine with cores to spare: tool 3 decodes (and sizes) it into
// a pipe of raw pictures beside the encoder, which only encodes it (no sizing of its own,
// no sync correction, its general reader). Everything that comes before the sizing in the
// encoder's line, a range, one core, a larger picture, a picture cheap to decode kept at
// its size or a folder without pipes keeps the direct reading; a copy made for another
// reason is sized too.
TEST_F(EncodeCommand, SpareCoresDecodeAPictureMadeSmallerOrCostlyToDecode)
{
    const QString dst = QStringLiteral("/v/a b.vob");
    const QString copy = Quoted(dst + ".mavrell-source.nut");
    const auto keptAt = [](const char *scale) {
        return [scale](auto &, auto &) { testjob::job.scaleFilter = QString::fromLatin1(scale); };
    };
    struct Case {
        const char *what;
        std::function<void(encodecommand::Inputs &, QString &)> change;
        bool copied;
        const char *copySize = "720:480";
    } cases[] = {
        {"the whole job", [](auto &, auto &) {}, true},
        {"one core", [](auto &in, auto &) { in.threads = 1; }, false},
        {"a range", [](auto &, auto &range) { range = QStringLiteral(" -ss 00:00:02.0 -endpos 00:00:03.0"); }, false},
        {"a range's end only", [](auto &, auto &range) { range = QStringLiteral(" -endpos 00:00:03.0"); }, true},
        {"no pipes", [](auto &in, auto &) { in.copyToFile = true; }, false},
        {"a larger picture", [](auto &, auto &) { testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=1920:1080"); }, false},
        {"a crop first", [](auto &, auto &) { testjob::job.scaleFilter = QStringLiteral(" -vf-add crop=640:480:0:0,scale=720:480"); }, false},
        {"a colour change", [](auto &, auto &) { testjob::job.colorFilter = QStringLiteral(" -vf-add eq2=1.2"); }, false},
        {"subtitles", [](auto &, auto &) { testjob::job.subtitleOpts = QStringLiteral(" -sub \"/v/a.srt\""); }, false},
        {"a turned source", [](auto &, auto &) { testjob::source.srcTurn = 90; }, false},
        {"a late sound", [](auto &, auto &) { testjob::source.srcSoundLate = 1.3f; }, false},
        {"H.264 kept at its size", keptAt(" -vf-add scale=1280:720"), true, "1280:720"},
        {"H.264 not sized", keptAt(""), true, "1280:720"},
        {"HEVC kept at its size",
         [&](auto &in, auto &range) {
             keptAt(" -vf-add scale=1280:720")(in, range);
             testjob::source.srcVideoFormat = QStringLiteral("HEVC");
         },
         true, "1280:720"},
        {"MPEG-4 Part 2 kept at its size",
         [&](auto &in, auto &range) {
             keptAt(" -vf-add scale=1280:720")(in, range);
             testjob::source.srcVideoFormat = QStringLiteral("FMP4");
         },
         false},
        {"H.264 of fewer pixels than 640x480 kept at its size",
         [&](auto &in, auto &range) {
             keptAt(" -vf-add scale=480:360")(in, range);
             testjob::source.srcWidth = 480;
             testjob::source.srcHeight = 360;
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        encodetest::clearJob();
        testjob::job.audioOpts = QStringLiteral(" -channels 2 -srate 48000 -af-add channels=2");
        testjob::source = testenv::sampleSource(1280, 720, 40, "lavfpref", "mp4a");
        testjob::source.srcVideoFormat = QStringLiteral("H264");
        testjob::source.srcFps = 30;
        encodetest::setTarget("DVD", "vob");
        testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=720:480");
        encodecommand::Inputs in = inputs(dst);
        in.threads = 4;
        QString range;
        c.change(in, range);
        auto prep = encodecommand::prepare(testjob::source, testjob::job);
        const auto b = encodecommand::build(testjob::source, testjob::job, prep, range, in);
        const QStringList runs = encodecommand::stages(b.command);
        ASSERT_GE(runs.size(), 2) << b.command.toStdString();
        const QString encoder = runs[runs.size() - 2];
        if (!c.copied) {
            EXPECT_TRUE(b.sourceCopy.isEmpty()) << b.command.toStdString();
            EXPECT_EQ(runs.size(), 2) << b.command.toStdString();
            EXPECT_TRUE(encoder.contains(testjob::job.scaleFilter)) << encoder.toStdString();
            continue;
        }
        ASSERT_EQ(runs.size(), 3) << b.command.toStdString();
        EXPECT_TRUE(b.sourceCopyIsPipe);
        EXPECT_EQ(runs[0], "/p/OrvexRes3 -y -noautorotate -nostats -v error -i \"/v/in.src\""
                               + QString(range.isEmpty() ? "" : " -t 4")
                               + " -map 0:v:0 -map 0:a:0? -vf fps=30000/1001,scale=" + c.copySize
                               + " -af aresample=async=1:min_hard_comp=0.01 -c:v rawvideo -pix_fmt yuv420p"
                                 " -c:a pcm_s16le -f nut " + copy + " &");
        EXPECT_FALSE(encoder.contains("scale=")) << encoder.toStdString();
        EXPECT_TRUE(encoder.contains(" -mc 0 ")) << encoder.toStdString();
        EXPECT_TRUE(encoder.contains(" " + copy + " -demuxer lavf -cache 16384 -audio-preload 0 -o ")) << encoder.toStdString();
    }
    // A capture's copy (of what players show, for its skipped frames) is sized by tool 3 on
    // one core too; kept to a range it is a file of JPEGs, sized as well.
    encodetest::clearJob();
    testjob::job.audioOpts = QStringLiteral(" -channels 2 -srate 44100 -af-add channels=2");
    testjob::source = testenv::sampleSource(640, 480, 40, "avi", "mp3");
    testjob::source.srcSkippedFrames = true;
    testjob::source.srcFps = 25;
    encodetest::setTarget("VCD", "dat");
    testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=352:240");
    for (const QString &range : {QString(), QStringLiteral(" -ss 00:00:05.0 -endpos 00:00:03.0")}) {
        QString r = range;
        auto prep = encodecommand::prepare(testjob::source, testjob::job);
        const auto b = encodecommand::build(testjob::source, testjob::job, prep, r, inputs(dst));
        const QStringList runs = encodecommand::stages(b.command);
        ASSERT_EQ(runs.size(), 3) << b.command.toStdString();
        EXPECT_TRUE(runs[0].contains(",scale=352:240 ")) << runs[0].toStdString();
        EXPECT_TRUE(runs[0].contains(range.isEmpty() ? " -c:v rawvideo " : " -c:v mjpeg ")) << runs[0].toStdString();
        EXPECT_FALSE(runs[1].contains("scale=")) << runs[1].toStdString();
    }
}

// MP2 rates that stereo MP2 or the encoder's MPEG muxer cannot take become the next that
// works, at the job's sample rate; a sample rate MP2 does not take becomes the nearest it does.
TEST_F(EncodeCommand, Mp2SoundTakesARateThatWorks)
{
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.videoBitrateText = QStringLiteral("800");
    struct Case { const char *rate, *chosen, *written, *writtenRate; };
    const Case cases[] = {{"44100", "32", "96", "44100"},   {"44100", "64", "96", "44100"},   {"44100", "80", "96", "44100"},
                          {"44100", "112", "112", "44100"}, {"44100", "128 (x)", "128", "44100"},
                          {"44100", "320", "320", "44100"}, {"44100", "448", "384", "44100"},
                          {"22050", "224", "160", "22050"}, {"11025", "192", "160", "16000"}};
    for (const Case &c : cases) {
        testjob::job.audioBitrateText = QString::fromLatin1(c.chosen);
        testjob::job.audioOpts = QStringLiteral(" -channels 2 -srate ") + c.rate + " -af-add channels=2";
        const QString cmd = build("MPEG2", "mpg");
        EXPECT_TRUE(cmd.contains(QStringLiteral("-twolameopts br=") + c.written + " ")) << c.chosen << ": " << cmd.toStdString();
        EXPECT_TRUE(cmd.contains(QStringLiteral(" -srate ") + c.writtenRate + " ")) << c.rate << ": " << cmd.toStdString();
    }
}

// Only an AVI source is read through the encoder's general reader, and only when the
// picture is encoded again.
TEST_F(EncodeCommand, AviSourcesAreReadWholeWhenThePictureIsEncoded)
{
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.videoBitrateText = QStringLiteral("800");
    testjob::job.audioBitrateText = QStringLiteral("128");
    EXPECT_TRUE(build("XviD", "avi").contains("\"/v/in.src\" -demuxer lavf -o"));
    EXPECT_FALSE(build("onlyCut", "avi").contains("-demuxer"));
    EXPECT_FALSE(build("AudIsMp3", "avi").contains("-demuxer"));
    testjob::source.srcDemuxer = QStringLiteral("mpegps");
    EXPECT_FALSE(build("XviD", "avi").contains("-demuxer"));
}

// An MPEG program stream is read as non-interleaved by every job of the encoder (its
// interleaved reading loses the sound after a second of many such files).
TEST_F(EncodeCommand, ProgramStreamsAreReadNonInterleaved)
{
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.videoBitrateText = QStringLiteral("800");
    testjob::job.audioBitrateText = QStringLiteral("128");
    testjob::source.srcDemuxer = QStringLiteral("mpegps");
    for (const auto &[format, ext] : {std::pair{"WMV8", "wmv"}, {"XviD", "avi"}, {"MPEG2", "mpg"}, {"onlyFix", "mpg"},
                                      {"onlyCut", "vob"}, {"onlyTransVol", "wmv"}, {"AudIsMp3", "avi"}})
        EXPECT_TRUE(build(format, ext).contains("\"/v/in.src\" -ni -o")) << format;
    testjob::source.srcDemuxer = QStringLiteral("avi");
    EXPECT_FALSE(build("MPEG2", "mpg").contains(" -ni"));
}

// WMA sound made from an AAC track takes the AAC decoder that hands the sound over whole.
TEST_F(EncodeCommand, WmaSoundFromAacUsesTheWholeDecoder)
{
    testjob::job.fpsText = QStringLiteral("25");
    testjob::job.videoBitrateText = QStringLiteral("800");
    testjob::job.audioBitrateText = QStringLiteral("128");
    testjob::source.srcDemuxer = QStringLiteral("lavfpref");
    testjob::source.srcAudioCodec = QStringLiteral("ffaac");
    EXPECT_TRUE(build("WMV8", "wmv").contains("\"/v/in.src\" -ac faad -o"));
    EXPECT_FALSE(build("XviD", "avi").contains("-ac faad"));  // MP3 sound through its own encoder
    testjob::source.srcAudioCodec = QStringLiteral("mp3");
    EXPECT_FALSE(build("WMV8", "wmv").contains("-ac faad"));
}

// A DVD takes two runs: the encoder writes the picture with an MP2 track, then the
// converter copies the picture and makes the sound AC-3.
TEST_F(EncodeCommand, DvdRunsTheEncoderThenTheConverter)
{
    encodetest::setTarget("DVD", "vob");
    auto prep = encodecommand::prepare(testjob::source, testjob::job);
    QString range;
    // The second run writes the name the result is checked under; the intermediate is
    // named after the target.
    auto in = inputs("/v/out.vob");
    in.output = QStringLiteral("/v/out.vob.mavrell-part");
    const auto b = encodecommand::build(testjob::source, testjob::job, prep, range, in);
    const QStringList stages = encodecommand::stages(b.command);
    ASSERT_EQ(stages.size(), 2);
    EXPECT_EQ(b.intermediate, "/v/out.vob.mavrell-video.vob");
    EXPECT_TRUE(stages[0].startsWith("/p/OrvexRes2 -oac twolame -twolameopts br=384 -ovc lavc -of lavf -lavfopts "
                                     "format=dvd:muxrate=100000000 -lavcopts vcodec=mpeg2video:keyint=18:vrc_buf_size=1835:"
                                     "vrc_maxrate=9000:vbitrate=4800:vstrict=0:autoaspect -ofps 30000/1001"));
    EXPECT_TRUE(stages[0].endsWith(" \"/v/in.src\" -demuxer lavf -o \"/v/out.vob.mavrell-video.vob\""));
    EXPECT_EQ(stages[1], "/p/OrvexRes3 -y -i \"/v/out.vob.mavrell-video.vob\" -map 0:v -map 0:a? -vcodec copy "
                         "-acodec ac3 -ab 320000 -ar 48000 -f dvd -muxrate 10080k -packetsize 2048 -muxpreload 0.5 -muxdelay 0.5 \"/v/out.vob.mavrell-part\"");
}

TEST_F(EncodeCommand, AudioTargetsRunTheConverter)
{
    testjob::job.audioBitrateText = QStringLiteral("128");
    testjob::job.audioOpts = QStringLiteral(" -ac 2 -ar 22050");
    testjob::job.encodeVolumeOpt = QStringLiteral(" -vol 512");
    struct Case {
        QString ext, codec, rate;
    } cases[] = {
        {"wav", " -f wav", "22050"},
        {"mp3", " -f mp3", "22050"},
        {"wma", " -f asf -acodec wmav2 -packet_size 773", "22050"},  // one frame of 743 bytes a packet
        {"mp4", " -f mp4 -acodec aac", "22050"},
        {"aac", " -f adts -acodec aac", "22050"},
        {"ac3", " -f ac3 -acodec ac3", "32000"},  // the AC-3 encoder takes no 22050 Hz: the nearest it takes
        {"ogg", " -f ogg -acodec libvorbis", "22050"},
    };
    // Two channels, a mono source's one channel on both sides at its own level.
    const QString mix = " -af aformat=channel_layouts=mono|stereo|downmix,pan=stereo|FL<FL+FC+DL|FR<FR+FC+DR";
    for (const Case &c : cases) {
        EXPECT_EQ(build("Sound " + c.ext.toUpper(), c.ext, true),
                  "/p/OrvexRes3 -y -i \"/v/in.src\"" + c.codec + " -vn -ab 128000 -ac 2 -ar " + c.rate + mix
                      + " -vol 512 \"/v/out.x\"")
            << c.ext.toStdString();
    }
    testjob::job.audioOpts = QStringLiteral(" -ac 2 -ar 44100");
    EXPECT_TRUE(build("Sound AC3", "ac3", true).contains(" -ar 44100 "));

    // A marked range: the converter's "-t" in place of "-endpos", kept for a rebuild.
    encodetest::setTarget("Sound MP3", "mp3", true);
    QString range = QStringLiteral(" -ss 00:00:10.0 -endpos 00:00:15.0");
    auto prep = encodecommand::prepare(testjob::source, testjob::job);
    const QString cmd = encodecommand::build(testjob::source, testjob::job, prep, range, inputs()).command;
    EXPECT_EQ(range, " -ss 00:00:10.0 -t 00:00:15.0");
    EXPECT_TRUE(cmd.contains(" -vn -ab 128000 -ss 00:00:10.0 -t 00:00:15.0 -ac 2")) << cmd.toStdString();
    EXPECT_FALSE(cmd.contains("-endpos"));
    // The converter's "-frames" would count sound frames: only the encoder gets a limit.
    EXPECT_FALSE(cmd.contains("-frames"));
}

// A capture AVI with skipped frames: a job that encodes its picture again reads tool 3's
// copy of what players show at the rate it writes (written beside the target, its path
// quoted), behind any second run, without the sync correction; a job that keeps the
// picture reads the source itself.
TEST_F(EncodeCommand, CaptureWithSkippedFramesReadFromItsCopy)
{
    testjob::source.srcSkippedFrames = true;
    struct Case {
        const char *format, *ext, *rate;
        int runs;  // 0: no copy
    } cases[] = {{"DivX", "avi", "25", 2}, {"WMV8", "wmv", "25", 2}, {"DVD", "vob", "30000/1001", 3}, {"AudIsMp3", "avi", "", 0},
                 {"onlyTransVol", "avi", "", 0}};
    const QString dst = QStringLiteral("/v/a b.x");
    for (const Case &c : cases) {
        const auto b = builtFor(c.format, c.ext, dst);
        const QStringList runs = encodecommand::stages(b.command);
        ASSERT_FALSE(b.command.isEmpty()) << c.format;
        if (c.runs == 0) {
            EXPECT_TRUE(b.sourceCopy.isEmpty()) << c.format;
            EXPECT_FALSE(b.command.contains(".mavrell-shown.mkv")) << b.command.toStdString();
            continue;
        }
        EXPECT_EQ(b.sourceCopy, dst + ".mavrell-source.nut");
        ASSERT_EQ(runs.size(), c.runs) << b.command.toStdString();
        const QString copy = Quoted(b.sourceCopy);
        // The whole source's copy, raw pictures through a pipe beside the encoder, which its
        // general reader reads.
        EXPECT_TRUE(b.sourceCopyIsPipe);
        EXPECT_EQ(runs[0], "/p/OrvexRes3 -y -noautorotate -nostats -v error -i \"/v/in.src\" -map 0:v:0 -map 0:a:0? -vf fps="
                               + QString::fromLatin1(c.rate) + " -af aresample=async=1:min_hard_comp=0.01"
                               " -c:v rawvideo -pix_fmt yuv420p -c:a pcm_s16le -f nut " + copy + " &");
        EXPECT_TRUE(runs[1].startsWith("/p/OrvexRes2 ")) << runs[1].toStdString();
        EXPECT_TRUE(runs[1].contains(" " + copy + " -demuxer lavf -cache 16384 -audio-preload 0 -o ")) << runs[1].toStdString();
        // The copy's stamps keep the gaps: the sync correction ran the picture ahead before them.
        EXPECT_EQ(b.mc, " -mc 0") << c.format;
    }
}

// A source whose frame rate changes: a job that encodes its picture again has tool 3 write
// it at the rate the encoder writes (the job's, or the kind's own) into a pipe the encoder
// reads as tool 3 writes it; a job that keeps the picture reads the source itself. A cut,
// and a job whose target's folder takes no pipe, read a file copy.
TEST_F(EncodeCommand, ChangingRateReadFromItsConstantRateCopy)
{
    testjob::source.srcDemuxer = QStringLiteral("lavfpref");
    testjob::source.srcVariableRate = true;
    struct Case {
        const char *format, *ext, *rate;
        int runs;  // 0: no copy
    } cases[] = {{"DivX", "avi", "25", 2}, {"WMV8", "wmv", "25", 2}, {"DVD", "vob", "30000/1001", 3}, {"AudIsMp3", "avi", "", 0}};
    const QString dst = QStringLiteral("/v/a b.x");
    const QString picture = " -c:v libx264 -preset ultrafast -crf 12 -g 100000 -force_key_frames source -pix_fmt yuv420p -c:a copy";
    for (const bool toFile : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.format) + (toFile ? " to a file" : " through a pipe"));
            auto in = inputs(dst);
            in.copyToFile = toFile;
            encodetest::setTarget(c.format, c.ext);
            auto prep = encodecommand::prepare(testjob::source, testjob::job);
            QString range;
            const auto b = encodecommand::build(testjob::source, testjob::job, prep, range, in);
            const QStringList runs = encodecommand::stages(b.command);
            ASSERT_FALSE(b.command.isEmpty());
            if (c.runs == 0) {
                EXPECT_TRUE(b.sourceCopy.isEmpty());
                EXPECT_EQ(runs.size(), 1) << b.command.toStdString();
                continue;
            }
            EXPECT_EQ(b.sourceCopy, dst + (toFile ? ".mavrell-source.mov" : ".mavrell-source.nut"));
            EXPECT_EQ(b.sourceCopyIsPipe, !toFile);
            ASSERT_EQ(runs.size(), c.runs) << b.command.toStdString();
            const QString copy = Quoted(b.sourceCopy);
            const QString input = "/p/OrvexRes3 -y -noautorotate -i \"/v/in.src\"";
            const QString rate = " -map 0:v:0 -map 0:a? -vf fps=" + QString::fromLatin1(c.rate);
            EXPECT_EQ(runs[0], toFile ? input + rate + picture + " -f mov " + copy
                                      : input + " -nostats -v error" + rate + picture + " -f nut " + copy + " &");
            EXPECT_EQ(encodecommand::runsBeside(runs[0]), !toFile);
            EXPECT_TRUE(runs[1].startsWith("/p/OrvexRes2 ")) << runs[1].toStdString();
            EXPECT_TRUE(runs[1].contains(" -ofps " + QString::fromLatin1(c.rate) + " ")) << runs[1].toStdString();
            EXPECT_TRUE(runs[1].contains(" " + copy + (toFile ? " -o " : " -demuxer lavf -cache 16384 -audio-preload 0 -o "))) << runs[1].toStdString();
        }
    }
    // A cut is copied into a file only up to a second past its end; the encoder seeks in
    // the copy.
    encodetest::setTarget("DivX", "avi");
    auto prep = encodecommand::prepare(testjob::source, testjob::job);
    QString range = QStringLiteral(" -ss 00:00:10.0 -endpos 00:00:05.5");
    const auto cut = encodecommand::build(testjob::source, testjob::job, prep, range, inputs(dst));
    const QStringList runs = encodecommand::stages(cut.command);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_FALSE(cut.sourceCopyIsPipe);
    EXPECT_TRUE(runs[0].startsWith("/p/OrvexRes3 -y -noautorotate -i \"/v/in.src\" -t 17 -map 0:v:0 ")) << runs[0].toStdString();
    EXPECT_TRUE(runs[0].endsWith(" -f mov " + Quoted(cut.sourceCopy))) << runs[0].toStdString();
    EXPECT_TRUE(runs[1].contains(" -ss 00:00:10.0 -endpos 00:00:05.5")) << runs[1].toStdString();
    testjob::source.srcVariableRate = false;
}

TEST_F(EncodeCommand, SyncCorrectionPerSourceAndRetry)
{
    encodetest::setTarget("DivX", "avi");
    testjob::source.srcDemuxer = QStringLiteral("mkv");
    auto prep = encodecommand::prepare(testjob::source, testjob::job);
    QString range;
    auto in = inputs();
    EXPECT_EQ(encodecommand::build(testjob::source, testjob::job, prep, range, in).mc, " -mc 1");
    in.retry = true;
    EXPECT_EQ(encodecommand::build(testjob::source, testjob::job, prep, range, in).mc, " -mc 0");
    EXPECT_TRUE(encodecommand::build(testjob::source, testjob::job, prep, range, in).command.contains(" -vf-add harddup -mc 0 -audio-delay"));
    in.retry = false;

    // Where the correction has nothing to mend it is left out: MP3 sound from an AVI, and
    // every target of a source whose frame rate changes (read by its MP4 reader).
    struct Case {
        const char *demuxer;
        bool variableRate;
        const char *format, *ext, *mc, *reader;
    } cases[] = {
        {"avi", false, "DivX", "avi", " -mc 0", " -demuxer lavf"},
        {"avi", false, "MP42", "avi", " -mc 0", " -demuxer lavf"},
        {"avi", false, "MPEG2", "mpg", " -mc 1", " -demuxer lavf"},
        {"avi", false, "WMV8", "wmv", " -mc 1", " -demuxer lavf"},
        {"lavfpref", false, "DivX", "avi", " -mc 1", ""},
        // From its constant-rate copy, through a pipe: the general reader is named, with
        // its cache.
        {"lavfpref", true, "DivX", "avi", " -mc 0", " -demuxer lavf -cache 16384 -audio-preload 0"},
        {"lavfpref", true, "MPEG2", "mpg", " -mc 0", " -demuxer lavf -cache 16384 -audio-preload 0"},
        {"lavfpref", true, "WMV8", "wmv", " -mc 0", " -demuxer lavf -cache 16384 -audio-preload 0"},
        {"lavfpref", true, "AudIsMp3", "avi", " -mc 0", ""},  // the picture is copied
    };
    for (const Case &c : cases) {
        encodetest::setTarget(c.format, c.ext);
        testjob::source.srcDemuxer = c.demuxer;
        testjob::source.srcVariableRate = c.variableRate;
        const auto b = encodecommand::build(testjob::source, testjob::job, prep, range, in);
        EXPECT_EQ(b.mc, c.mc) << c.demuxer << " " << c.format;
        const QString read = b.sourceCopy.isEmpty() ? QStringLiteral("\"/v/in.src\"") : Quoted(b.sourceCopy);
        const QString encoderRun = encodecommand::stages(b.command).filter(QStringLiteral("/p/OrvexRes2 ")).value(0);
        const QString afterSource = encoderRun.section(read, 1).section(QStringLiteral(" -o "), 0, 0);
        EXPECT_EQ(afterSource.toStdString(), c.reader) << c.demuxer << " " << c.format;
    }
    testjob::source.srcDemuxer = QStringLiteral("mkv");
    testjob::source.srcVariableRate = false;
    encodetest::setTarget("DivX", "avi");
    testjob::source.srcVideoFormat = QStringLiteral("svq3");
    testjob::source.srcAudioCodec = QStringLiteral("pcm");
    EXPECT_EQ(encodecommand::build(testjob::source, testjob::job, prep, range, in).mc, " -mc 0");

    // Keeping the video: an flv1 source keeps the correction, also on the retry.
    encodetest::setTarget("AudIsMp3", "avi");
    testjob::source.srcVideoFormat = QStringLiteral("flv1");
    in.retry = true;
    EXPECT_EQ(encodecommand::build(testjob::source, testjob::job, prep, range, in).mc, " -mc 1");
}

TEST_F(EncodeCommand, StreamCopyOperations)
{
    testjob::job.audioBitrateText = QStringLiteral("128");
    testjob::job.encodeVolumeOpt = QStringLiteral(" -af-add volume=6");
    const QString range = QStringLiteral(" -ss 00:00:01.0 -endpos 00:00:01.5");
    // The range as the encoder gets it: with its limit of frames.
    const QString limited = range + " -frames 2500";
    const QString atail = limited + testjob::job.audioOpts + testjob::job.encodeVolumeOpt + " -vf-add harddup -mc 0";
    struct Case {
        QString format, ext, videoFormat, audioCodec, aviNote, body, demuxer;
        QString rewrite{};  // an MPEG program stream: tool 3's options for the target
    } cases[] = {
        {"onlyTransVol", "mpg", "0x10000002", "mp2", "",
         " -ovc copy -oac twolame -twolameopts br=128 -of lavf -lavfopts format=vob:muxrate=100000000" + atail, "mpegps",
         "-c copy -f vob -muxpreload 0.5 -muxdelay 0.5"},
        {"onlyTransVol", "mpeg", "0x10000001", "mp2", "",
         " -ovc copy -oac twolame -twolameopts br=128 -of lavf -lavfopts format=vcd:muxrate=100000000" + atail, "mpegps",
         "-c copy -f mpeg"},
        {"onlyTransVol", "dat", "0x10000001", "mp2", "",
         " -ovc copy -oac twolame -twolameopts br=224 -of lavf -lavfopts format=vcd:muxrate=100000000" + atail, "mpegps",
         "-c copy -f vcd -muxrate 1411200 -packetsize 2324"},
        {"onlyTransVol", "wmv", "wmv2", "ffwmav1", "",
         " -ovc copy -oac lavc -of lavf -lavfopts format=asf -lavcopts acodec=wmav1:abitrate=128" + atail, "asf"},
        {"onlyTransVol", "avi", "mp4v", "mp3", "",
         " -noodml -ovc copy -oac mp3lame -lameopts cbr:br=128" + atail + " -audio-delay -0.0251", "avi"},
        {"onlyCut", "mpg", "0x10000002", "mp2", "",
         " -ovc copy -oac copy -of lavf -lavfopts format=vob:muxrate=100000000" + limited + " -vf-add harddup -mc 0", "mpegps",
         "-c copy -f vob -muxpreload 0.5 -muxdelay 0.5"},
        {"onlyCut", "dat", "0x10000001", "mp2", "",
         " -ovc copy -oac copy -of lavf -lavfopts format=vcd:muxrate=100000000" + limited + " -vf-add harddup -mc 0", "mpegps",
         "-c copy -f vcd -muxrate 1411200 -packetsize 2324"},
        {"onlyCut", "vob", "0x10000002", "a52", "",
         " -ovc copy -oac copy -of lavf -lavfopts format=dvd:muxrate=100000000" + limited + " -vf-add harddup -mc 0", "mpegps",
         "-c copy -f vob -muxpreload 0.5 -muxdelay 0.5"},
        {"onlyCut", "wmv", "wmv2", "ffwmav2", "",
         " -ovc copy -oac lavc -of lavf -lavfopts format=asf -lavcopts acodec=wmav2:abitrate=128" + testjob::job.audioOpts + limited
             + " -vf-add harddup -mc 0",
         "asf"},
        {"onlyCut", "avi", "mp4v", "pcm", "note",
         " -noodml -ovc copy -oac mp3lame -lameopts cbr:br=128 -channels 2 -srate 44100 -af-add channels=2" + limited
             + " -vf-add harddup -mc 0",
         "avi"},
        {"onlyCut", "avi", "mp4v", "mp3", "", " -noodml -ovc copy -oac copy" + limited + " -vf-add harddup -mc 0", "avi"},
        {"onlyFix", "mpg", "0x10000001", "mp2", "",
         " -idx -ovc copy -oac copy -of lavf -lavfopts format=vcd:muxrate=100000000 -vf-add harddup -mc 0", "mpegps",
         "-c copy -f mpeg"},
        {"onlyFix", "wmv", "wmv2", "ffwmav2", "",
         " -idx -ovc copy -oac lavc -of lavf -lavfopts format=asf -lavcopts acodec=wmav2:abitrate=128" + testjob::job.audioOpts
             + " -vf-add harddup -mc 0",
         "asf"},
        {"onlyFix", "avi", "mp4v", "", "note",
         " -noodml -idx -ovc copy -oac mp3lame -lameopts cbr:br=128 -channels 2 -srate 44100 -af-add channels=2"
         " -vf-add harddup -mc 0",
         "avi"},
        {"onlyFix", "avi", "mp4v", "mp3", "", " -noodml -idx -ovc copy -oac copy -vf-add harddup -mc 0", "avi"},
    };
    for (const Case &c : cases) {
        encodetest::setTarget(c.format, c.ext);
        testjob::source.srcVideoFormat = c.videoFormat;
        testjob::source.srcAudioCodec = c.audioCodec;
        auto prep = encodecommand::prepare(testjob::source, testjob::job);
        QString r = range;
        auto in = inputs();
        in.aviSoundNote = c.aviNote;
        const auto b = encodecommand::build(testjob::source, testjob::job, prep, r, in);
        const QString expected =
            c.rewrite.isEmpty()
                ? "/p/OrvexRes2" + c.body + " \"/v/in.src\" -o \"/v/out.x\""
                : "/p/OrvexRes2" + c.body + " \"/v/in.src\" -o \"/v/out.x.mavrell-video.vob\"\n"
                      "/p/OrvexRes3 -y -i \"/v/out.x.mavrell-video.vob\" -map 0:v -map 0:a? " + c.rewrite + " \"/v/out.x\"";
        EXPECT_EQ(b.command, expected) << c.format.toStdString() << " " << c.ext.toStdString();
        EXPECT_EQ(b.intermediate.isEmpty(), c.rewrite.isEmpty());
        EXPECT_EQ(b.expectedDemuxer, c.demuxer);
        EXPECT_EQ(b.mc, " -mc 0");
        EXPECT_FALSE(c.format == "onlyFix" && b.command.contains("-ss"));
    }

    // Changing the volume of a VOB keeps the picture and makes AC-3 sound in a second run.
    encodetest::setTarget("onlyTransVol", "vob");
    auto prep = encodecommand::prepare(testjob::source, testjob::job);
    QString r = range;
    const auto b = encodecommand::build(testjob::source, testjob::job, prep, r, inputs("/v/out.vob"));
    const QStringList stages = encodecommand::stages(b.command);
    ASSERT_EQ(stages.size(), 2);
    EXPECT_EQ(stages[0], "/p/OrvexRes2 -ovc copy -oac twolame -twolameopts br=384 -of lavf -lavfopts format=dvd:muxrate=100000000"
                             + atail + " \"/v/in.src\" -o \"/v/out.vob.mavrell-video.vob\"");
    EXPECT_TRUE(stages[1].startsWith("/p/OrvexRes3 -y -i \"/v/out.vob.mavrell-video.vob\""));
}

TEST_F(EncodeCommand, ContainerCheck)
{
    lng[txt::FormatMismatch] = QStringLiteral("You want to aaa bbb but the file is ccc; aaa anyway?");
    lng[txt::Unknown] = QStringLiteral("unknown");
    testjob::job.actionWord = QStringLiteral("Cut");
    testjob::job.targetExt = QStringLiteral("mpg");
    ScriptedPrompts prompts;

    testjob::source.srcDemuxer = QStringLiteral("mpegps");
    EXPECT_TRUE(encodecommand::confirmRealFormat(testjob::source, testjob::job, "mpegps"));
    EXPECT_TRUE(prompts.messages.isEmpty());

    testjob::source.srcDemuxer = QStringLiteral("lavfpref");
    testjob::source.srcVideoFormat = QStringLiteral("mp4v");
    prompts.answer(prompts::Answer::Cancel);
    EXPECT_FALSE(encodecommand::confirmRealFormat(testjob::source, testjob::job, "mpegps"));
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].text, "You want to Cut MPG but the file is MP4; Cut anyway?");
    EXPECT_EQ(prompts.messages[0].buttons, prompts::Buttons::OkCancel);
    EXPECT_EQ(prompts.messages[0].defaultButton, 1);
    prompts.answer(prompts::Answer::Ok);
    EXPECT_TRUE(encodecommand::confirmRealFormat(testjob::source, testjob::job, "mpegps"));

    struct Name {
        QString demuxer, video, expected;
    } names[] = {{"ogg", "", "OGM"},      {"lavfpref", "mp4v", "MP4"}, {"mpegps", "", "MPG"},
                 {"lavf_flv", "", "FLV"}, {"", "", "unknown"},         {"asf", "", "ASF"}};
    for (const Name &n : names) {
        testjob::source.srcDemuxer = n.demuxer;
        testjob::source.srcVideoFormat = n.video;
        EXPECT_EQ(encodecommand::getRealFormatName(testjob::source), n.expected);
    }
    struct Codec {
        QString codec, expected;
    } codecs[] = {{"a52", "AC3"}, {"ffac3", "AC3"}, {"faad", "AAC"}, {"ffvorbis", "OGG"},
                  {"ffcook", "RA"}, {"", "unknown"}, {"pcm", "PCM"}};
    for (const Codec &c : codecs) {
        testjob::source.srcAudioCodec = c.codec;
        EXPECT_EQ(encodecommand::getRealAudioCodecName(testjob::source), c.expected);
    }
}

TEST_F(EncodeCommand, DeveloperPresets)
{
    testjob::job.fpsText = QStringLiteral("20");
    encodetest::setTarget("MPEG1", "mpg");
    const QString built = build("MPEG1", "mpg");
    ASSERT_TRUE(built.contains("-ofps 20 ") && built.contains("keyint=18") && built.contains("-mc 1"));
    EXPECT_EQ(encodecommand::applyDeveloperPreset(built, 0), built);
    const QString p1 = encodecommand::applyDeveloperPreset(built, 1);
    EXPECT_TRUE(p1.contains("-ofps 30000/1001 ") && p1.contains("keyint=27") && p1.contains("-mc 1"));
    EXPECT_TRUE(encodecommand::applyDeveloperPreset(built, 2).contains("-mc 0"));
    const QString p3 = encodecommand::applyDeveloperPreset(built, 3);
    EXPECT_FALSE(p3.contains("-mc"));
    EXPECT_TRUE(p3.contains("harddup  \"/v/in.src\""));  // the blank before the option stays
    EXPECT_TRUE(encodecommand::applyDeveloperPreset(build("XviD", "avi"), 1).contains("max_key_interval=27"));
    EXPECT_EQ(encodecommand::developerPresetItems().size(), 4);
}

} // namespace

// Where the sound's move is written, decided before the text: the job's delay and a late
// source sound per target. The result check takes the move from the plan; it agrees with
// what the written command moves (read back from its text, as the developer's review is),
// less the part that keeps the source's timing.
TEST_F(EncodeCommand, ThePlanSaysWhereTheSoundMovesAndTheCommandWritesIt)
{
    using encodecommand::SecondRun;
    using encodecommand::ShiftPlace;
    struct Case {
        const char *format, *ext;
        const char *delay;  // the job's audio delay, "" none
        float late;         // the source's sound starts this late
        const char *range;
        ShiftPlace place;
        double offset;  // what the result check allows between the streams
        double filled = 0;  // of that, the silence made before the sound
        SecondRun second = SecondRun::None;  // what tool 3's run after tool 2's does
    } cases[] = {
        {"DivX", "avi", "", 0, "", ShiftPlace::Header, 0},           // the MP3 padding alone
        {"DivX", "avi", " -audio-delay 0.5", 0, "", ShiftPlace::Header, 0.5},
        {"DivX", "avi", "", 1.3f, "", ShiftPlace::Header, 0},        // the late sound kept
        {"WMV8", "wmv", "", 0, "", ShiftPlace::None, 0},
        {"WMV8", "wmv", " -audio-delay -0.5", 0, "", ShiftPlace::SecondRun, -0.5, 0, SecondRun::CopyMovedSound},
        {"WMV8", "wmv", "", 1.3f, "", ShiftPlace::SecondRun, 0, 0, SecondRun::CopyMovedSound},
        {"MPEG2", "mpg", " -audio-delay 0.5", 0, "", ShiftPlace::SecondRun, 0.5, 0, SecondRun::RewriteMovedSound},
        // A program stream is written by tool 3 also where nothing moves.
        {"MPEG2", "mpg", "", 0, "", ShiftPlace::None, 0, 0, SecondRun::Rewrite},
        {"MP42", "avi", " -audio-delay 0.5", 0, "", ShiftPlace::DelayFilter, 0},
        {"MP42", "avi", " -audio-delay -0.5", 0, "", ShiftPlace::CutSoundStart, 0, 0, SecondRun::CutSoundStart},
        {"MP42", "avi", " -audio-delay 0.5", 1.3f, "", ShiftPlace::SilenceBefore, 0.5, 0.5, SecondRun::Mp3SilenceBefore},
        {"MP42", "avi", " -audio-delay -0.5", 1.3f, "", ShiftPlace::SilenceBefore, -0.5, 0, SecondRun::Mp3SilenceBefore},
        // A DVD makes its sound again: a later one gets silence, an earlier one loses its start.
        {"DVD", "vob", "", 1.3f, "", ShiftPlace::SilenceBefore, 0, 0, SecondRun::RewriteSilenceBefore},
        {"DVD", "vob", " -audio-delay 0.5", 0, "", ShiftPlace::SilenceBefore, 0.5, 0.5, SecondRun::RewriteSilenceBefore},
        {"DVD", "vob", " -audio-delay 0.5", 1.3f, "", ShiftPlace::SilenceBefore, 0.5, 0.5, SecondRun::RewriteSilenceBefore},
        {"DVD", "vob", " -audio-delay -0.5", 0, "", ShiftPlace::CutSoundStart, 0, 0, SecondRun::RewriteCutSoundStart},
        {"VCD", "dat", " -audio-delay -0.5", 0, "", ShiftPlace::SecondRun, -0.5, 0, SecondRun::RewriteMovedSound},
        // A range from after the late start: nothing to keep.
        {"WMV8", "wmv", "", 1.3f, " -ss 00:00:02.0 -endpos 00:00:03.0", ShiftPlace::None, 0},
    };
    testjob::source.srcDemuxer = QStringLiteral("lavfpref");
    testjob::source.srcWidth = 320;
    for (const Case &c : cases) {
        encodetest::setTarget(c.format, c.ext);
        testjob::job.audioOpts = QStringLiteral(" -channels 2 -srate 44100 -af-add channels=2") + QString::fromLatin1(c.delay);
        testjob::source.srcSoundLate = c.late;
        QString range = QString::fromLatin1(c.range);
        auto prep = encodecommand::prepare(testjob::source, testjob::job);
        const auto plan = encodecommand::plan(testjob::source, testjob::job, range, inputs());
        const auto built = encodecommand::build(testjob::source, testjob::job, prep, range, inputs());
        const std::string what = std::string(c.format) + c.delay + " late " + std::to_string(c.late) + c.range;
        EXPECT_EQ(plan.shiftPlace, c.place) << what;
        EXPECT_NEAR(plan.resultSoundOffset(), c.offset, 0.0001) << what;
        EXPECT_NEAR(built.soundFilled, c.filled, 0.0001) << what;
        EXPECT_DOUBLE_EQ(built.soundOffset, plan.resultSoundOffset()) << what;
        EXPECT_NEAR(resultcheck::soundOffset(built.command) - built.keptShift, built.soundOffset, 0.0001) << what;
        EXPECT_EQ(plan.secondRun, c.second) << what;
        EXPECT_EQ(plan.twoRuns, c.second != SecondRun::None) << what;
        EXPECT_EQ(built.command.count(QLatin1Char('\n')) > 0, plan.twoRuns) << what;
    }
}

// A source whose decoder holds pictures back for its B-frames (an H.264 camcorder stream:
// two) comes that many frames of the target late out of the encoder, and the WMA encoder's
// first frame of its own makes the sound late: in an ASF target tool 3's second run moves
// the sound on by the difference, the picture left where it is. No move where the frame is
// the longer (the picture would have to move), where the encoder reads a copy written
// without B-frames, and in the targets of other sound.
TEST_F(EncodeCommand, AWmvMovesTheSoundAfterAPictureHeldBackForBFrames)
{
    struct Case {
        const char *format, *ext;
        int rate;    // the sound's sample rate
        const char *fps;
        int depth;   // the source's reordering depth
        bool changingRate;
        double move;  // seconds the sound moves after the picture
        const char *range = "";
    } cases[] = {
        {"WMV8", "wmv", 22050, "20", 2, false, 0.0536},        // 0.1 s less 1024 samples
        {"MP42", "wmv", 44100, "20", 2, false, 0.0536},        // 0.1 s less 2048 samples
        {"WMV7", "wmv", 32000, "20", 1, false, 0.018},         // the first version's frame: 1024 samples
        {"WMV8", "wmv", 32000, "20", 1, false, 0},             // 0.05 s less 2048 samples: the picture would move
        {"WMV8", "wmv", 16000, "29.97", 1, false, 0.0014},    // 1001/30000 s less 512 samples
        {"WMV8", "wmv", 22050, "20", 0, false, 0},
        {"WMV8", "wmv", 22050, "20", 2, true, 0},              // read from the constant-rate copy
        {"WMV8", "wmv", 22050, "20", 2, false, 0, " -ss 00:00:02.0 -endpos 00:00:05.9"},  // after a seek it comes on time
        {"MPEG2", "mpg", 44100, "20", 2, false, 0},
        {"DivX", "avi", 44100, "20", 2, false, 0},
    };
    testjob::source.srcDemuxer = QStringLiteral("lavfpref");
    testjob::source.srcVideoFormat = QStringLiteral("h264");
    for (const Case &c : cases) {
        const std::string what = std::string(c.format) + " at " + std::to_string(c.rate) + " Hz, " + c.fps + " fps, depth "
                                 + std::to_string(c.depth) + (c.changingRate ? ", changing rate" : "") + c.range;
        encodetest::setTarget(c.format, c.ext);
        testjob::job.fpsText = QString::fromLatin1(c.fps);
        testjob::job.audioOpts = QStringLiteral(" -channels 2 -srate ") + QString::number(c.rate) + QStringLiteral(" -af-add channels=2");
        testjob::source.srcReorderDepth = c.depth;
        testjob::source.srcVariableRate = c.changingRate;
        QString range = QString::fromLatin1(c.range);
        auto prep = encodecommand::prepare(testjob::source, testjob::job);
        const auto plan = encodecommand::plan(testjob::source, testjob::job, range, inputs());
        const auto built = encodecommand::build(testjob::source, testjob::job, prep, range, inputs());
        const std::string command = built.command.toStdString();
        EXPECT_NEAR(plan.reorderMove, c.move, 0.00005) << what;
        // The result check allows the move, and the command makes it (read back from its
        // text): on the sound's input of the second run, none on the picture's.
        EXPECT_NEAR(built.soundOffset, c.move, 0.00005) << what;
        EXPECT_NEAR(resultcheck::soundOffset(built.command) - built.keptShift, c.move, 0.00005) << what << "\n" << command;
        EXPECT_EQ(built.command.count(QStringLiteral(" -itsoffset ")), c.move > 0 ? 1 : 0) << what << "\n" << command;
        if (c.move > 0) {
            EXPECT_TRUE(built.command.contains(QStringLiteral(" -itsoffset ") + QString::number(c.move)
                                               + QStringLiteral(" -i ")))
                << what << "\n" << command;
        }
    }
}

// A range (a start mark) whose start the encoder's seek gets wrong is read from the copy of
// what players show: an H.264 transport stream with B-frames (read by the general reader)
// and an MPEG program stream, when the picture is made again. Whole files, a stream copy and
// the other readers keep reading the source.
TEST_F(EncodeCommand, RangesTheEncodersSeekGetsWrongReadTheShownCopy)
{
    struct Case {
        const char *what, *demuxer, *videoFormat;
        int reorderDepth;
        float markIn;
        const char *format, *ext;
        bool shown;
    };
    const Case cases[] = {
        {"H.264 TS with B-frames, range", "lavf", "H264", 2, 2.5f, "DivX", "avi", true},
        {"its whole file", "lavf", "H264", 2, 0, "DivX", "avi", false},
        {"H.264 TS without B-frames", "lavf", "H264", 0, 2.5f, "DivX", "avi", false},
        {"H.264 MP4 with B-frames", "lavfpref", "H264", 2, 2.5f, "DivX", "avi", false},
        {"program stream, range", "mpegps", "0x10000002", 0, 2.5f, "MPEG2", "mpg", true},
        {"program stream, whole", "mpegps", "0x10000002", 0, 0, "MPEG2", "mpg", false},
        {"program stream, cut", "mpegps", "0x10000002", 0, 2.5f, "onlyCut", "mpg", false},
    };
    for (const Case &c : cases) {
        testjob::source.srcDemuxer = QString::fromLatin1(c.demuxer);
        testjob::source.srcVideoFormat = QString::fromLatin1(c.videoFormat);
        testjob::source.srcReorderDepth = c.reorderDepth;
        testjob::job.markIn = c.markIn;
        testjob::job.markOut = c.markIn > 0 ? 8 : 0;
        encodetest::setTarget(QString::fromLatin1(c.format), QString::fromLatin1(c.ext), false);
        EXPECT_EQ(encodecommand::shownReason(testjob::source, testjob::job) == encodecommand::ShownBecause::SeekMisread, c.shown)
            << c.what;
    }
    // Late in the source the copy starts a second before the range: tool 3 seeks to 10 s
    // before that and trims the rest, and the encoder's seek counts from the copy's start.
    testjob::source.srcDemuxer = QStringLiteral("mpegps");
    testjob::job.markIn = 30;
    testjob::job.markOut = 35;
    const QString command = build(QStringLiteral("DivX"), QStringLiteral("avi"), false,
                                  QStringLiteral(" -ss 00:00:30.0 -endpos 00:00:05.0"));
    const QStringList runs = encodecommand::stages(command);
    ASSERT_EQ(runs.size(), 2) << command.toStdString();
    EXPECT_TRUE(runs[0].contains(QLatin1String(" -ss 19 -i "))) << command.toStdString();
    EXPECT_TRUE(runs[0].contains(QLatin1String("trim=start=10,setpts=PTS-10/TB"))) << command.toStdString();
    EXPECT_TRUE(runs[0].contains(QLatin1String(" -t 7 "))) << command.toStdString();
    EXPECT_TRUE(runs[1].contains(QLatin1String(" -ss 1 -endpos 00:00:05.0"))) << command.toStdString();
}
