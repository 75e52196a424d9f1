// Page rules: sizes derived from the size list, which audio and subtitle controls are
// enabled, the default subtitle font, and the adjusters' stepping and captions.
#include "coregui/jobstate.h"
#include "options/optionlists.h"
#include "options/optionpages.h"
#include "options/optionstestlang.h"

#include <gtest/gtest.h>

using namespace opt;
using mdlMavrell::lng;

namespace {

// Tests here work on the fixture's form object f. They write the jobstate source and job globals
// directly before calling a page function, because these functions read the source size and target
// from those globals and not from the form.
class OptionPages : public optionstest::FormTest {};

TEST_F(OptionPages, SizeItemsFillTheBoxes)
{
    // Each case gives the source size, the size-list item to select and the width box's text
    // beforehand. It then gives the expected text and enabled state of both boxes after
    // SetSizeSetting.
    struct Case {
        int srcW, srcH;
        int item;
        QString widthBefore;
        QString width, height;
        bool widthEnabled, heightEnabled;
    };
    // The rows agree with dropping the fraction and raising an odd result by one. Item 15 gives
    // 320 * 480 / 720 = 213.3, so 213, then 214; on 720x576 it gives 256 exactly. Item 5 gives 500
    // * 9 / 16 = 281.25, so 282. Item 4 gives 300 for width 500, and for width 5 it gives 3, which
    // becomes 4. Item 3 falls back to the source width 720 and gives 720 * 3 / 4 = 540.
    const Case cases[] = {
        {720, 480, 0, "1", "720", "480", false, false},     // same as the source
        {720, 480, 15, "", "320", "214", false, false},     // 320 x keep: 213.3 -> 213, odd -> 214
        {720, 576, 15, "", "320", "256", false, false},
        {0, 0, 26, "", "640", "640", false, false},         // unknown source: proportion 1
        {720, 480, 2, "360", "360", "240", true, false},    // custom width, source proportion
        {720, 480, 2, "", "720", "480", true, false},       // empty width takes the source's
        {720, 480, 5, "500", "500", "282", true, false},    // 16:9: 281.25 -> 282
        {720, 480, 4, "500", "500", "300", true, false},    // 1.66:1
        {720, 480, 4, "5", "5", "4", true, false},
        {720, 480, 3, "abc", "720", "540", true, false},    // 4:3, not a number counts as 0
        {720, 480, 1, "123", "123", "77", true, true},      // custom size keeps both boxes
        {720, 480, 29, "", "720", "576", false, false},     // fixed W x H
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.item);
        jobstate::sourceInfo.srcWidth = k.srcW;
        jobstate::sourceInfo.srcHeight = k.srcH;
        f.txtSize[0].text = k.widthBefore;
        // The height box is primed with 77 so that the custom-size row can show it left alone,
        // while every other row shows it overwritten.
        f.txtSize[1].text = "77";
        f.cboSize.select(k.item);
        SetSizeSetting(f);
        EXPECT_EQ(f.txtSize[0].text, k.width);
        EXPECT_EQ(f.txtSize[1].text, k.height);
        EXPECT_EQ(f.txtSize[0].enabled, k.widthEnabled);
        EXPECT_EQ(f.txtSize[1].enabled, k.heightEnabled);
    }
}

// The height is derived again when the width box loses focus, not only when the size item changes.
TEST_F(OptionPages, LeavingTheWidthBoxDerivesTheHeight)
{
    jobstate::sourceInfo.srcWidth = 640;
    jobstate::sourceInfo.srcHeight = 480;
    f.cboSize.select(5);  // custom 16:9
    f.txtSize[0].text = "400";
    // This call puts the page into the selected item's mode, which the later focus loss then
    // follows.
    SetSizeSetting(f);
    f.txtSize[0].text = "1000";
    // Width 1000 at 16:9 gives 1000 * 9 / 16 = 562.5, and the expected height is 562.
    txtSizeLostFocus(f, 0);
    EXPECT_EQ(f.txtSize[1].text, "562");  // 562.5 -> 562
    f.cboSize.select(1);                  // custom: the height is the user's
    SetSizeSetting(f);
    f.txtSize[1].text = "99";
    // Under the custom item, losing focus must leave the height the user typed, 99.
    txtSizeLostFocus(f, 0);
    EXPECT_EQ(f.txtSize[1].text, "99");
}

TEST_F(OptionPages, KeepProportionItemsWorkWhateverTheTableCallsThem)
{
    lng[txt::SourceRatio] = "keep ratio";  // a table whose word differs from the fixed items'
    // Refilling the lists after the table word changes checks that item 22 still keeps the source
    // proportion.
    fillDesignLists(f);
    jobstate::sourceInfo.srcWidth = 720;
    jobstate::sourceInfo.srcHeight = 576;
    f.cboSize.select(22);  // "480 x 原比例"
    SetSizeSetting(f);
    EXPECT_EQ(f.txtSize[0].text, "480");
    // The expected height is 480 * 576 / 720 = 384.
    EXPECT_EQ(f.txtSize[1].text, "384");
}

TEST_F(OptionPages, AudioControlsFollowTheSoundChoiceAndTarget)
{
    jobstate::jobSettings.targetExt = "wav";
    jobstate::jobSettings.targetIsAudio = true;
    f.cboAudioBitrate.enabled = false;  // as the wav target's set-up left it
    f.txtAudioDelay.text = "3";
    // The first option means sound and the second means no sound, as in the audio-piece test; here
    // no sound is chosen.
    f.optAudio = {option(false), option(true)};
    // With the second argument true the delay box is reset, so the 3 typed above becomes 0.
    SetAudioSetting(f, true);
    EXPECT_EQ(f.txtAudioDelay.text, "0");
    EXPECT_FALSE(f.cboAudioBitrate.enabled);
    EXPECT_FALSE(f.cboAudioSample.enabled);
    EXPECT_TRUE(f.txtAudioDelay.enabled);  // sound targets leave delay and normalisation alone
    EXPECT_FALSE(f.lblVolume.enabled);
    EXPECT_EQ(f.imgVolume[2].mousePointer, 0);

    jobstate::jobSettings.targetExt = "avi";
    jobstate::jobSettings.targetIsAudio = false;
    // A video target with no sound still keeps bitrate and normalisation disabled.
    SetAudioSetting(f, false);
    EXPECT_FALSE(f.cboAudioBitrate.enabled);
    EXPECT_FALSE(f.chkAudioVolnorm.enabled);
    f.optAudio = {option(true), option(false)};
    // Choosing sound on a video target enables bitrate, delay and the volume label together.
    SetAudioSetting(f, false);
    EXPECT_TRUE(f.cboAudioBitrate.enabled && f.txtAudioDelay.enabled && f.lblVolume.enabled);
    EXPECT_EQ(f.imgVolume[1].mousePointer, 99);
}

TEST_F(OptionPages, SubtitleControlsAndDefaults)
{
    // Each font item holds the text shown in the list, the family and the file path.
    const QList<mdlGetFontsFile::FontItem> fonts{
        {"Arial   (arial.ttf)", "Arial", "/f/arial.ttf"},
        {"KaiTi   (KAIU.TTF)", "KaiTi", "/f/kaiu.ttf"},
        {"Arial   (Arial.ttf)", "Arial", "/g/Arial.ttf"},
    };
    fillSubFontList(f, fonts, "tw");
    // Sorted as a font list is: case aside, the two Arial files keep their order.
    EXPECT_EQ(f.cboSubFont.items, QStringList({"Arial   (arial.ttf)", "Arial   (Arial.ttf)", "KaiTi   (KAIU.TTF)"}));
    // subFonts is reordered in step with the combo items, so entry 2 is the KaiTi file.
    EXPECT_EQ(f.subFonts[2].file, "/f/kaiu.ttf");
    // Under "tw" the list preselects KaiTi, now at index 2.
    EXPECT_EQ(f.cboSubFont.listIndex, 2);
    EXPECT_EQ(defaultSubFontIndex(f.cboSubFont.items, "en"), 1);  // the last Arial
    EXPECT_EQ(defaultSubFontIndex(f.cboSubFont.items, "gb"), 1);  // no simhei.ttf
    // A list without any of the wanted files falls back to index 0.
    EXPECT_EQ(defaultSubFontIndex({"Abyssinica   (a.ttf)"}, "tw"), 0);

    // Without those files the system's fonts of the same kind stand in.
    const QStringList items{"Abyssinica   (a.ttf)", "DejaVu Sans   (DejaVuSans-Bold.ttf)",
                            "DejaVu Sans   (DejaVuSans.ttf)", "Noto Sans CJK SC   (NotoSansCJK-Bold.ttc)",
                            "Noto Sans CJK SC   (NotoSansCJK-Regular.ttc)", "Noto Sans CJK TC   (NotoSansCJK-Regular.ttc)"};
    const QStringList families{"Abyssinica", "DejaVu Sans", "DejaVu Sans", "Noto Sans CJK SC", "Noto Sans CJK SC",
                               "Noto Sans CJK TC"};
    // With families given, tw picks the TC family at 5. gb picks the regular SC file at 4 over the
    // bold one at 3. en picks the regular DejaVu Sans at 2 over the bold one at 1.
    EXPECT_EQ(defaultSubFontIndex(items, "tw", families), 5);
    EXPECT_EQ(defaultSubFontIndex(items, "gb", families), 4);
    EXPECT_EQ(defaultSubFontIndex(items, "en", families), 2);

    f.cboSubFont.select(0);
    f.txtSubSize.text = "9";
    f.txtSubDelay.text = "1.5";
    f.optSub = {option(true), option(false)};
    // With subtitles off and the second argument true, the font returns to its default index 2,
    // the size to 4 and the delay to 0. The file, code-page, blur and delay controls are also
    // disabled.
    SetSubSetting(f, true);
    EXPECT_EQ(f.cboSubFont.listIndex, 2);
    EXPECT_EQ(f.txtSubSize.text, "4");
    EXPECT_EQ(f.txtSubDelay.text, "0");
    EXPECT_FALSE(f.txtSubFile.enabled || f.mbSubFIle.enabled || f.cboSubcp.enabled || f.txtSubBlur.enabled
                 || f.lblSubDelayStr.enabled);
    f.optSub = {option(false), option(true)};
    f.txtSubSize.text = "9";
    // With subtitles on and false passed, the typed size 9 survives and the file, font and
    // code-page controls are enabled.
    SetSubSetting(f, false);
    EXPECT_EQ(f.txtSubSize.text, "9");
    EXPECT_TRUE(f.txtSubFile.enabled && f.mbSubFIle.enabled && f.cboSubFont.enabled && f.lblSubcpStr.enabled);
}

TEST_F(OptionPages, AdjustersStepByTwoWithinLimits)
{
    // Index 0 steps down by two, 1 steps up by two and 2 resets. Brightness and contrast stop at
    // +100 and -100, as the second and third rows show.
    struct Case {
        Adjuster a;
        QString tag;
        int index;
        QString after;
        QString caption;
    };
    // Captions differ by adjuster. Brightness, contrast and saturation show a sign and "%", hue
    // shows an unsigned "value" with no plus, and volume shows a sign and "dB".
    const Case cases[] = {
        {Adjuster::Brightness, "98", 1, "100", "brightness = +100 %"},
        {Adjuster::Brightness, "100", 1, "100", "brightness = +100 %"},
        {Adjuster::Contrast, "-100", 0, "-100", "contrast = -100 %"},
        {Adjuster::Saturation, "", 0, "-2", "saturation = -2 %"},
        {Adjuster::Hue, "", 1, "2", "hue = 2 value"},
        {Adjuster::Hue, "-4", 0, "-6", "hue = -6 value"},
        {Adjuster::Volume, "6", 1, "8", "volume = +8 dB"},
        {Adjuster::Volume, "6", 2, "", "volume = +0 dB"},  // reset to the empty reset tag
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.tag.toStdString() << " " << k.index);
        // valueLabel gives the adjuster's own label by reference, so the tag written here is the
        // one adjusterClick reads.
        valueLabel(f, k.a).tag = k.tag;
        adjusterClick(f, k.a, k.index);
        EXPECT_EQ(valueLabel(f, k.a).tag, k.after);
        EXPECT_EQ(valueLabel(f, k.a).caption, k.caption);
    }

    f.lblVolume.enabled = false;  // no sound chosen: the volume buttons do nothing
    f.lblVolume.tag = "4";
    adjusterClick(f, Adjuster::Volume, 1);
    EXPECT_EQ(f.lblVolume.tag, "4");

    setLblColorAndVolPara(f, 0, true);  // empty tags read as 0
    f.lblContrast.tag.clear();
    // After the contrast tag is cleared, its caption reads +0 and the playback-volume tooltip
    // reads 100.
    setLblColorAndVolPara(f, 2, false);
    EXPECT_EQ(f.lblContrast.caption, "contrast = +0 %");
    EXPECT_EQ(f.lblVolPlay.toolTip, "volume = 100");
}

TEST_F(OptionPages, HueMarkerAndPlaybackVolume)
{
    f.picCrSpecScaleWidth = 200;
    f.lblHue.tag = "-98";
    adjusterClick(f, Adjuster::Hue, 0);
    // On a 200-wide scale the marker runs from 1 at hue -100 to 199 at +100, with hue 0 at 100.
    // Stepping -98 down to -100 puts it at 1.
    EXPECT_EQ(f.lneCrSpecX, 1);
    EXPECT_EQ(hueMarkerX(100, 200), 199);
    EXPECT_EQ(hueMarkerX(0, 200), 100);

    f.lblVolPlay.tag = "100";
    // At 100 an up click stays at 100, and the click returns the command text for that volume.
    EXPECT_EQ(playbackVolumeClick(f, 1), "volume 100 1");
    f.lblVolPlay.tag = "3";
    // From 3 a down click gives volume 0, and the tooltip follows the new value.
    EXPECT_EQ(playbackVolumeClick(f, 0), "volume 0 1");
    EXPECT_EQ(f.lblVolPlay.toolTip, "volume = 0");
    EXPECT_EQ(lblVolPlayClick(f), 233);
    EXPECT_TRUE(f.lblVol[1].visible);
    // Successive clicks on the playback-volume label return 233 and then 232. The first click
    // makes lblVol[1] visible.
    EXPECT_EQ(lblVolPlayClick(f), 232);
}

} // namespace
