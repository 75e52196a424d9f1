// The settings summary for a few jobs in two languages, and the range note.
#include "core/timetext.h"
#include "coregui/jobstate.h"
#include "engine/encodejob.h"
#include "options/optionlists.h"
#include "options/optionpieces.h"
#include "options/optionstestlang.h"
#include "options/optionsummary.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace opt;
using mdlMavrell::lng;

namespace {

// Fixture for the settings-summary tests. Each test starts from English texts, a freshly reset job
// and a 640 x 480 sample source, and owns one form and one remembered note size that all of its
// calls to the note share.
class OptionSummary : public ::testing::Test {
protected:
    // Resets the job and source before every test, because both are namespace-level state that
    // would otherwise carry one test's settings into the next.
    void SetUp() override
    {
        optionstest::loadEnglish();
        optionstest::resetJob();
        using namespace mdlMavrell;
        // The range test later reads 90 from this source as the end of the whole length.
        jobstate::sourceInfo = testenv::sampleSource(640, 480, 90, {}, "mpg123");
    }
    // An XviD conversion turned right, as OK leaves it.
    void conversion()
    {
        using namespace mdlMavrell;
        // Fills the combo lists first, so the indices selected below have items to pick. With the
        // short video list, index 8 gives the 1152 and audio index 6 gives the 128 that the
        // summary shows.
        fillDesignLists(f);
        setCboVideoBitrateItem(f.cboVideoBitrate, false);
        f.cboVideoBitrate.select(8);
        f.cboAudioBitrate.select(6);
        setCboRotateItem(f.cboRotate, false);
        f.cboRotate.select(4);
        // The summary's first line is taken from this caption. The onlyFix case shows this, still
        // printing the caption's format after targetFormat has changed.
        f.lblFormatStr.caption = lng[txt::TargetFormatIs] + "XviD";
        jobstate::jobSettings.targetFormat = "XviD";
        jobstate::jobSettings.targetExt = "avi";
        // Read through lng, so calling conversion() again after loading another language gives
        // that language's "same as source" text in the fps field.
        jobstate::jobSettings.fpsText = lng[txt::SameAsSource];
        jobstate::jobSettings.rotateFilter = " -vf-add rotate=1";
        jobstate::jobSettings.scaleFilter = " -vf-add scale=640:480";
        // The volnorm filter in these options is what makes the summary add "normalised".
        jobstate::jobSettings.audioOpts = " -channels 2 -srate 44100 -af-add channels=2 -af-add volnorm";
        // These tags are what the Other line prints as brightness and volume. The fields with no
        // tag print 0.
        f.lblBrightness.tag = "-2.5";
        f.lblVolume.tag = "6";
    }
    // Passes the two button names that the hint lines quote, for example "Use Settings to set
    // ...". A width or height of -1 keeps that side from the last call, which is remembered in
    // size.
    QString note(int w, int h) { return SetMainEncodeNote(f, size, w, h, "Settings", "Encode").text; }

    OptionsForm f;
    NoteSize size;
};

TEST_F(OptionSummary, ConversionInTwoLanguages)
{
    conversion();
    // The 640 x 480 asked for is printed as 480 x 640, because the right turn swaps the sides.
    EXPECT_EQ(note(640, 480), "Target format: XviD\n"
                              "Marked range: whole length\n"
                              "Final size: 480 x 640, fps: Same as source\n"
                              "video bit rate: 1152, audio bit rate: 128, normalised\n"
                              "not cropped, no borders, no subtitles, Right 90\n"
                              "Other: brightness -2.5, contrast 0, hue 0, saturation 0, volume 6");

    // The second half rebuilds the same job in Chinese, then turns sound off and adds crop,
    // borders, subtitles and a flip, so that every field changes.
    optionstest::loadChinese();
    conversion();
    jobstate::jobSettings.audioOpts = " -nosound";
    jobstate::jobSettings.scaleFilter = " -vf-add crop=202:120:20:42 -vf-add scale=640:480 -vf-add expand=656:480:8:0:1";
    jobstate::jobSettings.subtitleOpts = " -sub \"/m/a.srt\"";
    jobstate::jobSettings.rotateFilter = " -vf-add flip";
    f.lblMark[0].tag = "5";
    f.lblMark[1].tag = "65.5";
    // The marks 5 and 65.5 give a length of 60.5. Here the length is formatted with arguments
    // different from those used for the two ends.
    const QString range = mdlMavrell::FormatTime(5, 3, 1) + " - " + mdlMavrell::FormatTime(65.5f, 3, 1) + " = "
                          + mdlMavrell::FormatTime(60.5f, 1, 1);
    // -1, -1 keeps the 640 x 480 from the earlier call, and with a flip in place of a turn no swap
    // happens. With no sound, no audio bit rate is printed.
    EXPECT_EQ(note(-1, -1), "設定目標格式：XviD\n"
                            "標記範圍：" + range + "\n"
                            "最後畫面大小：640 x 480，每秒畫格：與來源相同\n"
                            "視訊位元率：1152，不輸出聲音\n"
                            "已裁切，加黑邊，有字幕，右轉 90\n"
                            "其他：亮度 -2.5，對比 0，色調 0，飽和度 0，音量 6");
}

TEST_F(OptionSummary, KeptSizeAndEmptyFrameRate)
{
    conversion();
    jobstate::jobSettings.rotateFilter.clear();
    jobstate::jobSettings.fpsText.clear();
    // Only sets the remembered size to 352 x 288. Its text is not checked.
    note(352, 288);
    // A cleared frame rate prints as dashes.
    EXPECT_TRUE(note(-1, -1).contains("Final size: 352 x 288, fps: ----\n"));
    // A -1 width keeps 352, while the new height 240 replaces 288.
    EXPECT_TRUE(note(-1, 240).contains("Final size: 352 x 240,"));
    // Empty button names still give the conversion layout for a video target.
    EXPECT_TRUE(SetMainEncodeNote(f, size, -1, -1, "", "").conversionLayout);
}

TEST_F(OptionSummary, SpecialJobsAndSoundTargets)
{
    using namespace mdlMavrell;
    fillDesignLists(f);
    f.lblFormatStr.caption = lng[txt::TargetFormatIs] + "Sound WAV";
    f.cboAudioSample.select(5);
    f.cboAudioBitrate.select(9);
    f.lblVolume.tag = "-4";
    // A sound target: the note opens with a hint, then a 48-dash rule, the format line and the
    // range line, with no picture fields.
    jobstate::jobSettings.targetIsAudio = true;
    jobstate::jobSettings.targetFormat = "Sound WAV";
    jobstate::jobSettings.targetExt = "wav";
    jobstate::jobSettings.actionWord = "  Convert ";
    const QString head = QString(48, '-') + "\nTarget format: Sound WAV\nMarked range: whole length\n";
    // For WAV the last line names the sample rate. For mp3 it names the bit rate instead, 224 from
    // audio index 9.
    EXPECT_EQ(note(0, 0), "Use Settings to set sound or marks.\n" + head + "Convert: volume -4 dB, sample rate: 44100");
    jobstate::jobSettings.targetExt = "mp3";
    EXPECT_EQ(note(0, 0), "Use Settings to set sound or marks.\n" + head + "Convert: volume -4 dB, audio bit rate: 224");
    // A sound target never takes the conversion layout.
    EXPECT_FALSE(SetMainEncodeNote(f, size, 0, 0, "", "").conversionLayout);

    // The kind decides the layout, not the action word (written in another language here).
    jobstate::jobSettings.targetIsAudio = false;
    jobstate::jobSettings.targetExt = "avi";
    // With the volume tag cleared, the volume line prints "+0 dB".
    f.lblVolume.tag.clear();
    jobstate::jobSettings.targetFormat = "onlyTransVol";
    jobstate::jobSettings.actionWord = lng[txt::AdjustWord] + lng[txt::VolumeWord];
    jobstate::jobSettings.audioOpts = " -af-add volnorm";
    EXPECT_EQ(note(0, 0), "Use Settings to set the volume.\n" + head
                              + "Adjust volume: volume +0 dB, normalised, audio bit rate: 224");
    jobstate::jobSettings.actionWord = "Adjust Volume";
    jobstate::jobSettings.targetFormat = "onlyCut";
    // A cut-only job ends at the range line, so the head loses its final newline and no detail
    // line follows.
    EXPECT_EQ(note(0, 0), "Use Settings to set the cut marks.\n" + head.chopped(1));
    jobstate::jobSettings.targetFormat = "onlyFix";
    // A repair-only job prints a blank line and its hint before the rule, and no range line at
    // all.
    EXPECT_EQ(note(0, 0), "\nPress Encode to repair the whole video.\n" + QString(48, '-')
                              + "\nTarget format: Sound WAV\n");
}

// The sound bit rate the summary names is the one the result is written at: MP2 has no
// 64 kbit/s and is given 96 in its place, which the MPEG-2 file made from the same job
// holds; Vorbis at 22050 Hz is given at most 180, and MP3 there writes at most 160.
TEST_F(OptionSummary, AudioBitRateIsTheOneTheResultIsWrittenAt)
{
    using namespace mdlMavrell;
    fillDesignLists(f);
    f.optAudio[0].value = true;
    // The combo is set to 64, yet the note must name 96, the rate that MP2 is written at.
    f.cboAudioBitrate.select(3);  // 64 (low quality)
    f.cboAudioSample.select(2);   // 22050
    f.lblFormatStr.caption = lng[txt::TargetFormatIs] + "MPEG2";
    jobstate::jobSettings.targetFormat = "MPEG2";
    jobstate::jobSettings.targetExt = "mpg";
    testenv::ProgramDir programDir;
    // Activated before probing and converting, so both of those steps run inside this program
    // directory.
    programDir.activate();
    const QString src = testenv::fixture("mpeg4.avi");
    ASSERT_FALSE(src.isEmpty());
    encodetest::probeSource(src);
    // Replaces the sample source from SetUp with the probed fixture, so the summary describes the
    // same file that is converted below.
    jobstate::sourceInfo = testjob::source;
    // The combo's text is read only after setAduioPara has run, and the job records that text.
    setAduioPara(f);
    jobstate::jobSettings.audioBitrateText = f.cboAudioBitrate.text;
    EXPECT_TRUE(note(320, 240).contains(", audio bit rate: 96\n")) << note(-1, -1).toStdString();

    // Converts with the very settings the summary described, so the two can be compared.
    testjob::job = jobstate::jobSettings;
    testjob::job.actionWord = "Convert";
    QTemporaryDir out;
    const QString dst = out.filePath("result.mpg");
    const encodetest::Unplayed converted = encodetest::convertUnplayed(src, dst);
    const encodeflow::StageResult &r = converted.stage;
    ASSERT_EQ(r.outcome, encodeflow::Outcome::Succeeded) << r.command.toStdString();
    const testenv::Probed written = testenv::ffprobe(dst);
    EXPECT_EQ(written.audio, "mp2");
    EXPECT_EQ(written.sampleRate, 22050);
    EXPECT_EQ(written.audioBitrate, 96000) << r.command.toStdString();

    f.cboAudioBitrate.select(11);  // 320
    jobstate::jobSettings.targetIsAudio = true;
    jobstate::jobSettings.targetFormat = "Sound OGG";
    jobstate::jobSettings.targetExt = "ogg";
    // Only the target changes between this note and the mp3 one. Both cap the 320 selected above.
    EXPECT_TRUE(note(0, 0).endsWith("audio bit rate: 180")) << note(0, 0).toStdString();
    // The MP3 encoder writes at most 160 at 22050 Hz.
    jobstate::jobSettings.targetExt = "mp3";
    EXPECT_TRUE(note(0, 0).endsWith("audio bit rate: 160")) << note(0, 0).toStdString();
}

// MPEG-1 pictures are written at 1200 kbit/s at least: the summary names that rate, and the
// result's stream says it.
TEST_F(OptionSummary, VideoBitRateIsTheOneTheResultIsWrittenAt)
{
    using namespace mdlMavrell;
    conversion();
    // The long video list, where index 0 is 1152. The note must raise it to MPEG-1's floor of
    // 1200.
    setCboVideoBitrateItem(f.cboVideoBitrate, true);
    f.cboVideoBitrate.select(0);  // 1152 (medium quality)
    f.lblFormatStr.caption = lng[txt::TargetFormatIs] + "MPEG1";
    jobstate::jobSettings.targetFormat = "MPEG1";
    jobstate::jobSettings.targetExt = "mpg";
    jobstate::jobSettings.rotateFilter.clear();
    jobstate::jobSettings.audioOpts = " -channels 2 -srate 44100 -af-add channels=2";
    jobstate::jobSettings.videoBitrateText = f.cboVideoBitrate.text;
    EXPECT_TRUE(note(320, 240).contains("video bit rate: 1200,")) << note(-1, -1).toStdString();

    testenv::ProgramDir programDir;
    programDir.activate();
    const QString src = testenv::fixture("mpeg4.avi");
    ASSERT_FALSE(src.isEmpty());
    encodetest::probeSource(src);
    testjob::job = jobstate::jobSettings;
    testjob::job.actionWord = "Convert";
    QTemporaryDir out;
    const QString dst = out.filePath("result.mpg");
    const encodetest::Unplayed converted = encodetest::convertUnplayed(src, dst);
    ASSERT_EQ(converted.stage.outcome, encodeflow::Outcome::Succeeded) << converted.stage.command.toStdString();
    QProcess probe;
    // ffprobe prints the video stream's bit rate in bits per second, so 1200 kbit/s reads as
    // 1200000.
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries", "stream=bit_rate", "-of", "csv=p=0", dst});
    probe.waitForFinished(30000);
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), "1200000");
}

// A WMA file asked at 320 kbit/s and 48 kHz takes about that much: its packets hold one
// frame each and no padding (the summary says 320; the file once took 600).
TEST_F(OptionSummary, WmaFileTakesTheRateTheSummaryNames)
{
    using namespace mdlMavrell;
    fillDesignLists(f);
    f.cboAudioBitrate.select(11);  // 320
    f.cboAudioSample.select(6);    // 48000
    // Checks that index 6 really is 48000, so the size check below tests the rate that was asked
    // for.
    ASSERT_EQ(f.cboAudioSample.text.trimmed(), "48000");
    f.lblFormatStr.caption = lng[txt::TargetFormatIs] + "WMA";
    jobstate::jobSettings.targetIsAudio = true;
    jobstate::jobSettings.targetFormat = "Sound WMA";
    jobstate::jobSettings.targetExt = "wma";
    setAduioPara(f);
    jobstate::jobSettings.audioBitrateText = f.cboAudioBitrate.text;
    EXPECT_TRUE(note(0, 0).endsWith("audio bit rate: 320")) << note(0, 0).toStdString();

    testenv::ProgramDir programDir;
    programDir.activate();
    QTemporaryDir out;
    const QString src = out.filePath("tone.wav");
    // A 10-second stereo tone. The kbit/s figure below divides by these 10 seconds.
    ASSERT_TRUE(testenv::ffmpeg({"-f", "lavfi", "-i", "sine=d=10", "-ac", "2", src}));
    encodetest::probeSource(src);
    testjob::job = jobstate::jobSettings;
    testjob::job.actionWord = "Convert";
    const QString dst = out.filePath("result.wma");
    const encodetest::Unplayed converted = encodetest::convertUnplayed(src, dst);
    ASSERT_EQ(converted.stage.outcome, encodeflow::Outcome::Succeeded) << converted.stage.command.toStdString();
    // Bytes to kbit/s over 10 seconds. For example, 400000 bytes gives 400000 * 8 / 1000 / 10 =
    // 320.
    const double kbits = QFileInfo(dst).size() * 8 / 1000.0 / 10;
    EXPECT_GT(kbits, 310);
    EXPECT_LT(kbits, 340) << converted.stage.command.toStdString();
}

TEST_F(OptionSummary, JobsThatCannotBeDone)
{
    using namespace mdlMavrell;
    conversion();
    jobstate::sourceInfo.srcDemuxer = "audio";
    // A music-only source cannot be made into a video, whatever the other settings are.
    EXPECT_EQ(note(0, 0), lng[txt::MusicCannotBeVideo]);
    jobstate::sourceInfo.srcDemuxer.clear();
    jobstate::sourceInfo.srcAudioCodec.clear();
    jobstate::jobSettings.targetFormat = "onlyTransVol";
    // From here the source has no audio codec, so each volume, mp3 or sound job is refused with
    // its own message.
    EXPECT_EQ(note(0, 0), lng[txt::NoAudioForVolume]);
    jobstate::jobSettings.targetFormat = "AudIsMp3";
    EXPECT_EQ(note(0, 0), lng[txt::NoAudioForMp3]);
    jobstate::jobSettings.targetIsAudio = true;
    jobstate::jobSettings.targetFormat = "Sound MP3";
    EXPECT_EQ(note(0, 0), lng[txt::NoAudioForAudioTarget]);
    jobstate::sourceInfo.srcLength = 0;
    jobstate::sourceInfo.srcFps = 0;
    // With length and fps at 0, this message replaces the no-audio one, even though the audio
    // codec is still empty.
    EXPECT_EQ(note(0, 0), "The source could not be analysed.\nChoose another file.");
}

TEST_F(OptionSummary, RangeNote)
{
    using namespace mdlMavrell;
    jobstate::jobSettings.targetFormat = "XviD";
    const QString zero = FormatTime(0, 3, 1);
    EXPECT_EQ(SetScopeNote(f), "Range: " + zero + " - ?? = ??");
    EXPECT_EQ(f.txtScope[1].text, FormatTime(90, 3, 1));
    f.lblMark[0].tag = "5";
    f.lblMark[1].tag = "65.5";
    EXPECT_EQ(SetScopeNote(f), "Range: " + FormatTime(5, 3, 1) + " - " + FormatTime(65.5f, 3, 1) + " = "
                                   + FormatTime(60.5f, 3, 1));
    EXPECT_EQ(f.txtScope[0].text, FormatTime(5, 3, 1));
    f.txtScope[0].enabled = false;
    // A disabled start field overrides the marks still set and gives the repair message.
    EXPECT_EQ(SetScopeNote(f), "Repairing the whole video., No marks.");
    jobstate::sourceInfo.srcDemuxer = "audio";
    // A music-only source gives the restricted-format message instead.
    EXPECT_EQ(SetScopeNote(f), "This format is restricted., No marks.");
}

} // namespace
