// A frame rate that changes within the file, read from what tool 3 prints of a source.
#include "engine/changingrate.h"

#include <gtest/gtest.h>

namespace {

QString info(const char *input, const char *video)
{
    return QStringLiteral("Input #0, %1, from 'clip':\n  Duration: 00:00:08.00, start: 0.000000, bitrate: 30 kb/s\n"
                          "  Stream #0:0[0x1](und): Video: %2 (default)\n"
                          "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 11 kb/s\n")
        .arg(QLatin1String(input), QLatin1String(video));
}

TEST(ChangingRate, AverageRateAwayFromTheStampsRateInAnMp4)
{
    const char *mp4 = "mov,mp4,m4a,3gp,3g2,mj2";
    const char *h264 = "h264 (avc1 / 0x31637661), yuv420p(progressive), 320x240 [SAR 1:1 DAR 4:3], 6 kb/s, ";
    struct Case {
        const char *input, *rates;
        bool changes;
    } cases[] = {
        {mp4, "22.50 fps, 30 tbr, 15360 tbn", true},   // 30, then 15 in low light
        {mp4, "29.73 fps, 30 tbr, 90k tbn", true},
        {mp4, "29.97 fps, 90k tbr, 90k tbn", true},     // stamps on no common grid
        {mp4, "30 fps, 30 tbr, 15360 tbn", false},
        {mp4, "29.97 fps, 29.97 tbr, 30k tbn", false},
        {mp4, "25.02 fps, 25 tbr, 12800 tbn", false},   // one odd stamp is no change of rate
        {"matroska,webm", "22.50 fps, 30 tbr, 1k tbn", false},  // its own reader follows the stamps
        {"flv", "22.50 fps, 30 tbr, 1k tbn", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(changingrate::readFromTool3Info(info(c.input, (QByteArray(h264) + c.rates).constData())), c.changes)
            << c.input << " " << c.rates;
}

TEST(ChangingRate, NothingReadableSaysNoChange)
{
    EXPECT_FALSE(changingrate::readFromTool3Info(QString()));
    EXPECT_FALSE(changingrate::readFromTool3Info(QStringLiteral("clip: No such file or directory")));
    // A sound-only MP4 and a picture stream without rates.
    EXPECT_FALSE(changingrate::readFromTool3Info(QStringLiteral(
        "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a.m4a':\n  Stream #0:0: Audio: aac (LC), 44100 Hz, stereo\n")));
    EXPECT_FALSE(changingrate::readFromTool3Info(QStringLiteral(
        "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a.mp4':\n  Stream #0:0: Video: mjpeg, yuvj420p, 320x240\n")));
    // A file name that looks like a stream line is not read as one.
    EXPECT_FALSE(changingrate::readFromTool3Info(QStringLiteral(
        "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'Stream #0:0 Video: 22.50 fps, 30 tbr.mp4':\n"
        "  Stream #0:0: Video: h264, yuv420p, 320x240, 30 fps, 30 tbr, 15360 tbn\n")));
}

// What the prober counts of an AVI's picture: frames in the header against packets read.
TEST(ChangingRate, SkippedFramesFromThePacketCount)
{
    struct Case {
        const char *output;
        bool skipped;
    } cases[] = {
        {"cinepak,109,32\n", true},      // a capture that kept 4 frames of each 15
        {"mjpeg,250,248\n", true},
        {"mpeg4,201,200\n", false},      // tool 3's one empty chunk before MP3 sound
        {"mpeg4,200,200\n", false},
        {"rawvideo,109,32\n", false},    // not read from a MOV copy
        {"cinepak,N/A,32\n", false},
        {"", false},
        {"clip.avi: Invalid data found when processing input\n", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(changingrate::skippedFromCounts(QString::fromLatin1(c.output)), c.skipped) << c.output;
}

} // namespace
