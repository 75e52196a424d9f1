// The tool-3 description probe and the media-information device, on the real tools
// with generated clips, and the reading of tool-3 output from a table of texts.
#include "core/mdlmavrell.h"
#include "core/probes.h"
#include "core/toolpaths.h"
#include "support/testenv.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mdlMavrell;

namespace {

// Every probe output starts from this sentinel, so a value still equal to it afterwards shows the
// function never wrote that output; that is how "left alone" is told apart from a written 0.
constexpr float untouched = -7.0f;

// Holds the three outputs of the tool-3 calls, each starting at untouched; a default-built Values
// is also the expected result when nothing can be read.
struct Values {
    float duration = untouched, start = untouched, fps = untouched;
};

// Copies a fixture clip into the temporary directory under a chosen name, so that names with
// spaces, commas, quotes or non-ASCII letters can be probed. It returns an empty string when the
// fixture is not found or the copy fails, which callers check with ASSERT_FALSE.
QString copyAs(const QString &fixture, const QTemporaryDir &dir, const QString &name)
{
    const QString from = testenv::fixture(fixture);
    const QString to = dir.path() + '/' + name;
    // QFile::copy does not overwrite an existing file, so any earlier copy of that name is removed
    // first.
    QFile::remove(to);
    return (!from.isEmpty() && QFile::copy(from, to)) ? to : QString();
}

} // namespace

// Duration comes from the "Duration:" line, start from "start:", and fps from the number before
// "tbr" or the older "tb(r)". For example, "00:01:23.45" reads as 60 + 23.45 = 83.45 seconds. "1k"
// counts as 1000, a missing or zero rate leaves fps untouched, and "N/A" gives a duration of 0. In
// the last case the same markers inside the input file name and a metadata tag must be passed over
// in favour of the real lines.
TEST(Tool3Output, ValuesAreReadFromTheirLines)
{
    struct Case {
        const char *name;
        QString output;
        Values want;
    } cases[] = {
        {"older form with tb(r)",
         "  Duration: 00:01:23.45, start: 1.500000, bitrate: 128 kb/s\n"
         "    Stream #0.0: Video: wmv2, yuv420p, 320x240, 29.97 tb(r)\n",
         {83.45f, 1.5f, 29.97f}},
        {"this system's form with tbr",
         "  Duration: 00:00:03.04, start: 0.000000, bitrate: 502 kb/s\n"
         "  Stream #0:0: Video: mpeg4 (Simple Profile) (XVID / 0x44495658), yuv420p, 320x240 [SAR 1:1 DAR 4:3], "
         "340 kb/s, 25 fps, 25 tbr, 25 tbn\n"
         "  Stream #0:1: Audio: mp3 (U[0][0][0] / 0x0055), 44100 Hz, stereo, fltp, 128 kb/s\n",
         {3.04f, 0.0f, 25.0f}},
        {"CR LF lines and a rate in thousands",
         "  Duration: 00:00:10.00, start: 0.500000, bitrate: 1 kb/s\r\n"
         "    Stream #0:0: Video: h264, yuv420p, 320x240, 1k tbr, 1k tbn\r\n",
         {10.0f, 0.5f, 1000.0f}},
        {"no rate mark: fps untouched",
         "  Duration: 00:00:02.00, start: 0.000000, bitrate: 64 kb/s\n"
         "    Stream #0:0: Audio: mp3, 44100 Hz, stereo\n",
         {2.0f, 0.0f, untouched}},
        {"rate 0: fps untouched",
         "  Duration: 00:00:02.00, start: 0.000000, bitrate: 9 kb/s\n    Stream #0:0: Video: gif, 0 tbr\n",
         {2.0f, 0.0f, untouched}},
        {"duration N/A reads as 0",
         "  Duration: N/A, start: 2.000000, bitrate: N/A\n", {0.0f, 2.0f, untouched}},
        {"nothing at all", "", {}},
        {"markers inside the file name and a tag are not values",
         "Input #0, avi, from '/v/Duration: 09:09:09, start: 9, 7 tbr.avi':\n"
         "  Metadata:\n    title           : Duration: 01:00:00, 5 tbr\n"
         "  Duration: 00:00:03.00, start: 0.000000, bitrate: 502 kb/s\n"
         "  Stream #0:0: Video: mpeg4, yuv420p, 320x240, 25 fps, 25 tbr, 25 tbn\n",
         {3.0f, 0.0f, 25.0f}},
    };
    // Each case starts from fresh untouched values, so a field the parser does not write compares
    // equal to untouched in want.
    for (const Case &c : cases) {
        Values v;
        ParseTool3Info(c.output, v.duration, v.start, v.fps);
        EXPECT_FLOAT_EQ(v.duration, c.want.duration) << c.name;
        EXPECT_FLOAT_EQ(v.start, c.want.start) << c.name;
        EXPECT_FLOAT_EQ(v.fps, c.want.fps) << c.name;
    }
}

// One clip is copied under three names, including one with a comma, a colon and the word tbr, and
// must read as 3 seconds, start 0 and 25 fps each time, so nothing in the name may leak into the
// values.
TEST(ProbeByTool3, RealToolOnClipsWithPlainAndUtf8Names)
{
    testenv::ProgramDir dir;
    dir.activate();
    QTemporaryDir tmp;
    for (const QString &name : {QString("plain.avi"), QString("vidéo 日本.avi"), QString("with, comma: and tbr.avi")}) {
        const QString clip = copyAs("mpeg4.avi", tmp, name);
        ASSERT_FALSE(clip.isEmpty());
        Values v;
        ProbeByTool3(clip, v.duration, v.start, v.fps);
        EXPECT_NEAR(v.duration, 3.0, 0.1) << name.toStdString();
        EXPECT_FLOAT_EQ(v.start, 0.0f) << name.toStdString();
        EXPECT_FLOAT_EQ(v.fps, 25.0f) << name.toStdString();
    }
}

// The fake tool 3 appends to a marker file each time it runs and prints a one-second Duration
// line. Paths with a double quote or a newline must not start it at all. A plain path runs it, and
// with the tool file deleted nothing runs.
TEST(ProbeByTool3, MissingToolOrUnquotablePathRunsNothing)
{
    testenv::ProgramDir dir;
    QTemporaryDir tmp;
    const QString marker = tmp.path() + "/ran";
    dir.fakeTool(3, "echo >> '" + marker.toUtf8() + "'\necho '  Duration: 00:00:01.00, start: 0.000000, bitrate: 1'\n");
    dir.activate();

    Values v;
    // The same v is reused across both calls, so duration still being untouched afterwards shows
    // that neither call wrote it.
    ProbeByTool3(tmp.path() + "/a \"b\".avi", v.duration, v.start, v.fps);
    ProbeByTool3(tmp.path() + "/a\nb.avi", v.duration, v.start, v.fps);
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FLOAT_EQ(v.duration, untouched);

    ProbeByTool3(tmp.path() + "/fine.avi", v.duration, v.start, v.fps);  // the fake answers
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FLOAT_EQ(v.duration, 1.0f);

    // A fresh Values is used after removing the tool, so the 1.0 left by the fake cannot hide a
    // field the call did not write.
    QFile::remove(dir.pluginPath(3));
    Values w;
    ProbeByTool3(tmp.path() + "/fine.avi", w.duration, w.start, w.fps);
    EXPECT_FLOAT_EQ(w.duration, untouched);
    EXPECT_FLOAT_EQ(w.start, untouched);
    EXPECT_FLOAT_EQ(w.fps, untouched);
}

// The turn a viewer gives the first video stream, clockwise: the matrix's angle is
// anticlockwise; only that stream's side data count.
TEST(Tool3Output, TheTurnIsTheFirstPictureStreamsDisplayMatrix)
{
    // A first video stream line with no turn of its own; matrix appends metadata, side data with
    // the given angle, and a following audio stream, so the side data sits between two streams.
    const QString stream = QStringLiteral("  Stream #0:0[0x1](und): Video: h264 (High), yuv420p, 640x360, 25 fps, 25 tbr\n");
    auto matrix = [&](const char *angle) {
        return stream + QStringLiteral("    Metadata:\n      handler_name    : VideoHandler\n    Side data:\n"
                                       "      displaymatrix: rotation of ")
               + QLatin1String(angle) + QStringLiteral(" degrees\n  Stream #0:1: Audio: aac, 44100 Hz, stereo\n");
    };
    const struct {
        const char *name;
        QString output;
        int turn;
    } cases[] = {
        {"a quarter anticlockwise", matrix("90.00"), 270},
        {"a quarter clockwise, CR LF lines", matrix("-90.00").replace("\n", "\r\n"), 90},
        {"half a turn", matrix("-180.00"), 180},
        {"half a turn the other way", matrix("180.00"), 180},
        {"a whole turn", matrix("-360.00"), 0},
        {"no quarter turn", matrix("45.00"), 0},
        {"no side data", stream, 0},
        {"the words in a tag and in the file name",
         "Input #0, mov, from '/v/displaymatrix: rotation of 90.00 degrees.mp4':\n" + stream
             + "    Metadata:\n      comment         : Side data:\n                      : displaymatrix: rotation of 90.00 "
               "degrees\n      displaymatrix: rotation of 90.00 degrees: x\n",
         0},
        {"a matrix of a second picture stream",
         stream + "  Stream #0:1: Video: mjpeg, 90x160\n    Side data:\n      displaymatrix: rotation of 90.00 degrees\n", 0},
    };
    // The expected turns trace as: 90.00 anticlockwise is 270 clockwise, -90.00 is 90, both ±180
    // give 180, -360 wraps to 0, and 45 is not a quarter turn, giving 0. The words in a file name,
    // in a tag continuation or followed by ": x", and a matrix under a second video stream, all
    // give 0.
    for (const auto &c : cases)
        EXPECT_EQ(ParseTool3Turn(c.output), c.turn) << c.name;
}

// Tool3Description(...).text() supplies the real tool's raw output, and ParseTool3Turn must give
// 270, 180 and 90 for the three phone clips and 0 for marked.mp4.
TEST(Tool3Description, TurnOfTurnedAndPlainClipsFromTheRealTool)
{
    testenv::ProgramDir dir;
    dir.activate();
    for (const auto &[fixture, turn] : {std::pair{"phone90.mp4", 270}, {"phone180.mp4", 180}, {"phone270.mp4", 90},
                                        {"marked.mp4", 0}}) {
        const QString clip = testenv::fixture(QString::fromLatin1(fixture));
        ASSERT_FALSE(clip.isEmpty());
        EXPECT_EQ(ParseTool3Turn(Tool3Description(clip).text()), turn) << fixture;
    }
}

// A video copied under a non-ASCII name reads as about 3 seconds at 25 fps. An mp3 still gives its
// length, but fps is written as 0 instead of being left untouched as on a failure.
TEST(GetMciInfo, LengthAndFrameRateOfClips)
{
    testenv::ProgramDir dir;
    dir.activate();
    QTemporaryDir tmp;
    const QString video = copyAs("mpeg4.avi", tmp, "vidéo 日本.avi");
    const QString audio = copyAs("tone.mp3", tmp, "tone.mp3");
    ASSERT_FALSE(video.isEmpty());
    ASSERT_FALSE(audio.isEmpty());

    float length = untouched, fps = untouched;
    GetMciInfo(video, length, fps);
    EXPECT_NEAR(length, 3.0, 0.1);
    EXPECT_FLOAT_EQ(fps, 25.0f);

    // Opens, but has no picture: the frame rate it cannot report is 0.
    length = fps = untouched;
    GetMciInfo(audio, length, fps);
    EXPECT_NEAR(length, 3.0, 0.1);
    EXPECT_FLOAT_EQ(fps, 0.0f);
}

// Three inputs should fail to open: a missing file, a text file named .avi, and a real clip whose
// name holds a double quote. Each must leave both outputs untouched.
TEST(GetMciInfo, UnopenableFilesLeaveValuesAndTheDeviceFree)
{
    testenv::ProgramDir dir;
    dir.activate();
    QTemporaryDir tmp;
    QFile text(tmp.path() + "/notes.avi");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a video\n");
    text.close();
    const QString quoted = copyAs("mpeg4.avi", tmp, "a \"b\".avi");

    // Running all three through one loop shows that a failed open leaves no alias behind that
    // would block the next file's open.
    for (const QString &file : {tmp.path() + "/missing.avi", text.fileName(), quoted}) {
        float length = untouched, fps = untouched;
        GetMciInfo(file, length, fps);
        EXPECT_FLOAT_EQ(length, untouched) << file.toStdString();
        EXPECT_FLOAT_EQ(fps, untouched) << file.toStdString();
        // The close was sent in every case: the alias is free again.
        EXPECT_EQ(mci::SendString("close forMciInfo"), mci::errInvalidDeviceName);
    }
}

// Command words, types and aliases match without regard to case, so "OPEN ... ALIAS Probe" and
// then "probe" name the same device. With the time format set to ms, the 3.04-second clip's length
// reads "3040", and the 25 fps clip's frame rate reads "25000", a thousand times the rate.
TEST(MciStrings, CommandsAndTheirErrors)
{
    testenv::ProgramDir dir;
    dir.activate();
    const QString clip = testenv::fixture("mpeg4.avi");
    ASSERT_FALSE(clip.isEmpty());
    // ret starts as "x" so the next check shows that a failed status clears it rather than leaving
    // it as it was.
    QString ret = "x";
    EXPECT_EQ(mci::SendString("status nothing length", &ret), mci::errInvalidDeviceName);
    EXPECT_EQ(ret, "");
    // forMciInfo is not open, yet the result is errUnrecognizedCommand, not errInvalidDeviceName,
    // so the command word is checked before the alias.
    EXPECT_EQ(mci::SendString("play forMciInfo"), mci::errUnrecognizedCommand);
    EXPECT_EQ(mci::SendString("OPEN \"" + clip + "\" TYPE MpegVideo ALIAS Probe"), mci::ok);
    EXPECT_EQ(mci::SendString("open \"" + clip + "\" type mpegvideo alias probe"), mci::errDuplicateAlias);
    EXPECT_EQ(mci::SendString("set probe time format ms"), mci::ok);
    EXPECT_EQ(mci::SendString("Status PROBE Length", &ret), mci::ok);
    EXPECT_EQ(ret, "3040");
    EXPECT_EQ(mci::SendString("status probe frame rate", &ret), mci::ok);
    EXPECT_EQ(ret, "25000");
    EXPECT_EQ(mci::SendString("status probe volume", &ret), mci::errUnsupportedFunction);
    EXPECT_EQ(mci::SendString("close probe"), mci::ok);
    EXPECT_EQ(mci::SendString("close probe"), mci::errInvalidDeviceName);
    // Only the mpegvideo type opens here; cdaudio is refused with errInvalidDeviceName.
    EXPECT_EQ(mci::SendString("open \"" + clip + "\" type cdaudio alias other"), mci::errInvalidDeviceName);
}
