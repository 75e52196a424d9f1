// The options dialog as a window: its controls by name, the lists the main window
// asks for, language changes, OK's checks and pieces through the message seam, and
// Cancel after a rejected OK.
#include "controls/orvextab.h"
#include "controls/stylebutton.h"
#include "core/console.h"
#include "core/languagetable.h"
#include "core/mainwindowlink.h"
#include "core/mdlmavrell.h"
#include "core/timetext.h"
#include "coregui/jobstate.h"
#include "engine/optionpresets.h"
#include "options/frmoptions.h"
#include "optionstestlang.h"
#include "player/frmplayer.h"
#include "support/mediaprobe.h"
#include "support/scriptedprompts.h"
#include "support/testenv.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace mdlMavrell;

// PrintTo is declared in QString's own namespace so that argument-dependent lookup lets googletest
// find it: a failed QString comparison then prints the quoted text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// A main window that only records what the dialog tells it.
class FakeMain : public MainWindowLink {
public:
    // The widget the dialog is handed as its main window; the tests read its enabled state to see
    // whether the dialog holds it while it shows.
    QWidget widget;
    // Whatever summary the dialog last sent; encodeNote returns it unchanged, so a later rewrite
    // can start from it.
    QString note;
    // Set by placeEncodeNote; OK is expected to leave it true.
    bool conversionLayout = false;
    // What languageCode reports; tests change it together with the loaded table before calling
    // applyLanguage.
    QString language = QStringLiteral("en");
    QWidget *mainWidget() override { return &widget; }
    void setEncodeNote(const QString &text) override { note = text; }
    QString encodeNote() const override { return note; }
    QString languageCode() const override { return language; }
    QString settingsButtonCaption() const override { return QStringLiteral("Settings"); }
    QString encodeButtonCaption() const override { return QStringLiteral("Start"); }
    void placeEncodeNote(bool conversion) override { conversionLayout = conversion; }
};


// Each test gets an unloaded dialog made fresh under the fake main window, the real English table
// and empty job records.
class FrmOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Job records are reset before the dialog exists, so nothing it reads while being made
        // comes from an earlier test.
        optionstest::resetJob();
        ASSERT_TRUE(loadLanguageTable(QStringLiteral("en")));
        // The link is set before the dialog is first asked for, so every call the dialog makes to
        // its main window from then on lands in main.
        setMainWindowLink(&main);
        dlg = &frmOptions();
        // Captions are set once from the table just loaded; tests that switch language call this
        // again.
        dlg->applyLanguage();
    }
    void TearDown() override
    {
        // The dialog is unloaded while the link still points at main, which the fixture keeps
        // alive until after TearDown.
        unloadFrmOptions();
        setMainWindowLink(nullptr);
        optionstest::resetJob();
    }

    // The preset the engine gives the current job, applied as the source set-up does.
    void presetJob(const QString &format, const QString &ext)
    {
        // The target is written into the job before the engine is asked for a preset, because
        // presetJob reads it from jobSettings.
        jobstate::jobSettings.targetFormat = format;
        jobstate::jobSettings.targetExt = ext;
        // A 640 x 480 source with sound, so each preset starts from the same source whatever the
        // target.
        optionstest::videoSource();
        // " AVI" is passed for every target, which is why the format caption reads AVI even for
        // WMV or MPEG1 cases.
        const engine::OptionPreset p = engine::presetJob(jobstate::sourceInfo, jobstate::jobSettings, QStringLiteral(" AVI"));
        jobstate::previewState.secPerSliderUnit = engine::secondsPerSliderUnit(jobstate::sourceInfo, 322);
        // The preset is applied as the source set-up applies it, and the summary is then sent with
        // the job's output size, so main.note holds a summary before the test starts.
        dlg->applyPreset(p);
        dlg->SetMainEncodeNote(jobstate::jobSettings.outWidth, jobstate::jobSettings.outHeight);
    }

    FakeMain main;
    ScriptedPrompts prompts;
    FrmOptions *dlg = nullptr;
};

// Every item's text in list order, for comparing a whole combo list at once.
[[maybe_unused]] QStringList items(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

TEST_F(FrmOptionsTest, OneHiddenInstanceWithItsNamedControls)
{
    // frmOptions always hands out the one instance made in SetUp.
    EXPECT_EQ(&frmOptions(), dlg);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->size(), QSize(460, 615));
    EXPECT_TRUE(dlg->windowFlags() & Qt::FramelessWindowHint);
    // Controls are found by the names the other windows use, pages by the tab strip's names.
    for (const char *name : {"cboFps", "cboSize", "txtExpand(3)", "optSub(1)", "lblVolume", "imgHue(2)",
                             "picOrvexTab(5)", "picTabMask(4)", "cmdOkCancel(1)", "cmdFocus"})
        EXPECT_NE(dlg->findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
    // Six pages, which is also the number of separators the tab-caption test counts.
    EXPECT_EQ(dlg->tabMn->Tabs(), 6);
    // Each mask is hidden and covers the same area of its page.
    for (QFrame *mask : dlg->picTabMask) {
        EXPECT_TRUE(mask->isHidden());
        EXPECT_EQ(mask->geometry(), QRect(2, 2, 397, 138));
    }
    EXPECT_TRUE(dlg->shpScope->isHidden());
    EXPECT_EQ(dlg->picPlayer->palette().color(QPalette::Window), QColor(1, 2, 3));  // the player's colour key on X11
    // Hue starts neutral, so the marker line sits at the middle of its strip; the adjuster test
    // shows it at 1 at the lowest hue and at width - 1 at the highest.
    EXPECT_EQ(dlg->lneCrSpec->x(), dlg->picCrSpec->width() / 2);
    EXPECT_EQ(dlg->cboAudioSample->count(), 7);
    EXPECT_EQ(dlg->cboSize->count(), 31);
    // Item 2 of the size list is the custom-times entry joined to the keep-the-source-ratio entry.
    EXPECT_EQ(dlg->cboSize->itemText(2), lng[txt::CustomTimes] + lng[txt::SourceRatio]);
    // Unloading stops everything and a later use creates a fresh dialog.
    unloadFrmOptions();
    EXPECT_FALSE(frmOptionsLoaded());
    dlg = &frmOptions();
    EXPECT_TRUE(frmOptionsLoaded());
}

// Everything OK may write into the job, to see that a step changed nothing.
QStringList jobRecord()
{
    // Fourteen values as text, among them only the first crop value, so two records compare with
    // one equality.
    return {jobstate::jobSettings.fpsText, jobstate::jobSettings.videoBitrateText, jobstate::jobSettings.audioBitrateText, QString::number(jobstate::jobSettings.outWidth), QString::number(jobstate::jobSettings.outHeight),
            jobstate::jobSettings.scaleFilter, jobstate::jobSettings.colorFilter, jobstate::jobSettings.rotateFilter, jobstate::jobSettings.subtitleOpts, jobstate::jobSettings.audioOpts, jobstate::jobSettings.encodeVolumeOpt,
            QString::number(jobstate::jobSettings.markIn), QString::number(jobstate::jobSettings.markOut), QString::number(jobstate::jobSettings.cropRect[0])};
}

// Each click lands 4 pixels into the button, inside even its smallest skin.
void clickTimes(StyleButton *b, int n)
{
    for (int i = 0; i < n; ++i)
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, 4));
}

// What the main window does before a new source: adjusters back to neutral.
void resetAdjusters(FrmOptions *dlg)
{
    // The adjusters are reset through the form data: playback volume back to 100, and the value
    // tags and the tags of each adjuster's third button cleared.
    dlg->edit([](opt::OptionsForm &f) {
        f.lblVolPlay.tag = QStringLiteral("100");
        for (opt::Adjuster a : {opt::Adjuster::Volume, opt::Adjuster::Brightness, opt::Adjuster::Contrast,
                                opt::Adjuster::Hue, opt::Adjuster::Saturation}) {
            opt::valueLabel(f, a).tag.clear();
            // Button [2] of an adjuster is the one that returns it to zero, as the brightness case
            // in AdjusterButtonsStepClampAndCaption shows.
            opt::adjusterButtons(f, a)[2].tag.clear();
        }
    });
    // The captions and pictures are then redrawn from the cleared tags.
    dlg->setLblColorAndVolPara(0, true);
}

// True when focus sits on the control or inside it, as on the line edit of an editable combo box;
// false when nothing has focus.
bool hasFocusIn(const QWidget *dialogFocus, const QWidget *control)
{
    return dialogFocus && (dialogFocus == control || control->isAncestorOf(dialogFocus));
}

TEST_F(FrmOptionsTest, WmvFrameRatesSurviveALanguageChangeByValue)
{
    presetJob(QStringLiteral("WMV7"), QStringLiteral("wmv"));
    dlg->setCboFpsItemIsWmv();
    // A WMV target gets a list of 9 frame rates.
    ASSERT_EQ(dlg->cboFps->count(), 9);
    EXPECT_TRUE(dlg->cboFps->currentText().startsWith(QLatin1String("20")));
    // A typed audio bit rate and the size choice survive the switch too.
    dlg->cboAudioBitrate->setCurrentIndex(-1);
    dlg->cboAudioBitrate->setEditText(QStringLiteral("100"));
    dlg->cboSize->setCurrentIndex(15);  // "320 x " + the keep-proportion word
    dlg->SetSizeSetting();
    // 320 wide with the source's proportion: 320 x 480 / 640 = 240 high.
    ASSERT_EQ(dlg->txtSize[1]->text(), QStringLiteral("240"));
    // The height box is overwritten with 1 to show that the language change rebuilds the height
    // from the size choice instead of keeping the box's text.
    dlg->txtSize[1]->setText(QStringLiteral("1"));

    // Both the table and the code the fake main window reports are switched, since the dialog
    // reads its language through the link.
    ASSERT_TRUE(loadLanguageTable(QStringLiteral("tw")));
    main.language = QStringLiteral("tw");
    dlg->applyLanguage();
    EXPECT_EQ(dlg->cboFps->count(), 9);
    // The frame rate is found again by its value, 20, and shown with the normal-quality suffix of
    // the new language.
    EXPECT_EQ(dlg->cboFps->currentText(), QStringLiteral("20") + lng[txt::QualityNormal]);
    EXPECT_EQ(dlg->cboAudioBitrate->currentText(), QStringLiteral("100"));
    EXPECT_EQ(dlg->cboSize->currentIndex(), 15);
    EXPECT_EQ(dlg->txtSize[1]->text(), QStringLiteral("240"));
    EXPECT_EQ(dlg->cmdOkCancel[0]->Caption(), lng[txt::OkWord]);
    EXPECT_EQ(dlg->optAudio[1]->text(), lng[txt::NoAudioOutput]);
    // The tab captions are the design's in every language.
    EXPECT_EQ(dlg->tabMn->All_Caption().count(QChar(OrvexTab::separator)), 6);
}

TEST_F(FrmOptionsTest, TargetListsPerFamily)
{
    // What each target family is expected to give the dialog: list lengths and whether the size
    // boxes can be typed in.
    struct Case {
        const char *format, *ext;
        int fpsItems, videoBitrateItems, rotateItems;
        bool sizeBoxesEnabled;
    } cases[] = {
        {"MPEG1", "mpg", 5, 5, 8, true},
        {"DivX", "avi", 14, 13, 8, true},
        {"VCD", "dat", 14, 13, 4, false},
        {"WMV7", "wmv", 9, 13, 8, true},
    };
    // Cases run one after another on the same dialog, so each also shows that a new preset
    // replaces every list the previous one filled.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        presetJob(QLatin1String(c.format), QLatin1String(c.ext));
        EXPECT_EQ(dlg->cboFps->count(), c.fpsItems);
        EXPECT_EQ(dlg->cboVideoBitrate->count(), c.videoBitrateItems);
        EXPECT_EQ(dlg->cboRotate->count(), c.rotateItems);
        EXPECT_EQ(dlg->cboRotate->currentIndex(), 0);
        EXPECT_EQ(dlg->txtSize[0]->isEnabled(), c.sizeBoxesEnabled);
        // The caption shows AVI for every case because presetJob always passes " AVI".
        EXPECT_EQ(dlg->lblFormatStr->text(), lng[txt::TargetFormatIs] + QStringLiteral(" AVI"));
        // The audio piece follows the page as the preset left it.
        EXPECT_TRUE(jobstate::jobSettings.audioOpts.startsWith(QLatin1String(" -channels 2 -srate "))) << jobstate::jobSettings.audioOpts.toStdString();
    }
}

TEST_F(FrmOptionsTest, OkRejectsBadFieldsStoringNothing)
{
    // A field set out of range, the message OK must show, the page OK must turn to and the control
    // that must get the keyboard.
    struct Case {
        const char *what;
        std::function<void(FrmOptions *)> change;
        QString message;
        int page;
        std::function<QWidget *(FrmOptions *)> focus;
    };
    // Each value lies just past its bound: 4.9 under 5, 9001 over 9000, 321 over 320, 1281 over
    // 1280, 7 under 8.
    const std::vector<Case> cases{
        {"frame rate", [](FrmOptions *d) { d->cboFps->setEditText(QStringLiteral("4.9")); },
         QString(lng[txt::FrameRateRange]).replace("aaa", "5").replace("bbb", "30"), 0, [](FrmOptions *d) { return d->cboFps; }},
        {"video bit rate", [](FrmOptions *d) { d->cboVideoBitrate->setEditText(QStringLiteral("9001")); }, lng[txt::VideoBitrateRange], 1,
         [](FrmOptions *d) { return d->cboVideoBitrate; }},
        {"audio bit rate", [](FrmOptions *d) { d->cboAudioBitrate->setEditText(QStringLiteral("321")); }, lng[txt::AudioBitrateRange], 2,
         [](FrmOptions *d) { return d->cboAudioBitrate; }},
        {"width", [](FrmOptions *d) { d->txtSize[0]->setText(QStringLiteral("1281")); }, lng[txt::WidthRange], 1,
         [](FrmOptions *d) { return d->txtSize[0]; }},
        {"height", [](FrmOptions *d) { d->txtSize[1]->setText(QStringLiteral("7")); }, lng[txt::HeightRange], 1,
         [](FrmOptions *d) { return d->txtSize[1]; }},
        {"borders wider than a picture can be",
         [](FrmOptions *d) { d->txtExpand[3]->setText(QStringLiteral("3000000000")); }, lng[txt::BordersTooWide], 1,
         [](FrmOptions *d) { return d->txtExpand[3]; }},
        {"top and bottom borders too high together",
         [](FrmOptions *d) {
             // Each border alone is 1073741824, which is 2 to the 30; together they make
             // 2147483648, one past the largest 32-bit signed integer.
             d->txtExpand[0]->setText(QStringLiteral("1073741824"));
             d->txtExpand[1]->setText(QStringLiteral("1073741824"));
         },
         lng[txt::BordersTooWide], 1, [](FrmOptions *d) { return d->txtExpand[0]; }},
        {"flip with a bottom border",
         [](FrmOptions *d) {
             // Index 2 of the rotation list is the vertical flip, which cannot go with a top or
             // bottom border.
             d->cboRotate->setCurrentIndex(2);
             d->txtExpand[1]->setText(QStringLiteral("4"));
         },
         lng[txt::FlipAndBordersClash], 1, [](FrmOptions *d) { return d->txtExpand[1]; }},
        {"missing subtitle file",
         [](FrmOptions *d) {
             // The file choice is set and its boxes opened before the path is typed; the path has
             // blanks around it and the message expects the trimmed path after two line breaks.
             d->optSub[1]->setChecked(true);
             d->SetSubSetting(false);
             d->txtSubFile->setText(QStringLiteral("  /nowhere/a.srt "));
         },
         lng[txt::SubtitleFileMissing] + QStringLiteral("\n\n/nowhere/a.srt"), 4, [](FrmOptions *d) { return d->txtSubFile; }},
    };
    // Each round starts from a fresh preset and a newly shown dialog, since the previous round
    // ended with Cancel.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
        dlg->showForSettings(QStringLiteral("/src.avi"));
        // While the dialog shows, the main window must be held.
        ASSERT_FALSE(main.widget.isEnabled());
        // A valid field stored before the faulty one must not reach the job either.
        dlg->txtExpand[2]->setText(QStringLiteral("6"));
        c.change(dlg);
        const QStringList before = jobRecord();
        prompts.messages.clear();
        // Page 3 is none of the pages the cases expect, so the check that OK turns to the faulty
        // field's page cannot pass by chance.
        dlg->tabMn->setTabNow(3);
        QTest::mouseClick(dlg->cmdOkCancel[0], Qt::LeftButton, {}, QPoint(5, 5));
        // Exactly one message: OK stops at the first faulty field.
        ASSERT_EQ(prompts.messages.size(), 1);
        EXPECT_EQ(prompts.lastText(), c.message);
        EXPECT_EQ(dlg->tabMn->TabNow(), c.page);
        EXPECT_TRUE(hasFocusIn(dlg->focusWidget(), c.focus(dlg)));
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_FALSE(main.widget.isEnabled());
        // The job must be byte for byte what it was before OK, the valid border in txtExpand[2]
        // included.
        EXPECT_EQ(jobRecord(), before);
        // Cancel ends each round so the next one starts from a hidden dialog and a free main
        // window.
        dlg->cmdOkCancel_Click(1);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_TRUE(main.widget.isEnabled());
    }
}

TEST_F(FrmOptionsTest, OkWritesThePiecesOfTheJob)
{
    // Numbers in pieces keep "." whatever the locale.
    const QLocale previous;
    // The German locale writes decimals with a comma; the audio delay of 0.5 must still reach the
    // job as 0.5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // What each case does to the dialog and the five pieces plus note size OK must then produce.
    struct Case {
        const char *what;
        std::function<void(FrmOptions *)> change;
        const char *scale, *rotate, *colour, *volume, *audio;
        int noteWidth, noteHeight;
    };
    const std::vector<Case> cases{
        {"plain", [](FrmOptions *) {}, " -vf-add scale=640:480", "", "", "",
         " -channels 2 -srate 22050 -af-add channels=2", 640, 480},
        {"turned, hue, louder, delayed sound",
         [](FrmOptions *d) {
             // A quarter turn: the summary shows the size swapped, 480 x 640.
             d->cboRotate->setCurrentIndex(4);
             clickTimes(d->imgHue[1], 2);
             // Three clicks up on volume give volume=6 in the piece.
             clickTimes(d->imgVolume[1], 3);
             d->txtAudioDelay->setText(QStringLiteral("0.5"));
             // The sample-rate list is chosen by index; index 5 is expected to be 44100.
             d->cboAudioSample->setCurrentIndex(5);
             d->chkAudioVolnorm->setChecked(true);
         },
         " -vf-add scale=640:480", " -vf-add rotate=1", " -vf-add hue=7:1", " -af-add volume=6",
         " -audio-delay 0.5 -channels 2 -srate 44100 -af-add channels=2 -af-add volnorm", 480, 640},
        {"side borders, mirrored, less saturated, no sound",
         [](FrmOptions *d) {
             // Side borders of 8 and 008 both count as 8: 640 + 8 + 8 = 656, so the expand piece
             // and the summary read 656 x 480.
             d->txtExpand[2]->setText(QStringLiteral("8"));
             d->txtExpand[3]->setText(QStringLiteral("008"));
             d->cboRotate->setCurrentIndex(1);
             // Twenty-five clicks down on saturation and ten up on brightness give the two eq
             // pieces of this case.
             clickTimes(d->imgSaturation[0], 25);
             clickTimes(d->imgBrightness[1], 10);
             QTest::mouseClick(d->optAudio[1], Qt::LeftButton, {}, QPoint(4, 4));
         },
         " -vf-add scale=640:480,eq2,expand=656:480:8:0:0", " -vf-add mirror", " -vf-add eq2=1:1:0:0.5 -vf-add eq=20:0", "",
         " -nosound", 656, 480},
    };
    // Every case starts from the same preset and neutral adjusters, so the pieces come from that
    // case's changes alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
        resetAdjusters(dlg);
        // Width and height are set before showing, so the snapshot the dialog takes when it opens
        // holds 640 x 480.
        dlg->txtSize[0]->setText(QStringLiteral("640"));
        dlg->txtSize[1]->setText(QStringLiteral("480"));
        dlg->showForSettings(QStringLiteral("/src.avi"));
        c.change(dlg);
        prompts.messages.clear();
        // OK by its handler, bypassing the mouse; no message may show for valid input.
        dlg->cmdOkCancel_Click(0);
        EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.lastText().toStdString();
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_TRUE(main.widget.isEnabled());
        EXPECT_EQ(jobstate::jobSettings.scaleFilter, QString(c.scale));
        EXPECT_EQ(jobstate::jobSettings.rotateFilter, QString(c.rotate));
        EXPECT_EQ(jobstate::jobSettings.colorFilter, QString(c.colour));
        EXPECT_EQ(jobstate::jobSettings.encodeVolumeOpt, QString(c.volume));
        EXPECT_EQ(jobstate::jobSettings.audioOpts, QString(c.audio));
        // Borders widen the picture in the summary but leave the job's output width at 640.
        EXPECT_EQ(jobstate::jobSettings.outWidth, 640);
        // The summary is looked for by its size text only; the other words depend on the table.
        EXPECT_TRUE(main.note.contains(QString::number(c.noteWidth) + " x " + QString::number(c.noteHeight)))
            << main.note.toStdString();
        EXPECT_TRUE(main.conversionLayout);
        // The boxes show what was stored, tidied.
        EXPECT_EQ(dlg->txtExpand[3]->text(), c.scale == QString(" -vf-add scale=640:480") ? "0" : "8");
    }
    // The default locale is put back so later tests format numbers as before.
    QLocale::setDefault(previous);
}

TEST_F(FrmOptionsTest, CancelAfterARejectedOkPutsEverythingBack)
{
    presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
    // Encoding index 0 is chosen before showing so the snapshot taken when it opens holds it.
    dlg->cboSubcp->setCurrentIndex(0);
    dlg->showForSettings(QStringLiteral("/src.avi"));
    // The job and the whole form as the dialog opened, to compare against after Cancel.
    const QStringList job = jobRecord();
    const opt::OptionsForm shown = dlg->form();

    dlg->cboSize->setCurrentIndex(5);
    dlg->SetSizeSetting();
    dlg->txtExpand[0]->setText(QStringLiteral("12"));
    QTest::mouseClick(dlg->optScaleCrop[1], Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(dlg->optAudio[1], Qt::LeftButton, {}, QPoint(4, 4));
    // Choosing no audio locks the sample-rate list; Cancel must open it again.
    ASSERT_FALSE(dlg->cboAudioSample->isEnabled());
    dlg->txtAudioDelay->setText(QStringLiteral("3"));
    dlg->chkAudioVolnorm->setChecked(true);
    clickTimes(dlg->imgContrast[1], 3);
    QTest::mouseClick(dlg->optSub[1], Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(dlg->txtSubFile->isEnabled());
    dlg->txtSubFile->setText(QStringLiteral("/x.srt"));
    dlg->txtSubSize->setText(QStringLiteral("9"));
    dlg->cboSubcp->setCurrentIndex(2);
    dlg->cboRotate->setCurrentIndex(3);
    // 31 is below the smallest video bit rate of 32, so OK stops here.
    dlg->cboVideoBitrate->setEditText(QStringLiteral("31"));  // rejected

    // A rejected OK keeps every change on the page and writes nothing to the job.
    dlg->cmdOkCancel_Click(0);
    ASSERT_EQ(prompts.lastText(), lng[txt::VideoBitrateRange]);
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_EQ(jobRecord(), job);

    // Cancel after that rejected OK puts back each field that was edited, not just the faulty one.
    dlg->cmdOkCancel_Click(1);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(main.widget.isEnabled());
    EXPECT_EQ(jobRecord(), job);
    const opt::OptionsForm back = dlg->form();
    EXPECT_EQ(back.cboSize.listIndex, shown.cboSize.listIndex);
    EXPECT_EQ(back.txtSize[0].text, shown.txtSize[0].text);
    // The border was 0 when the dialog opened, so 12 does not survive.
    EXPECT_EQ(back.txtExpand[0].text, QStringLiteral("0"));
    EXPECT_TRUE(back.optScaleCrop[0].value);
    EXPECT_TRUE(back.optAudio[0].value);
    EXPECT_TRUE(back.cboAudioSample.enabled);
    EXPECT_EQ(back.txtAudioDelay.text, QStringLiteral("0"));
    // The check box value is numeric here; 0 is unchecked.
    EXPECT_EQ(back.chkAudioVolnorm.value, 0);
    EXPECT_EQ(back.lblContrast.tag, shown.lblContrast.tag);
    EXPECT_EQ(dlg->lblContrast->text(), lng[txt::ContrastWord] + QStringLiteral(" = +0 %"));
    EXPECT_TRUE(back.optSub[0].value);
    EXPECT_FALSE(back.txtSubFile.enabled);
    EXPECT_EQ(back.txtSubFile.text, shown.txtSubFile.text);
    EXPECT_EQ(back.txtSubSize.text, shown.txtSubSize.text);
    // Back to index 0, as chosen before the dialog opened, not the 2 picked later.
    EXPECT_EQ(back.cboSubcp.listIndex, 0);
    EXPECT_EQ(back.cboRotate.listIndex, shown.cboRotate.listIndex);
    EXPECT_EQ(back.cboVideoBitrate.text, shown.cboVideoBitrate.text);
    EXPECT_EQ(back.cboFps.text, shown.cboFps.text);
}

TEST_F(FrmOptionsTest, KeyFiltersLetOnlyTheirCharactersThrough)
{
    presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
    // The subtitle file is chosen first so the subtitle boxes take typing.
    QTest::mouseClick(dlg->optSub[1], Qt::LeftButton, {}, QPoint(4, 4));
    // What is typed into a box and what must remain once its filter has dropped the rest.
    struct Case {
        QLineEdit *box;
        const char *typed, *shown;
    } cases[] = {
        {dlg->cboVideoBitrate->lineEdit(), "12.a3", "123"},
        {dlg->cboFps->lineEdit(), "29.97x", "29.97"},
        {dlg->txtAudioDelay, "-1.5b", "-1.5"},
        {dlg->txtSubDelay, "+-2,5", "-25"},
        {dlg->txtExpand[0], "1-2.", "12"},
        {dlg->txtSubSize, "4a", "4"},
    };
    // Each box is emptied first, so what remains comes from the typing alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        c.box->clear();
        QTest::keyClicks(c.box, QLatin1String(c.typed));
        // In each case only the characters its box allows remain: the subtitle delay keeps the
        // minus and drops the plus and comma, "+-2,5" becoming "-25"; the border box keeps digits
        // only, "1-2." becoming "12".
        EXPECT_EQ(c.box->text(), QLatin1String(c.shown));
    }
    // Backspace still works in a filtered box.
    QTest::keyClick(dlg->txtSubSize, Qt::Key_Backspace);
    EXPECT_EQ(dlg->txtSubSize->text(), QString());

    // Enter in the width box derives the height at once and types nothing.
    dlg->cboSize->setCurrentIndex(5);  // custom width, 16:9
    dlg->SetSizeSetting();
    // With a fixed proportion the height box is locked and only derived.
    ASSERT_FALSE(dlg->txtSize[1]->isEnabled());
    dlg->txtSize[0]->setText(QStringLiteral("500"));
    QTest::keyClick(dlg->txtSize[0], Qt::Key_Return);
    EXPECT_EQ(dlg->txtSize[0]->text(), QStringLiteral("500"));
    // 500 wide at 16:9 is 500 x 9 / 16 = 281.25 high; the box shows 282.
    EXPECT_EQ(dlg->txtSize[1]->text(), QStringLiteral("282"));
}

TEST_F(FrmOptionsTest, AdjusterButtonsStepClampAndCaption)
{
    presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
    // Starts from the neutral adjusters.
    dlg->setLblColorAndVolPara(0, true);
    // Fifty-one clicks up still stop at 100.
    clickTimes(dlg->imgBrightness[1], 51);
    EXPECT_EQ(dlg->lblBrightness->property("Tag").toString(), QStringLiteral("100"));
    EXPECT_EQ(dlg->lblBrightness->text(), lng[txt::BrightnessWord] + QStringLiteral(" = +100 %"));
    // Button [2] returns brightness to zero at once.
    clickTimes(dlg->imgBrightness[2], 1);
    EXPECT_EQ(dlg->lblBrightness->text(), lng[txt::BrightnessWord] + QStringLiteral(" = +0 %"));

    // Sixty clicks down stop at -100, and the marker line sits at the strip's left end.
    clickTimes(dlg->imgHue[0], 60);
    EXPECT_EQ(dlg->lblHue->text(), lng[txt::HueWord] + QStringLiteral(" = -100 ") + lng[txt::Units]);
    EXPECT_EQ(dlg->lneCrSpec->x(), 1);
    // A hundred clicks up carry hue to its top, and the marker to one pixel from the strip's right
    // edge.
    clickTimes(dlg->imgHue[1], 100);
    EXPECT_EQ(dlg->lneCrSpec->x(), dlg->picCrSpec->width() - 1);

    // Without sound the volume adjuster does nothing.
    QTest::mouseClick(dlg->optAudio[1], Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(dlg->lblVolume->isEnabled());
    clickTimes(dlg->imgVolume[1], 2);
    EXPECT_EQ(dlg->lblVolume->property("Tag").toString(), QString());

    // Playback volume: the buttons show on demand and step by five within 0..100.
    EXPECT_TRUE(dlg->lblVol[0]->isHidden());
    clickTimes(dlg->lblVolPlay, 1);
    EXPECT_FALSE(dlg->lblVol[0]->isHidden());
    EXPECT_FALSE(dlg->lblVol[1]->isHidden());
    EXPECT_EQ(dlg->lblNote->text(), lng[txt::AdjustVolumeTip]);
    // One click up at 100 stays at 100, the top of the range.
    clickTimes(dlg->lblVol[1], 1);
    EXPECT_EQ(dlg->lblVolPlay->Tag(), QStringLiteral("100"));
    // Three clicks down in steps of five: 100 - 15 = 85; the tooltip follows.
    clickTimes(dlg->lblVol[0], 3);
    EXPECT_EQ(dlg->lblVolPlay->Tag(), QStringLiteral("85"));
    EXPECT_EQ(dlg->lblVolPlay->toolTip(), lng[txt::VolumeWord] + QStringLiteral(" = 85"));
}

TEST_F(FrmOptionsTest, SummaryReachesTheMainWindowInTheCurrentLanguage)
{
    presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
    // The size is given outright, so the summary reads 352 x 288 whatever the job's own size.
    dlg->SetMainEncodeNote(352, 288);
    const QString english = main.note;
    // The colon brings its blank: the one after "=" is not doubled.
    EXPECT_TRUE(english.startsWith("Target format: AVI")) << english.toStdString();
    EXPECT_TRUE(english.contains(lng[txt::FinalPictureSize] + QStringLiteral("352 x 288"))) << english.toStdString();

    ASSERT_TRUE(loadLanguageTable(QStringLiteral("gb")));
    dlg->applyLanguage();  // the source has a length: the summary is rewritten, its size kept
    EXPECT_NE(main.note, english);
    EXPECT_TRUE(main.note.contains(lng[txt::FinalPictureSize] + QStringLiteral("352 x 288"))) << main.note.toStdString();
    // The expected start is the target-format entry with its " = " replaced by the language's
    // colon entry.
    EXPECT_TRUE(main.note.startsWith(QString(lng[txt::TargetFormatIs]).replace(" = ", lng[txt::ColonSeparator]))) << main.note.toStdString();
}

TEST_F(FrmOptionsTest, DraggingMovesTheWindowWithTheLeftButtonOnly)
{
    // Moved and shown first, so pos gives a known start to compare against.
    dlg->move(100, 100);
    dlg->show();
    const QPoint start = dlg->pos();
    QWidget *label = dlg->lblFpsStr;
    // A right-button drag must leave the window where it is.
    QTest::mousePress(label, Qt::RightButton, {}, QPoint(3, 3));
    QTest::mouseMove(label, QPoint(30, 20));
    QTest::mouseRelease(label, Qt::RightButton, {}, QPoint(30, 20));
    EXPECT_EQ(dlg->pos(), start);

    // Press at 3,3, then move by 1 and by 20 more; the window follows the left button.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseMove(label, QPoint(4, 4));
    QTest::mouseMove(label, QPoint(24, 14));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(24, 14));
    // The window follows from the press: the first move (1 pixel) moves the label with
    // it, so the pointer ends 21 + 1 pixels from where it was pressed.
    EXPECT_EQ(dlg->pos(), start + QPoint(22, 12));
}

TEST_F(FrmOptionsTest, DeveloperSwitchNeedsTheMarkerFile)
{
    // The fake main window extended to count and record the calls that show or hide the console
    // window.
    struct Console : FakeMain {
        int visibleCalls = 0;
        bool visible = false;
        void setConsoleWindowVisible(bool v) override
        {
            ++visibleCalls;
            visible = v;
        }
    } console;
    // This test swaps in its own link and puts the fixture's back at the end.
    setMainWindowLink(&console);
    testenv::ProgramDir dir;
    // The program folder is a test folder, first without the marker file, so a right click asks
    // nothing.
    dir.activate();
    QTest::mouseClick(dlg, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(prompts.messages.isEmpty());

    // An empty marker file in the program folder is all it takes for the right click to ask its
    // question.
    QFile marker(dir.appDir() + QStringLiteral("Quennet.ico"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // The scripted answer is queued before the click, so the question is answered Yes at once.
    prompts.answer(prompts::Answer::Yes);
    QTest::mouseClick(dlg, Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].buttons, prompts::Buttons::YesNo);
    // Yes turns the console output flag on and shows the console window through the link.
    EXPECT_TRUE(showDosOutput);
    EXPECT_TRUE(console.visible);
    prompts.answer(prompts::Answer::No);
    // A second bare spot, near the bottom-right corner of the 460 x 615 dialog; No turns both off.
    QTest::mouseClick(dlg, Qt::RightButton, {}, QPoint(450, 600));
    EXPECT_FALSE(showDosOutput);
    EXPECT_FALSE(console.visible);
    // The left button, or a right click on a control, asks nothing.
    QTest::mouseClick(dlg, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(dlg->lblSubFontStr, Qt::RightButton, {}, QPoint(2, 2));
    // Still two messages, the Yes and the No questions: the left click and the right click on a
    // label added none.
    EXPECT_EQ(prompts.messages.size(), 2);
    setMainWindowLink(&main);
}

TEST_F(FrmOptionsTest, ClosingFromTheWindowSystemCountsAsCancel)
{
    presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
    dlg->showForSettings(QStringLiteral("/src.avi"));
    // A border typed but not confirmed.
    dlg->txtExpand[1]->setText(QStringLiteral("9"));
    // The window system's close, taken as Cancel: the border goes back to 0 and the main window is
    // freed.
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(main.widget.isEnabled());
    EXPECT_EQ(dlg->txtExpand[1]->text(), QStringLiteral("0"));
    // Closing only hides; the dialog stays loaded.
    EXPECT_TRUE(frmOptionsLoaded());
}

TEST_F(FrmOptionsTest, OkWritesTheSubtitlePieceFromThePage)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/a.srt");
    QFile srt(file);
    ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
    // One cue is enough for the file to exist and be read as a subtitle file.
    srt.write("1\n00:00:01,000 --> 00:00:02,000\nHello\n");
    srt.close();
    presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
    dlg->cboSubcp->setCurrentIndex(0);
    dlg->showForSettings(QStringLiteral("/src.avi"));
    QTest::mouseClick(dlg->optSub[1], Qt::LeftButton, {}, QPoint(4, 4));
    // A font whose family name needs no escaping for the tools' font pattern.
    const QList<mdlGetFontsFile::FontItem> fonts = dlg->form().subFonts;
    int font = 0;
    // Families holding a dash, colon, comma or backslash are skipped, so the expected piece can
    // quote the family as it stands.
    while (font < fonts.size() && fonts[font].family.contains(QRegularExpression(QStringLiteral("[-:,\\\\]"))))
        ++font;
    ASSERT_LT(font, fonts.size());
    dlg->cboSubFont->setCurrentIndex(font);
    const QString family = fonts[font].family;
    // Blanks around the path are trimmed by OK, as the box shows afterwards.
    dlg->txtSubFile->setText(QStringLiteral(" ") + file + QStringLiteral(" "));
    dlg->txtSubPosHgt->setText(QStringLiteral("120"));
    dlg->txtSubOutline->setText(QStringLiteral("9"));
    dlg->txtSubDelay->setText(QStringLiteral("1.5"));
    // Encoding index 1 is expected to give -subcp cp950.
    dlg->cboSubcp->setCurrentIndex(1);
    dlg->cmdOkCancel_Click(0);
    ASSERT_TRUE(prompts.messages.isEmpty()) << prompts.lastText().toStdString();
    // The delay goes in as typed: a positive value shows the subtitles later.
    EXPECT_EQ(jobstate::jobSettings.subtitleOpts, QStringLiteral(" -sub \"") + file + QStringLiteral("\" -font \"") + family
                                + QStringLiteral("\" -subfont-text-scale 4 -subfont-outline 8 -subfont-blur 2 -subpos 0")
                                + QStringLiteral(" -subdelay 1.5 -subcp cp950"));
    EXPECT_EQ(dlg->txtSubFile->text(), file);
    EXPECT_TRUE(main.note.contains(lng[txt::SubtitlesWord])) << main.note.toStdString();
}

TEST_F(FrmOptionsTest, UnloadingEndsThePreviewPlayer)
{
    bool show = false;
    // A long-running command stands for the preview, started through the console with the dialog
    // as its owner.
    ASSERT_EQ(mdlConsole::StartConsole(QStringLiteral("/bin/sleep 30"), dlg, show), 0);
    ASSERT_TRUE(mdlConsole::IsRunning());
    // Unloading the dialog must stop it.
    unloadFrmOptions();
    EXPECT_FALSE(mdlConsole::IsRunning());
    // A new dialog, so TearDown has one to unload.
    dlg = &frmOptions();
}

TEST_F(FrmOptionsTest, StoppingThePreviewClosesThePlayerWindowUnlessAskedNotTo)
{
    testenv::ProgramDir dir;
    dir.activate();
    // The player window is made, and so loaded, before the preview is stopped.
    frmPlayer();
    // With these arguments the preview stops but the player window stays loaded, its play button
    // shows Pause and the time display is hidden.
    dlg->setStopDosIo(false, true);
    EXPECT_TRUE(frmPlayerLoaded());
    EXPECT_EQ(dlg->picPlayerTag, QStringLiteral("Pause"));
    EXPECT_TRUE(dlg->picTime->isHidden());
    // OK and Cancel stop the preview the full way.
    dlg->showForSettings(QStringLiteral("/src.avi"));
    // Cancel stops the preview the full way and unloads the player.
    dlg->cmdOkCancel_Click(1);
    EXPECT_FALSE(frmPlayerLoaded());
    // The console's call without arguments does the same.
    frmPlayer();
    // The no-argument form is reached through the ConsoleOwner base, the type the console holds
    // its owner as.
    static_cast<ConsoleOwner *>(dlg)->setStopDosIo();
    EXPECT_FALSE(frmPlayerLoaded());
}

} // namespace

// ---------------------------------------------------------------- as a user works the dialog

namespace {

// A grab to look at, when MAVRELL_SHOTS names a folder.
void saveShot(QWidget *w, const char *name)
{
    // Pictures are written only when the variable names a folder; otherwise nothing is saved and
    // the test runs the same.
    const QString dir = qEnvironmentVariable("MAVRELL_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + "/" + name + ".png");
}

} // namespace

TEST_F(FrmOptionsTest, NumberListsTakeOnlyWhatTheirFilterLetsThroughTypedOrPasted)
{
    presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
    dlg->showForSettings(QStringLiteral("/src.avi"));
    // The text typed, the text pasted after it, and what must remain: both pass the same filter
    // and join.
    struct Case {
        QComboBox *combo;
        int page;
        QString typed, pasted, expected;
    };
    // "2a9.97x" keeps 29.97 and "1,5b.0" keeps 15.0, giving 29.9715.0: letters and commas go, dots
    // stay, even a second one.
    const Case cases[] = {
        {dlg->cboFps, 0, "2a9.97x", "1,5b.0", "29.9715.0"},
        {dlg->cboVideoBitrate, 1, "8a0.0k", "1 2x", "80012"},
        {dlg->cboAudioBitrate, 2, "-12.8", "9z", "1289"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.combo->objectName().toStdString());
        // The list's page is chosen first, so the click reaches a control that shows.
        dlg->tabMn->setTabNow(c.page);
        QTest::mouseClick(c.combo->lineEdit(), Qt::LeftButton, {}, QPoint(5, 5));
        QWidget *typing = QApplication::focusWidget();
        // The keyboard may go to the combo box or to its line edit; typing goes to whichever has
        // it.
        ASSERT_TRUE(typing == c.combo || typing == c.combo->lineEdit());
        // Ctrl+A and Backspace clear what the preset put there, so the result holds only the typed
        // and pasted text.
        QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(typing, Qt::Key_Backspace);
        QTest::keyClicks(typing, c.typed);
        QGuiApplication::clipboard()->setText(c.pasted);
        // Paste by key, which must go through the filter as typing does: "9z" adds only 9 to 128.
        QTest::keyClick(typing, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(c.combo->currentText(), c.expected);
    }
    saveShot(dlg, "options_typed");
}

// The sample-rate list offers the rates the target's sound encoder takes, also after a
// change of language; the rate chosen from it reaches the job.
TEST_F(FrmOptionsTest, TheSampleRateListOffersWhatTheTargetsEncoderTakes)
{
    presetJob(QStringLiteral("MPEG1"), QStringLiteral("mpg"));
    // The language is applied again to show that the list survives being rebuilt.
    dlg->applyLanguage();
    EXPECT_EQ(items(dlg->cboAudioSample), QStringList({"16000", "22050", "24000", "32000", "44100", "48000"}));
    EXPECT_EQ(dlg->cboAudioSample->currentText(), QStringLiteral("22050"));
    dlg->showForSettings(QStringLiteral("/src.mpg"));
    dlg->tabMn->setTabNow(2);
    QTest::mouseClick(dlg->cboAudioSample, Qt::LeftButton, {}, QPoint(5, 5));
    QWidget *list = dlg->cboAudioSample->view();
    ASSERT_TRUE(list->isVisible());
    saveShot(list->window(), "options_samplerates");
    // Home and Return in the open list pick its first rate, 16000.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(dlg->cboAudioSample->currentText(), QStringLiteral("16000"));
    dlg->cmdOkCancel_Click(0);
    EXPECT_TRUE(jobstate::jobSettings.audioOpts.contains(QLatin1String(" -srate 16000 "))) << jobstate::jobSettings.audioOpts.toStdString();

    // The target is marked as sound before the preset, since presetJob does not set this flag
    // itself.
    jobstate::jobSettings.targetIsAudio = true;
    presetJob(QStringLiteral("Sound AC3"), QStringLiteral("ac3"));
    // The AC3 encoder takes only three rates, and the first is chosen.
    EXPECT_EQ(items(dlg->cboAudioSample), QStringList({"32000", "44100", "48000"}));
    EXPECT_EQ(dlg->cboAudioSample->currentText(), QStringLiteral("32000"));
}

TEST_F(FrmOptionsTest, BoxesItOpensAndTheTabCaptionsKeepTheirOwnColours)
{
    presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
    dlg->showForSettings(QStringLiteral("/src.avi"));
    dlg->tabMn->setTabNow(2);
    // The chosen tab's caption stands out from the other five.
    QMap<QRgb, int> captionColours;
    // Labels are counted by text colour; empty ones are skipped.
    for (QLabel *l : dlg->tabMn->findChildren<QLabel *>()) {
        l->ensurePolished();
        if (!l->text().isEmpty())
            captionColours[l->palette().color(QPalette::WindowText).rgb()] += 1;
    }
    QList<int> counts = captionColours.values();
    std::sort(counts.begin(), counts.end());
    // One caption in the chosen tab's colour and five in the other.
    EXPECT_EQ(counts, QList<int>({1, 5}));
    // The page's own labels stay white on the dark skin.
    dlg->lblAudioBitrateStr->ensurePolished();
    EXPECT_EQ(dlg->lblAudioBitrateStr->palette().color(QPalette::WindowText), QColor(Qt::white));

    // The developer's question from a right click on the bare surface: a real box.
    testenv::ProgramDir dir;
    dir.activate();
    QFile marker(dir.appDir() + "Quennet.ico");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    QPoint bare;
    // A spot down the column 4 pixels in from the right edge, searched from the bottom up, where
    // no control lies.
    for (int y = dlg->height() - 2; y > 0 && bare.isNull(); --y)
        if (!dlg->childAt(QPoint(dlg->width() - 4, y)))
            bare = QPoint(dlg->width() - 4, y);
    ASSERT_FALSE(bare.isNull());
    // No scripted prompts, so a real message box opens.
    prompts::install(nullptr);
    bool seen = false;
    QColor text, expected;
    // The zero-delay timer fires inside the modal loop of the box the right click opens, so it can
    // look at the box and answer No.
    QTimer::singleShot(0, qApp, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = true;
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            label->ensurePolished();
            text = label->palette().color(QPalette::WindowText);
            expected = QApplication::palette(label).color(QPalette::WindowText);
        }
        saveShot(box, "options_question");
        // No leaves the console output flag off.
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    QTest::mouseClick(dlg, Qt::RightButton, {}, bare);
    prompts::install(&prompts);
    EXPECT_TRUE(seen);
    // The box's text uses the application's colours, not the white of the dialog's skin.
    EXPECT_EQ(text, expected);
    EXPECT_NE(text, QColor(Qt::white));
    EXPECT_FALSE(showDosOutput);
}

TEST_F(FrmOptionsTest, OpensWhollyInsideTheScreensWorkArea)
{
    // The area of the screen left free by panels and the like.
    const QRect avail = dlg->screen()->availableGeometry();
    // A main window near the bottom-right corner would centre the dialog past the edges.
    main.widget.setGeometry(avail.right() - 200, avail.bottom() - 100, 580, 352);
    main.widget.show();
    dlg->showForSettings(QStringLiteral("/src.avi"));
    const QRect g = dlg->frameGeometry();
    EXPECT_GE(g.left(), avail.left());
    EXPECT_LE(g.right(), avail.right());
    EXPECT_GE(g.top(), avail.top());
    // A screen too short for the dialog may let the bottom overhang only if the top sits on the
    // top edge.
    EXPECT_TRUE(g.bottom() <= avail.bottom() || g.top() == avail.top()) << g.top();
    dlg->cmdOkCancel_Click(1);
}

// The menu's Paste of a number list's edit field goes through the same filter.
TEST_F(FrmOptionsTest, ContextMenuPasteIsFilteredToo)
{
    presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
    dlg->showForSettings(QStringLiteral("/src.avi"));
    dlg->tabMn->setTabNow(1);
    QLineEdit *edit = dlg->cboVideoBitrate->lineEdit();
    // 8 is kept and the cursor put at the end without selecting, so the paste appends rather than
    // replaces.
    edit->setText(QStringLiteral("8"));
    edit->end(false);
    // Only the digits 0 and 0 of this text pass the filter, so 8 becomes 800.
    QGuiApplication::clipboard()->setText(QStringLiteral("0x0 kbit"));
    // The menu is asked for as a right click would ask, at the same place in the box.
    QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &menuAsked);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction *paste = nullptr;  // the menu's own Paste, found by what it does
    for (QAction *a : menu->actions())
        if (a->text().contains(QStringLiteral("Paste")))
            paste = a;
    ASSERT_NE(paste, nullptr);
    saveShot(menu, "options_paste_menu");
    // The menu's Paste must filter just as Ctrl+V does.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
    EXPECT_EQ(dlg->cboVideoBitrate->currentText(), QStringLiteral("800"));
}

// English captions that the program joins from several entries read as English.
TEST_F(FrmOptionsTest, JoinedEnglishCaptionsReadAsEnglish)
{
    presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
    dlg->showForSettings(QStringLiteral("/src.avi"));
    // Labels start with their first word; joined entries read on in small letters.
    EXPECT_EQ(dlg->lblVideoBitrateStr->text(), QString::fromUtf8("Settings › Video bit rate = "));
    EXPECT_EQ(dlg->lblAudioBitrateStr->text(), QString::fromUtf8("Settings › Audio bit rate = "));
    EXPECT_TRUE(main.note.contains(QStringLiteral("no subtitles, no flip or rotation\n"))) << main.note.toStdString();
    // A repair-only target with the start box locked gives the repair note.
    jobstate::jobSettings.targetFormat = QStringLiteral("onlyFix");
    dlg->txtScope[0]->setEnabled(false);
    dlg->SetScopeNote();
    EXPECT_EQ(dlg->lblScopeNote->text(), QStringLiteral("Repair works on the whole video, so no time marks can be set"));
    dlg->tabMn->setTabNow(3);
    QTest::mouseClick(dlg->imgHue[1], Qt::LeftButton, {}, QPoint(5, 5));
    // The hue caption after one click up: a number and its range in parentheses, nothing more.
    const QRegularExpression hue(QStringLiteral("^Hue = \\d+ \\(-100 to 100\\)$"));
    EXPECT_TRUE(hue.match(dlg->lblHue->text()).hasMatch()) << dlg->lblHue->text().toStdString();
    saveShot(dlg, "options_colour_page");
    dlg->cmdOkCancel_Click(1);
}

// ---------------------------------------------------------------- by keyboard

namespace {

// Whether w is something the user sees on the dialog: on the chosen page (or off the
// pages), not under a page's mask, inside the client area.
bool seenOnDialog(FrmOptions *dlg, QWidget *w)
{
    // A control counts as seen only if it is a visible part of this dialog.
    if (!w || w->window() != dlg || !w->isVisible())
        return false;
    // A shown mask hides all of its page, so no control on that page is seen.
    for (size_t i = 0; i < dlg->picTabMask.size(); ++i)
        if (dlg->picTabMask[i]->isVisible() && dlg->picOrvexTab[i]->isAncestorOf(w))
            return false;
    // The whole control, not just its corner, must lie inside the dialog.
    return dlg->rect().contains(QRect(w->mapTo(dlg, QPoint(0, 0)), w->size()));
}

QWidget *typingTarget()
{
    // Focus is read again after every key, since each Tab moves it.
    return QApplication::focusWidget();
}

// A key as the X server hands it to Qt: Tab, Backspace, Delete, Enter and Escape carry
// their control character as text.
void xKey(QWidget *w, QKeyCombination k)
{
    // Built once; these five keys reach Qt with control-character text, so a filter keyed on text
    // must still let them through.
    static const QMap<int, QString> controls{{Qt::Key_Tab, QStringLiteral("\t")},
                                             {Qt::Key_Backspace, QStringLiteral("\b")},
                                             {Qt::Key_Delete, QStringLiteral("\x7f")},
                                             {Qt::Key_Return, QStringLiteral("\r")},
                                             {Qt::Key_Escape, QStringLiteral("\x1b")}};
    // Other keys are sent as keyClick sends them, text included.
    if (controls.contains(k.key()))
        QTest::sendKeyEvent(QTest::Click, w, k.key(), controls[k.key()], k.keyboardModifiers());
    else
        QTest::keyClick(w, k.key(), k.keyboardModifiers());
}

} // namespace

TEST_F(FrmOptionsTest, TabAndShiftTabStayOnWhatTheUserSees)
{
    presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
    dlg->showForSettings(QStringLiteral("/src.avi"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    dlg->tabMn->setTabNow(0);
    const QString bitrate = dlg->cboVideoBitrate->currentText();
    const QString width = dlg->txtSize[0]->text();

    // Type a frame rate, Tab twice, type "500": nothing of a hidden page changes.
    QTest::mouseClick(dlg->cboFps->lineEdit(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(typingTarget(), QStringLiteral("25"));
    QTest::keyClick(typingTarget(), Qt::Key_Tab);
    QTest::keyClick(typingTarget(), Qt::Key_Tab);
    QTest::keyClicks(typingTarget(), QStringLiteral("500"));
    EXPECT_EQ(dlg->cboVideoBitrate->currentText(), bitrate);
    EXPECT_EQ(dlg->txtSize[0]->text(), width);

    // A whole round either way lands only on what shows, and reaches the dialog's buttons.
    struct Walk {
        // Which page is shown, whether page 4's mask covers it, and Tab or Shift+Tab.
        int page;
        bool masked;
        Qt::KeyboardModifiers mods;
    } walks[] = {{0, false, {}}, {1, false, Qt::ShiftModifier}, {4, true, {}}};
    for (const Walk &walk : walks) {
        SCOPED_TRACE(walk.page);
        // The mask is toggled on page 4 only; the cases on pages 0 and 1 have it off.
        dlg->picTabMask[4]->setVisible(walk.masked);
        dlg->tabMn->setTabNow(walk.page);
        // Each walk starts from the same control, lblPlay.
        dlg->lblPlay->setFocus();
        bool reachedOk = false, reachedPage = false;
        // Sixty steps are enough to go round the controls at least once either way.
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(typingTarget(), Qt::Key_Tab, walk.mods);
            QWidget *w = typingTarget();
            ASSERT_TRUE(seenOnDialog(dlg, w)) << (w ? w->objectName().toStdString() : "none");
            reachedOk |= w == dlg->cmdOkCancel[0];
            reachedPage |= dlg->picOrvexTab[size_t(walk.page)]->isAncestorOf(w);
        }
        EXPECT_TRUE(reachedOk);
        // A masked page must never get the keyboard, an unmasked one must.
        EXPECT_EQ(reachedPage, !walk.masked);
    }
    // The mask is hidden again so Cancel and later tests see page 4 as usual.
    dlg->picTabMask[4]->hide();
    dlg->cmdOkCancel_Click(1);
}

namespace {

// How many pixels in area of two pictures of one widget differ clearly.
int changedPixels(const QImage &a, const QImage &b, const std::function<bool(int, int)> &inArea)
{
    // Counts pixels inside the area whose largest channel difference is over 48; for example red
    // 200 against 150 counts, 200 against 160 does not. b must be at least as large as a.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (inArea(x, y)
                && std::max({qAbs(p.red() - q.red()), qAbs(p.green() - q.green()), qAbs(p.blue() - q.blue())}) > 48)
                ++n;
        }
    return n;
}

} // namespace

// Every list reached with Tab shows that the keyboard is there, in every language: a
// drop-down list draws a mark round its edge, a list one types into selects its text as
// the text boxes do.
TEST_F(FrmOptionsTest, AListReachedWithTabShowsWhereTheKeyboardIs)
{
    presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
    dlg->showForSettings(QStringLiteral("/src.avi"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    // The subtitle lists are open to the keyboard once a subtitle file is asked for.
    QTest::mouseClick(dlg->optSub[1], Qt::LeftButton, {}, QPoint(5, 5));
    // Eight combo boxes in all, the subtitle ones included once a file is chosen.
    const QList<QComboBox *> lists = dlg->findChildren<QComboBox *>();
    ASSERT_EQ(lists.size(), 8);
    for (const char *code : {"en", "tw", "gb"}) {
        main.language = QLatin1String(code);
        ASSERT_TRUE(loadLanguageTable(main.language));
        dlg->applyLanguage();
        for (QComboBox *list : lists) {
            SCOPED_TRACE(std::string(code) + " " + list->objectName().toStdString());
            int page = 0;
            // The page a list lives on, found by looking at which page holds it.
            while (page < int(dlg->picOrvexTab.size()) && !dlg->picOrvexTab[size_t(page)]->isAncestorOf(list))
                ++page;
            ASSERT_LT(page, int(dlg->picOrvexTab.size()));
            dlg->tabMn->setTabNow(page);
            dlg->lblPlay->setFocus();
            // Up to 80 Tabs from lblPlay to reach the list; ASSERT_EQ stops the case if it was
            // never reached.
            for (int i = 0; i < 80 && typingTarget() != list; ++i)
                QTest::keyClick(typingTarget(), Qt::Key_Tab);
            ASSERT_EQ(typingTarget(), list);
            // The list with the keyboard, then after one more Tab without it, so the change is all
            // the keyboard's mark.
            const QImage there = list->grab().toImage();
            if (list == dlg->cboRotate)
                saveShot(list->parentWidget(), (std::string("options_rotation_list_focused_") + code).c_str());
            QTest::keyClick(typingTarget(), Qt::Key_Tab);
            ASSERT_NE(typingTarget(), list);
            const QImage gone = list->grab().toImage();
            ASSERT_EQ(there.size(), list->size());
            const int w = there.width(), h = there.height();
            // An editable list's selected text must change at least as many pixels as the width
            // plus height of the whole list.
            if (list->isEditable()) {
                const QRect field = list->lineEdit()->geometry();
                EXPECT_GE(changedPixels(there, gone, [&](int x, int y) { return field.contains(x, y); }), w + h)
                    << "the text of the list is not selected";
            } else {
                // A drop-down list must change at least nine tenths of its outer ring, for 100 x
                // 20 that is 236 pixels and 212 needed, and nothing inside it.
                auto onEdge = [&](int x, int y) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; };
                EXPECT_GE(changedPixels(there, gone, onEdge), (2 * (w + h) - 4) * 9 / 10) << "no mark round the list";
                EXPECT_EQ(changedPixels(there, gone, [&](int x, int y) { return !onEdge(x, y); }), 0)
                    << "the text or the arrow moved";
            }
        }
    }
    main.language = QStringLiteral("en");
    dlg->cmdOkCancel_Click(1);
}

// Every kind of number box takes the editing keys of any box; only typed characters are
// filtered. Tab leaves the box (a range box checks its time then).
TEST_F(FrmOptionsTest, NumberBoxesTakeTheEditingKeys)
{
    presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
    dlg->showForSettings(QStringLiteral("/src.avi"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    // The subtitle file is chosen and its boxes opened so the subtitle size box takes keys.
    dlg->optSub[1]->click();
    dlg->SetSubSetting(false);
    struct Box {
        QLineEdit *edit;
        int page;
        bool rangeBox;
    } boxes[] = {
        {dlg->txtExpand[0], 1, false},          {dlg->txtAudioDelay, 2, false},
        {dlg->txtSubSize, 4, false},            {dlg->cboFps->lineEdit(), 0, false},
        {dlg->cboVideoBitrate->lineEdit(), 1, false}, {dlg->txtScope[0], 0, true},
    };
    // Each step's keys, and the text they leave.
    struct Step {
        QList<QKeyCombination> keys;
        const char *text;  // after the keys
    } steps[] = {
        {{Qt::Key_Home, Qt::Key_Delete}, "234"},
        {{Qt::Key_End, Qt::Key_Backspace}, "23"},
        {{Qt::Key_Home, Qt::Key_Right, Qt::Key_Delete}, "2"},
        {{Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_C, Qt::Key_End, Qt::CTRL | Qt::Key_V}, "22"},
        {{Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_X}, ""},
        {{Qt::CTRL | Qt::Key_V, Qt::Key_Left, Qt::Key_A, Qt::Key_3}, "232"},
    };
    // Starting from 1234 with the cursor at its end: Home Delete gives 234; End Backspace 23; Home
    // Right Delete 2; copy, End, paste 22; select-all cut empties the box with 22 on the
    // clipboard; paste, Left, a filtered-out A and 3 give 232.
    for (const Box &b : boxes) {
        SCOPED_TRACE(b.edit->objectName().toStdString());
        dlg->tabMn->setTabNow(b.page);
        b.edit->setText(QStringLiteral("1234"));
        // A click near the right end puts the cursor at the text's end; End makes sure of it.
        QTest::mouseClick(b.edit, Qt::LeftButton, {}, QPoint(b.edit->width() - 3, 5));
        QWidget *box = typingTarget();
        // The keyboard may go to the line edit or to the combo box around it.
        ASSERT_TRUE(box == b.edit || box == b.edit->parentWidget());
        QTest::keyClick(box, Qt::Key_End);
        for (const Step &s : steps) {
            for (const QKeyCombination k : s.keys)
                xKey(box, k);
            EXPECT_EQ(b.edit->text(), QLatin1String(s.text)) << QKeySequence(s.keys.value(0)).toString().toStdString();
        }
        // Messages are counted before leaving, so only the message Tab brings is counted.
        const qsizetype asked = prompts.messages.size();
        xKey(box, Qt::Key_Tab);
        EXPECT_NE(typingTarget(), box);
        // Only the range box checks its time on leaving and shows one message.
        EXPECT_EQ(prompts.messages.size() - asked, b.rangeBox ? 1 : 0);
        QTest::keyClick(typingTarget(), Qt::Key_Tab, Qt::ShiftModifier);
        // Shift+Tab comes back to the same box.
        EXPECT_EQ(typingTarget(), box);
    }
    dlg->cmdOkCancel_Click(1);
}

// In an open list Escape closes the list and Enter picks its item, as in any dialog; the
// dialog stays open with its edits. With no list open, Escape cancels and Enter confirms
// from whatever control has the focus. The keys go to the window the X server would send
// them to: the list's pop-up while it is open.
TEST_F(FrmOptionsTest, AnOpenListTakesEscapeAndEnter)
{
    presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
    dlg->showForSettings(QStringLiteral("/src.avi"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    dlg->optSub[1]->click();
    dlg->SetSubSetting(false);
    dlg->tabMn->setTabNow(1);
    // Select-all then 9 puts a border of 9 in the box, an edit that neither Escape nor Enter in a
    // list may undo.
    QTest::mouseClick(dlg->txtExpand[0], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(dlg->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dlg->txtExpand[0], QStringLiteral("9"));

    struct List {
        QComboBox *list;
        int page;
    } lists[] = {{dlg->cboFps, 0},          {dlg->cboRotate, 0},       {dlg->cboVideoBitrate, 1},
                 {dlg->cboSize, 1},         {dlg->cboAudioBitrate, 2}, {dlg->cboAudioSample, 2},
                 {dlg->cboSubFont, 4},      {dlg->cboSubcp, 4}};
    for (const List &l : lists) {
        SCOPED_TRACE(l.list->objectName().toStdString());
        dlg->tabMn->setTabNow(l.page);
        ASSERT_TRUE(l.list->isEnabled() && l.list->isVisible());
        ASSERT_GE(l.list->count(), 2);
        l.list->setCurrentIndex(0);
        // Each list is opened twice: once closed with Escape, once with Enter.
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            l.list->setFocus();
            l.list->showPopup();
            QWidget *popup = QApplication::activePopupWidget();
            ASSERT_TRUE(popup);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
            // Keys go to the popup's window, as the X server would send them; Down moves to item 1
            // first.
            QTest::keyClick(popup->windowHandle(), Qt::Key_Down);
            QTest::keyClick(popup->windowHandle(), key);
            EXPECT_FALSE(QApplication::activePopupWidget());
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_FALSE(main.widget.isEnabled());
            // Escape leaves the list on item 0, Enter picks item 1.
            EXPECT_EQ(l.list->currentIndex(), key == Qt::Key_Escape ? 0 : 1);
            EXPECT_EQ(dlg->txtExpand[0]->text(), QStringLiteral("9"));
            // Escape closed only the list, Enter picked in it: either way the keyboard stays
            // in the box the user sees.
            QWidget *typing = QApplication::focusWidget();
            ASSERT_TRUE(typing == l.list || l.list->isAncestorOf(typing))
                << (typing ? typing->objectName().toStdString() : "none");
            // The typing check runs only after Escape, with the list back on item 0.
            if (key != Qt::Key_Escape)
                continue;
            // Typing changes it.
            if (l.list->isEditable()) {
                QTest::keyClick(dlg->windowHandle(), Qt::Key_End);
                QTest::keyClick(dlg->windowHandle(), Qt::Key_1);
                EXPECT_TRUE(l.list->currentText().endsWith(QLatin1Char('1'))) << l.list->currentText().toStdString();
                // Back to item 0 so the Enter round starts from the same item.
                l.list->setCurrentIndex(0);
            }
        }
    }
    // A closed list steps with the arrow keys and keeps the keyboard; a pick with the mouse
    // in the open list gives it to the hidden button, which clears the list's mark.
    dlg->tabMn->setTabNow(0);
    dlg->cboRotate->setCurrentIndex(0);
    dlg->cboRotate->setFocus();
    for (int step = 1; step <= 2; ++step) {
        // Down on a closed list steps its index and leaves the keyboard on it.
        QTest::keyClick(dlg->windowHandle(), Qt::Key_Down);
        EXPECT_EQ(dlg->cboRotate->currentIndex(), step);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(dlg->cboRotate));
    }
    dlg->cboRotate->showPopup();
    QAbstractItemView *view = dlg->cboRotate->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QRect first = view->visualRect(view->model()->index(0, 0));
    // A mouse pick of the first item closes the popup and sets index 0.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_EQ(dlg->cboRotate->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(dlg->cmdFocus));

    // Subtitles off again, so the keys below run on the usual page layout.
    dlg->optSub[0]->click();
    dlg->SetSubSetting(false);

    // No list open: the key reaches the dialog from a closed list, a box or a skinned
    // button; the size and range boxes keep their own Enter, and Enter on a skinned
    // button presses that button.
    struct Key {
        // The control with the keyboard, its page, the key, whether the dialog must close, and the
        // border afterwards.
        QWidget *focus;
        int page;
        Qt::Key key;
        bool closes;
        const char *border;  // afterwards
    } keys[] = {{dlg->txtSize[0], 1, Qt::Key_Return, false, "8"},
                {dlg->txtScope[0], 0, Qt::Key_Return, false, "8"},
                {dlg->cboRotate, 0, Qt::Key_Escape, true, "0"},
                {dlg->txtExpand[2], 1, Qt::Key_Escape, true, "0"},
                {dlg->cmdOkCancel[0], 1, Qt::Key_Escape, true, "0"},
                {dlg->cboAudioSample, 2, Qt::Key_Return, true, "8"},
                {dlg->txtExpand[2], 1, Qt::Key_Enter, true, "8"},
                {dlg->cmdOkCancel[1], 1, Qt::Key_Return, true, "8"}};
    for (const Key &k : keys) {
        SCOPED_TRACE(k.focus->objectName().toStdString());
        // A key that closed the dialog leaves it hidden, so it is shown again for the next case.
        if (!dlg->isVisible())
            dlg->showForSettings(QStringLiteral("/src.avi"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        // Each case types the border 8 first; a close by Cancel then brings back the value stored
        // by the last OK.
        dlg->txtExpand[0]->setText(QStringLiteral("8"));
        dlg->tabMn->setTabNow(k.page);
        k.focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), k.focus);
        // Keypad Enter needs the keypad modifier to be the keypad's key.
        QTest::keyClick(dlg->windowHandle(), k.key, k.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(dlg->isVisible(), !k.closes);
        EXPECT_EQ(main.widget.isEnabled(), k.closes);
        // The Cancel button case expects 8, not 0, because the keypad Enter before it accepted 8
        // as the border.
        EXPECT_EQ(dlg->txtExpand[0]->text(), QLatin1String(k.border));
    }
}

// The keyboard on one of the dialog's buttons, as a user gets there: Shift+Tab from the
// bit-rate box on to Cancel, which shows that it has the keyboard, and Enter there
// cancels the border just typed; Tab on to OK and Space there accepts it.
TEST_F(FrmOptionsTest, EnterAndSpacePressTheButtonThatHasTheKeyboard)
{
    presetJob(QStringLiteral("DivX"), QStringLiteral("avi"));
    // The summary before any change, to see whether OK or Cancel rewrote it.
    const QString note = main.note;
    // The border as stored by the preset, which Cancel must bring back.
    const QString border = dlg->txtExpand[0]->text();
    struct Case {
        Qt::Key key;
        bool toOk;
    } cases[] = {{Qt::Key_Return, false}, {Qt::Key_Space, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.toOk ? "OK" : "Cancel");
        dlg->showForSettings(QStringLiteral("/src.avi"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        dlg->tabMn->setTabNow(1);
        QTest::mouseClick(dlg->txtExpand[0], Qt::LeftButton, {}, QPoint(5, 5));
        // Select-all then 4 replaces the border with 4.
        QTest::keyClick(typingTarget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typingTarget(), QStringLiteral("4"));
        QTest::mouseClick(dlg->cboVideoBitrate->lineEdit(), Qt::LeftButton, {}, QPoint(5, 5));
        StyleButton *target = dlg->cmdOkCancel[c.toOk ? 0 : 1];
        // A copy of the button's picture before it has the keyboard, to show the mark it gets.
        const QImage unmarked = target->image().copy();
        for (int i = 0; i < 60 && typingTarget() != target; ++i)
            xKey(typingTarget(), c.toOk ? QKeyCombination(Qt::Key_Tab) : Qt::SHIFT | Qt::Key_Tab);
        ASSERT_EQ(typingTarget(), target) << (typingTarget() ? typingTarget()->objectName().toStdString() : "none");
        EXPECT_NE(target->image(), unmarked) << "the button shows no mark of the keyboard";
        // Return on Cancel cancels; Space on OK accepts.
        xKey(typingTarget(), c.key);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_TRUE(main.widget.isEnabled());
        // Only OK rewrites the summary.
        EXPECT_EQ(main.note == note, !c.toOk) << main.note.toStdString();
        EXPECT_EQ(dlg->txtExpand[0]->text(), c.toOk ? QStringLiteral("4") : border);
    }
}

// Escape drops what the range boxes hold half-typed along with the other edits: no
// message about the time's form, neither then nor when the dialog opens again.
TEST_F(FrmOptionsTest, EscapeDropsAHalfTypedRangeSilently)
{
    presetJob(QStringLiteral("XviD"), QStringLiteral("avi"));
    dlg->showForSettings(QStringLiteral("/src.avi"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    // The end of the range box as the dialog shows it, the whole length of the source.
    const QString whole = FormatTime(jobstate::sourceInfo.srcLength, 3, 1);
    dlg->tabMn->setTabNow(0);
    dlg->txtScope[1]->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), dlg->txtScope[1]);
    QTest::keyClick(dlg->txtScope[1], Qt::Key_End);
    // A trailing colon makes the time half-typed.
    QTest::keyClicks(dlg->txtScope[1], QStringLiteral(":"));
    QTest::keyClick(dlg->txtScope[1], Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.lastText().toStdString();
    // Escape closes silently and the box gets back the whole length.
    EXPECT_EQ(dlg->txtScope[1]->text(), whole);

    dlg->showForSettings(QStringLiteral("/src.avi"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    // A short wait lets a delayed message appear, if any were queued.
    QTest::qWait(50);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.lastText().toStdString();
    EXPECT_EQ(dlg->txtScope[1]->text(), whole);
}

// ---------------------------------------------------------------- languages

TEST_F(FrmOptionsTest, ChineseTakesTheFaceOfItsScript)
{
    struct Case {
        const char *code, *face;
    } cases[] = {{"tw", "Noto Sans CJK TC"}, {"gb", "Noto Sans CJK SC"}, {"en", "Noto Sans CJK TC"}};
    // A Chinese phrase whose face shows which font the script resolves to.
    const QString chinese = QString::fromUtf8("不翻轉，不旋轉。");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        main.language = QLatin1String(c.code);
        ASSERT_TRUE(loadLanguageTable(main.language));
        dlg->applyLanguage();
        // The tab captions are Chinese in every language; in Chinese every control is.
        EXPECT_EQ(testenv::facesOf(chinese, dlg->tabMn->TabCapFont()), QStringList{QLatin1String(c.face)});
        // In English only the tab captions hold Chinese; the controls are checked in Chinese only.
        if (main.language != QLatin1String("en")) {
            for (QWidget *w : {static_cast<QWidget *>(dlg->cboRotate), static_cast<QWidget *>(dlg->lblRotateStr2),
                               static_cast<QWidget *>(dlg->cmdOkCancel[0]), static_cast<QWidget *>(dlg->optAudio[0])})
                EXPECT_EQ(testenv::facesOf(chinese, w->font()), QStringList{QLatin1String(c.face)})
                    << w->objectName().toStdString();
        }
        // English keeps Arial (its stand-in) for its text.
        if (main.language == QLatin1String("en")) {
            EXPECT_EQ(testenv::facesOf(QStringLiteral("OK"), dlg->cmdOkCancel[0]->font()), QStringList{"Liberation Sans"});
        }
    }
    main.language = QStringLiteral("en");
}

// The frame-rate box shows "same as the source" whole and from its start, the rotation
// box each of its items, in every language, and the picture beside them gives way.
TEST_F(FrmOptionsTest, FrameRateBoxShowsItsLongestItemWhole)
{
    for (const char *code : {"en", "tw", "gb"}) {
        SCOPED_TRACE(code);
        main.language = QLatin1String(code);
        ASSERT_TRUE(loadLanguageTable(main.language));
        dlg->applyLanguage();
        // The frame-rate list is rebuilt for a non-WMV target, so item 0 is the same-as-source
        // entry.
        dlg->setCboFpsItem(false);
        dlg->cboFps->setCurrentIndex(0);
        QLineEdit *edit = dlg->cboFps->lineEdit();
        ASSERT_EQ(edit->text(), lng[txt::SameAsSource]);
        // The text must fit the edit's width less 4 pixels of frame.
        EXPECT_LE(QFontMetrics(edit->font()).horizontalAdvance(edit->text()), edit->width() - 4);
        // The cursor at 0 shows the text from its start.
        EXPECT_EQ(edit->cursorPosition(), 0);
        EXPECT_LE(dlg->imgFun->geometry().right(), dlg->picOrvexTab[0]->width());
        // So does the rotation box every item of its list, the long quarter turns too.
        dlg->setCboRotateItem(false);
        for (int i = 0; i < dlg->cboRotate->count(); ++i) {
            dlg->cboRotate->setCurrentIndex(i);
            QStyleOptionComboBox opt;
            opt.initFrom(dlg->cboRotate);
            // The style is given the item's text, so the field rect is the one drawn for that
            // item.
            opt.currentText = dlg->cboRotate->currentText();
            const QRect field = dlg->cboRotate->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                                        QStyle::SC_ComboBoxEditField, dlg->cboRotate);
            EXPECT_LE(QFontMetrics(dlg->cboRotate->font()).horizontalAdvance(opt.currentText), field.width())
                << opt.currentText.toStdString();
        }
        EXPECT_LE(dlg->cboRotate->geometry().right(), dlg->picOrvexTab[0]->width());
        // The picture beside them gives way, or steps aside.
        for (QWidget *box : {static_cast<QWidget *>(dlg->cboFps), static_cast<QWidget *>(dlg->cboRotate)})
            EXPECT_TRUE(dlg->imgFun->isHidden() || dlg->imgFun->x() > box->geometry().right());
        dlg->tabMn->setTabNow(0);
        // A picture of the main page per language, saved when MAVRELL_SHOTS names a folder.
        saveShot(dlg, (QStringLiteral("options_main_page_") + main.language).toLatin1().constData());
    }
    main.language = QStringLiteral("en");
}
