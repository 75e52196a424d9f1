// The generated clips every tool test relies on: each recipe works with this ffmpeg.
#include "support/mediaprobe.h"
#include "support/testenv.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <gtest/gtest.h>

TEST(Fixtures, EveryClipCanBeMade)
{
    for (const char *name : {"mpeg1.mpg", "mpeg2.vob", "mpeg4.avi", "wmv2.wmv", "h264.mp4", "flv1.flv", "vorbis.ogg",
                             "tone.mp3", "tone.wav", "anim.gif", "still.gif", "silent.avi", "long.avi"}) {
        const QString path = testenv::fixture(name);
        EXPECT_GT(QFileInfo(path).size(), 0) << name;
    }
}

// The flash-and-beep measure that judges picture against sound: on a source written with
// both in step it finds every flash and every beep, each beep within a frame of its flash.
TEST(Fixtures, FlashesAndBeepsAreFoundInStep)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/flashbeep.mkv");
    ASSERT_TRUE(testenv::ffmpeg(testenv::flashBeepInputs(320, 240, QStringLiteral("25"), 8)
                                + QStringList{"-c:v", "mpeg4", "-c:a", "pcm_s16le", path}));
    const testenv::FlashesAndBeeps fb = testenv::flashesAndBeeps(path);
    EXPECT_EQ(fb.flashes.size(), 4);
    EXPECT_EQ(fb.beeps.size(), 4);
    const QList<double> lags = testenv::beepLags(path);
    ASSERT_EQ(lags.size(), 4);
    for (double lag : lags)
        EXPECT_LT(std::fabs(lag), 0.041) << lag;
}

TEST(Fixtures, PictureScoresTellTheSourcesPictureFromAWrongOne)
{
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/moving.mp4");
    const QString encoded = dir.path() + QStringLiteral("/encoded.avi");
    const QString grey = dir.path() + QStringLiteral("/grey.avi");
    ASSERT_TRUE(testenv::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25", "-t", "4", "-c:v", "libx264",
                                 "-pix_fmt", "yuv420p", source}));
    ASSERT_TRUE(testenv::ffmpeg({"-i", source, "-c:v", "mpeg4", "-b:v", "200k", encoded}));
    ASSERT_TRUE(testenv::ffmpeg({"-f", "lavfi", "-i", "color=gray:s=320x180:r=25", "-t", "4", "-c:v", "mpeg4", grey}));
    EXPECT_GE(testenv::worstPictureScore(encoded, source, {0.5, 2, 3.5}), 20);
    // The same picture a second late, a grey field, and an instant past the end.
    EXPECT_LT(testenv::worstPictureScore(encoded, source, {2}, 1), 20);
    EXPECT_LT(testenv::worstPictureScore(grey, source, {2}), 20);
    EXPECT_EQ(testenv::pictureScores(encoded, source, {9}), QList<double>{0});
}
