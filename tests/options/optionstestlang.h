// Two small text tables for the options tests (the entries the option logic reads),
// a reset of the shared job and source records, a sample video source, and the options
// form as a new dialog fills it.
#pragma once

#include "core/mdlmavrell.h"
#include "core/systeminfo.h"
#include "coregui/jobstate.h"
#include "options/optionlists.h"
#include "support/testenv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace optionstest {

// The English entries the option logic reads, keyed by entry number; numbers not listed stay empty
// once the table is loaded. Entries meant to be joined to the next, such as 27 and 52, end in a
// blank here and not in the Chinese table. The markers aaa and bbb inside entries such as 39 are
// kept as they stand.
inline const std::map<int, const char *> &englishTable()
{
    // A function-local static: built on the first call only, and the reference handed out stays
    // valid until the program ends.
    static const std::map<int, const char *> t{
        {9, ": "}, {23, "Range: "}, {24, "Marked range: "}, {25, "Marked range: whole length"}, {26, ", "},
        {27, "Set "}, {30, "value"}, {31, "The source could not be analysed.\n\nChoose another file."},
        {34, "Mark in"}, {35, "Mark out"}, {36, "OK"}, {37, "Cancel"}, {38, "Adjust "},
        {39, "The frame rate must lie between aaa and bbb."}, {40, "Video bit rate: 32 to 9000."},
        {41, "Audio bit rate: 32 to 320."}, {42, "Width: 8 to 1280."}, {43, "Height: 8 to 1280."},
        {51, "Use aaa to set the volume."}, {52, "Cut "}, {53, "Repair "}, {54, "video"},
        {55, "Same as the source media"}, {58, "Frame rate"}, {59, "dB"}, {60, "Time range"}, {61, "Picture size"},
        {62, "Crop"}, {63, "Flip and rotate"}, {64, "Target format = "}, {66, "volume"}, {67, "brightness"},
        {68, "contrast"}, {69, "hue"}, {70, "saturation"}, {71, "Use aaa to set sound or marks."},
        {74, "Repairing the whole video.\nNo marks."}, {75, "video bit rate"}, {76, "audio bit rate"},
        {77, "Final size: "}, {78, ", fps: "}, {79, "Use aaa to set the cut marks."}, {80, "cropped"},
        {81, "not cropped"}, {82, "Other: "}, {87, "Press aaa to repair the whole video."},
        {117, "Same as source"}, {120, " (normal)"}, {121, " (low quality)"}, {122, " (medium quality)"},
        {123, " (high quality)"}, {138, "No flip, no rotation"}, {139, "Flip horizontally"},
        {140, "Flip vertically"}, {141, "Rotate 180"}, {142, "Right 90, then flip"}, {143, "Right 90"},
        {144, "Left 90, then flip"}, {145, "Left 90"}, {184, "borders"}, {185, "no borders"}, {186, "subtitles"},
        {187, "no subtitles"}, {188, "Resize, then crop"}, {189, "Crop, then resize"}, {190, "Add black borders"},
        {191, "Top"}, {192, "Bottom"}, {193, "Left"}, {194, "Right"}, {195, "Output audio"}, {196, "No audio"},
        {197, "Sample rate"}, {198, "Audio delay (s)"}, {199, "Normalise volume"}, {200, "No subtitles"},
        {201, "Subtitle file"}, {202, "Font size"}, {203, "Position"}, {204, "% of height"}, {205, "Outline"},
        {206, "Blur"}, {207, "Delay (s)"}, {208, "Font"}, {209, "Encoding"}, {210, "Apply to playback"},
        {211, "Custom picture size"}, {212, "Default encoding"}, {213, "Traditional Chinese - cp950"},
        {214, "Simplified Chinese - cp936"}, {215, "Central European - cp1250"}, {216, "unicode"},
        {217, "Enter or choose a subtitle file."}, {218, "The subtitle file does not exist."},
        {247, "A sound file cannot be made into video."}, {251, "This format is restricted.\nNo marks."},
        {252, "No audio, so no sound target."}, {255, "Flips come last."},
        {256, "Vertical flip and rotate 180 cannot have top or bottom borders."},
        {257, "Subtitles with a quarter turn may fail."}, {258, "No audio, so no MP3."}, {259, "normalised"},
        {260, "No audio, so no volume change."}, {264, "Sound"}, {267, "sample rate"}, {269, "原比例"},
        {270, "Custom x "}};
    // Callers get a reference, never a copy, so both loaders read the one map.
    return t;
}

// The Chinese entries, under the same entry numbers as the English table, so that a switch of
// table leaves no entry the English one filled empty.
inline const std::map<int, const char *> &chineseTable()
{
    // Built once on the first call, like the English table; the literals are UTF-8 bytes and are
    // read back as such by the loader.
    static const std::map<int, const char *> t{
        {9, "："}, {23, "時間範圍："}, {24, "標記範圍："}, {25, "標記範圍：全部長度"}, {26, "，"}, {27, "設定"},
        {30, "值"}, {31, "無法分析來源。\n\n請換一個檔案。"}, {34, "標記開始"}, {35, "標記結束"}, {36, "確定"},
        {37, "取消"}, {38, "調整"}, {39, "畫面更新率須在 aaa 與 bbb 之間。"}, {40, "視訊位元率 32 至 9000。"},
        {41, "音訊位元率 32 至 320。"}, {42, "寬度 8 至 1280。"}, {43, "高度 8 至 1280。"},
        {51, "請用 aaa 設定音量。"}, {52, "剪輯"}, {53, "修復"}, {54, "影片"}, {55, "與來源影音相同"},
        {58, "畫面更新率"}, {59, "分貝"}, {60, "時間範圍"}, {61, "畫面大小"}, {62, "裁切"}, {63, "翻轉與旋轉"},
        {64, "設定目標格式 = "}, {66, "音量"}, {67, "亮度"}, {68, "對比"}, {69, "色調"}, {70, "飽和度"},
        {71, "請用 aaa 設定聲音或標記。"}, {74, "修復整部影片。\n不能標記。"}, {75, "視訊位元率"},
        {76, "音訊位元率"}, {77, "最後畫面大小："}, {78, "，每秒畫格："}, {79, "請用 aaa 設定剪輯標記。"},
        {80, "已裁切"}, {81, "未裁切"}, {82, "其他："}, {87, "按 aaa 修復整部影片。"}, {117, "與來源相同"},
        {120, "(正常)"}, {121, "(低品質)"}, {122, "(中品質)"}, {123, "(高品質)"}, {138, "不翻轉不旋轉"},
        {139, "水平翻轉"}, {140, "垂直翻轉"}, {141, "旋轉 180"}, {142, "右轉 90 再水平翻轉"}, {143, "右轉 90"},
        {144, "左轉 90 再水平翻轉"}, {145, "左轉 90"}, {184, "加黑邊"}, {185, "無黑邊"}, {186, "有字幕"},
        {187, "無字幕"}, {188, "先縮放再裁切"}, {189, "先裁切再縮放"}, {190, "加上黑邊"}, {191, "上"},
        {192, "下"}, {193, "左"}, {194, "右"}, {195, "輸出聲音"}, {196, "不輸出聲音"}, {197, "取樣率"},
        {198, "聲音延遲(秒)"}, {199, "音量標準化"}, {200, "不加字幕"}, {201, "字幕檔"}, {202, "字型大小"},
        {203, "位置高度"}, {204, "% 影片高度"}, {205, "外框"}, {206, "模糊"}, {207, "字幕延遲(秒)"},
        {208, "字型"}, {209, "字元編碼"}, {210, "套用到播放"}, {211, "自訂畫面大小"}, {212, "預設編碼"},
        {213, "繁體中文 - cp950"}, {214, "簡體中文 - cp936"}, {215, "中歐 - cp1250"}, {216, "unicode"},
        {217, "請輸入或選擇字幕檔。"}, {218, "字幕檔不存在。"}, {247, "聲音檔不能轉成影片。"},
        {251, "此格式受限。\n不能標記。"}, {252, "沒有聲音。"}, {255, "翻轉最後進行。"},
        {256, "垂直翻轉與旋轉 180 不能加上下黑邊。"}, {257, "字幕與左右旋轉可能失敗。"}, {258, "沒有聲音，不能轉 MP3。"},
        {259, "音量標準化"}, {260, "沒有聲音，不能調整音量。"}, {264, "聲音"}, {267, "取樣率"}, {269, "原比例"},
        {270, "自訂 x "}};
    return t;
}

// Puts a table into the program's language array so that only the table's entries hold text. Each
// number in the table must be a valid index into mdlMavrell::lng.
inline void loadTable(const std::map<int, const char *> &table)
{
    // Every entry is emptied first, so that an entry missing from this table does not keep the
    // text an earlier table or test left there.
    for (auto &e : mdlMavrell::lng)
        e.clear();
    // fromUtf8 is needed because the Chinese literals are multi-byte UTF-8; for the English ones
    // it gives the same text as a plain conversion would.
    for (const auto &[n, text] : table)
        mdlMavrell::lng[n] = QString::fromUtf8(text);
}
// English, as FormTest loads it in SetUp.
inline void loadEnglish() { loadTable(englishTable()); }
// Chinese, for tests that check captions built in the other language.
inline void loadChinese() { loadTable(chineseTable()); }

// Zero job and source records, as before a new source.
inline void resetJob()
{
    // Value-initialising both records puts every field back to its default, so nothing carries
    // over from the previous test.
    jobstate::sourceInfo = {};
    jobstate::jobSettings = {};
}

// A video job: an AVI target from a 640 x 480 source at 25 fps with sound.
inline void videoSource()
{
    using namespace mdlMavrell;
    // The source comes from the shared test helper; the audio rate and channel count are then set
    // here, so the sound fields do not depend on what that helper fills in.
    jobstate::sourceInfo = testenv::sampleSource(640, 480, 10, "avi", "mp3");
    jobstate::sourceInfo.srcAudioRate = 44100;
    jobstate::sourceInfo.srcAudioChannels = 2;
    // The output size is set to the source's 640 x 480, so a test that changes nothing sees no
    // change of size.
    jobstate::jobSettings.outWidth = 640;
    jobstate::jobSettings.outHeight = 480;
}

// The form's design lists filled, a plain subtitle file chosen to be burnt in, drawn in
// DejaVu Sans (the first font, as a user picks it from the list) in the file's own encoding.
inline void chooseSubtitleFile(opt::OptionsForm &f, const QString &file)
{
    // The design lists are filled before any choice is made, so that the selections below have
    // items to point at.
    opt::fillDesignLists(f);
    // Only the DejaVu Sans entry whose text names DejaVuSans.ttf is taken, so the font list holds
    // one known font rather than whatever the machine has installed.
    for (const auto &font : mdlGetFontsFile::InstalledFonts())
        if (font.family == "DejaVu Sans" && font.text.contains("(DejaVuSans.ttf)"))
            f.subFonts.append(font);
    // The combo box gets the same entries in the same order, so index 0 of the box is subFonts[0].
    for (const auto &font : f.subFonts)
        f.cboSubFont.add(font.text);
    // With the font present this selects 0; with no such font installed the list stays empty and
    // -1 leaves nothing selected rather than an index past the end.
    f.cboSubFont.select(f.cboSubFont.count() > 0 ? 0 : -1);
    // Index 0 of the encoding list, which the tables caption as the default encoding.
    f.cboSubcp.select(0);
    // The two subtitle choices are plain value fields here, not a radio group, so the "no
    // subtitles" choice is cleared by hand before the file choice is set.
    f.optSub[0].value = false;
    f.optSub[1].value = true;
    // The path is stored exactly as given, with no trimming; what is done with blanks around it is
    // left to the code under test.
    f.txtSubFile.text = file;
}

// The options form with its design lists filled, the English table and empty job and
// source records, and a folder for the files a test makes.
class FormTest : public ::testing::Test {
protected:
    // The English table and empty records come before the lists are filled, so each test starts
    // from one known table and records whatever ran before it.
    void SetUp() override
    {
        loadEnglish();
        resetJob();
        opt::fillDesignLists(f);
        // A folder that could not be made stops the test here, before any file is written into it.
        ASSERT_TRUE(dir.isValid());
    }
    // The form as plain data, not the dialog window; tests change its fields directly.
    opt::OptionsForm f;
    // Removed with its contents when the fixture is destroyed at the end of each test.
    QTemporaryDir dir;
};

} // namespace optionstest
