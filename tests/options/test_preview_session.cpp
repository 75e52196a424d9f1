// The options dialog's preview with the real player tool (no picture, no sound): the
// position advances, pause holds it, a seek moves it, the end of the file closes an
// open range and stops, a tool that cannot show video is reported, and unloading the
// dialog ends the player.
#include "controls/stylebutton.h"
#include "core/console.h"
#include "core/mdlmavrell.h"
#include "coregui/drawing.h"
#include "coregui/jobstate.h"
#include "options/frmoptions.h"
#include "player/frmplayer.h"
#include "support/scriptedprompts.h"
#include "support/testenv.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <signal.h>

using namespace mdlMavrell;

namespace {

// The note over the picture as one text (it is broken into lines of the picture's width).
QString noteText(FrmOptions &dlg)
{
    return dlg.lblPlayerNote->text().remove(QLatin1Char('\n'));
}

// Each test gets a fresh program folder whose tool slot 1 holds a script, a scripted prompt
// collector whose messages most tests expect to stay empty, and a teardown that unloads the dialog
// even after a failed ASSERT, so no player from one test runs into the next.
class PreviewSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::placeholderTexts();
        dir.activate();
        // The script passes every argument on to mplayer and adds null video and audio outputs, so
        // real status lines come back with no window or sound; tests that need another tool call
        // fakeTool again for the same slot.
        dir.fakeTool(1, "exec /usr/bin/mplayer \"$@\" -vo null -ao null\n");
        // Cleared so no source from an earlier test leaks in; dialogFor fills it again.
        jobstate::sourceInfo = {};
        jobstate::jobSettings.targetFormat = QStringLiteral("XviD");
        jobstate::jobSettings.targetExt = QStringLiteral("avi");
    }
    void TearDown() override { unloadFrmOptions(); }

    // A source as the probe would describe it.
    FrmOptions &dialogFor(float length)
    {
        // A 320 x 240 AVI of the given length, so the total time label and the end-of-file checks
        // follow from this one number.
        jobstate::sourceInfo = testenv::sampleSource(320, 240, length, "avi");
        FrmOptions &dlg = frmOptions();
        // Seconds per pixel of the track, taken after the dialog exists because the width comes
        // from its slider. For example, a length of 20 on a 200-pixel track gives 0.1 s per pixel,
        // which turns slider clicks into seconds.
        jobstate::previewState.secPerSliderUnit = length / float(dlg.imgSliderBG->width());
        return dlg;
    }

    testenv::ProgramDir dir;
    ScriptedPrompts prompts;
};

TEST_F(PreviewSession, PlaysPausesSeeksAndEndsWithTheDialog)
{
    const QString clip = testenv::fixture(QStringLiteral("long.avi"));
    FrmOptions &dlg = dialogFor(20);
    // Starts at 0 s; an active tmrCheck is the dialog's sign that it is polling the player.
    dlg.newPlay(clip, 0);
    ASSERT_TRUE(dlg.tmrCheck.isActive());
    EXPECT_EQ(dlg.picPlayerTag, QStringLiteral("Play"));
    // Formatted from the length of 20 passed to dialogFor, not read from the file.
    EXPECT_EQ(dlg.lblTotalTime->text(), QStringLiteral("00:00:20"));
    ASSERT_TRUE(mdlConsole::IsRunning());

    // Up to 10 s for the first status line, because the player must start and decode before any
    // position arrives.
    ASSERT_TRUE(QTest::qWaitFor([] { return jobstate::previewState.previewPos > 0.5f; }, 10000)) << "no position from the player";
    EXPECT_FALSE(dlg.lblCurTime->text().isEmpty());
    // Playing: pressing play again changes nothing.
    dlg.lblPlay_Click();
    EXPECT_EQ(dlg.picPlayerTag, QStringLiteral("Play"));

    dlg.lblPause_Click();
    EXPECT_EQ(dlg.picPlayerTag, QStringLiteral("Pause"));
    QTest::qWait(700);  // a couple of polls for the last status line
    const float held = jobstate::previewState.previewPos;
    QTest::qWait(700);
    // Some jitter is allowed, because the last status line before the pause may still arrive
    // between the two reads.
    EXPECT_NEAR(jobstate::previewState.previewPos, held, 0.15) << "paused preview still moves";

    // Ten seconds forward while paused: the picture steps to the new place and stays paused.
    dlg.lblForward_Click();
    // Only more than six seconds on is required, which leaves room for where the player's seek
    // actually lands.
    ASSERT_TRUE(QTest::qWaitFor([&] { return jobstate::previewState.previewPos > held + 6; }, 8000)) << jobstate::previewState.previewPos;
    EXPECT_EQ(dlg.picPlayerTag, QStringLiteral("Pause"));

    dlg.lblPlay_Click();
    EXPECT_EQ(dlg.picPlayerTag, QStringLiteral("Play"));

    // The pid is read while the child still runs, so it can be checked after the dialog is gone.
    const qint64 pid = mdlConsole::ChildPid();
    ASSERT_GT(pid, 0);
    unloadFrmOptions();
    EXPECT_FALSE(mdlConsole::IsRunning());
    // kill with signal 0 sends nothing and only tests whether the process exists; a non-zero
    // return means it has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(pid_t(pid), 0) != 0; }, 3000)) << "player still runs";
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.lastText().toStdString();
}

TEST_F(PreviewSession, TheEndOfTheFileClosesAnOpenRangeAndStops)
{
    const QString clip = testenv::fixture(QStringLiteral("mpeg4.avi"));
    // A 3 s length, so the end of the file comes within the wait below.
    FrmOptions &dlg = dialogFor(3);
    dlg.newPlay(clip, 0);
    ASSERT_TRUE(dlg.tmrCheck.isActive());
    ASSERT_TRUE(QTest::qWaitFor([] { return jobstate::previewState.previewPos > 0.3f; }, 10000));
    // Sets only the start mark at the current position; the empty end tag checked next means the
    // range is open.
    dlg.lblMark_Click(0);
    const float start = jobstate::previewState.previewPos;
    EXPECT_FALSE(dlg.lblMark[0]->Tag().isEmpty());
    EXPECT_TRUE(dlg.lblMark[1]->Tag().isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.tmrCheck.isActive(); }, 10000)) << "the preview did not stop";
    // The end mark is filled from the last position seen, so it must lie after the start and no
    // later than the 3 s length.
    const float end = dlg.lblMark[1]->Tag().toFloat();
    EXPECT_GT(end, start);
    EXPECT_LE(end, 3.0f);
    // At the end the time label is cleared and the transport returns to Pause, while the range bar
    // stays shown.
    EXPECT_TRUE(dlg.lblCurTime->text().isEmpty());
    EXPECT_EQ(dlg.picPlayerTag, QStringLiteral("Pause"));
    EXPECT_FALSE(dlg.shpScope->isHidden());
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.lastText().toStdString();
}

// A player that ends without its closing line (killed, crashed, or gone between two
// polls) ended the play all the same: the open range ends at the last position.
TEST_F(PreviewSession, APlayerGoneWithoutItsClosingLineClosesAnOpenRangeToo)
{
    // Prints four status lines at 0.5 to 2.0 s, each ended by a carriage return as mplayer does,
    // then exits with no closing line; printf turns %% into a literal percent sign.
    dir.fakeTool(1, "for t in 0.5 1.0 1.5 2.0; do\n"
                    "  printf 'A:   %s V:   %s A-V:  0.000 ct:  0.000  10/ 10  1%%  0%%  0.3%% 0 0 \\r' $t $t\n"
                    "  sleep 0.3\n"
                    "done\n");
    FrmOptions &dlg = dialogFor(3);
    dlg.newPlay(testenv::fixture(QStringLiteral("mpeg4.avi")), 0);
    ASSERT_TRUE(dlg.tmrCheck.isActive());
    ASSERT_TRUE(QTest::qWaitFor([] { return jobstate::previewState.previewPos > 0.3f; }, 10000));
    dlg.lblMark_Click(0);
    const float start = jobstate::previewState.previewPos;

    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.tmrCheck.isActive(); }, 10000)) << "the preview did not stop";
    EXPECT_GT(dlg.lblMark[1]->Tag().toFloat(), start);
    // 2.0 is the last position the script prints, so the end mark can be no later than that.
    EXPECT_LE(dlg.lblMark[1]->Tag().toFloat(), 2.0f);
    EXPECT_FALSE(dlg.shpScope->isHidden());
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.lastText().toStdString();
}

TEST_F(PreviewSession, PauseWithoutAPreviewStartsOnTheFirstFrame)
{
    const QString clip = testenv::fixture(QStringLiteral("long.avi"));
    FrmOptions &dlg = dialogFor(20);
    // A source is set without newPlay, so the pause button must start the player itself.
    dlg.previewSource = clip;
    dlg.lblPause_Click();
    ASSERT_TRUE(dlg.tmrCheck.isActive());
    EXPECT_EQ(dlg.picPlayerTag, QStringLiteral("Pause"));
    QTest::qWait(1500);
    // After 1.5 s the position must still be near the first frame; a player that began playing
    // would be past 0.5 by then.
    EXPECT_LT(jobstate::previewState.previewPos, 0.5f) << "a preview started paused plays on";
    EXPECT_TRUE(mdlConsole::IsRunning());
}

TEST_F(PreviewSession, APausedSeekBeforePlaybackBeginsShowsItsTime)
{
    const QString clip = testenv::fixture(QStringLiteral("long.avi"));
    FrmOptions &dlg = dialogFor(20);
    dlg.previewSource = clip;
    dlg.lblPause_Click();
    ASSERT_TRUE(dlg.tmrCheck.isActive());
    // At once, before the player has shown anything: a click a quarter along the track.
    dlg.imgSliderBG_MouseUp(1, dlg.imgSliderBG->width() / 4.0);
    ASSERT_TRUE(QTest::qWaitFor([] { return jobstate::previewState.previewPos > 3.5f; }, 5000)) << jobstate::previewState.previewPos;
    EXPECT_NEAR(jobstate::previewState.previewPos, 5.0f, 1.0f);
    // The "00:00:0" prefix fits only single-digit seconds, which the 4 to 6 s window above
    // guarantees.
    EXPECT_EQ(dlg.lblCurTime->text(), QStringLiteral("00:00:0") + QString::number(int(jobstate::previewState.previewPos)));
    EXPECT_EQ(dlg.picPlayerTag, QStringLiteral("Pause"));
}

TEST_F(PreviewSession, BigScreenBorrowsThePlayerWindowAndComesBack)
{
    const QString clip = testenv::fixture(QStringLiteral("long.avi"));
    lng[txt::PlayingTakenOver] = QStringLiteral("Playing taken over by the settings window aaa");
    FrmOptions &dlg = dialogFor(20);
    // State 2 before newPlay makes the preview open straight in the big player window, which
    // playerMode 2 confirms.
    dlg.lbl2BigScreen->setButtonState(2);
    dlg.newPlay(clip, 0);
    ASSERT_TRUE(dlg.tmrCheck.isActive());
    ASSERT_TRUE(frmPlayerLoaded());
    EXPECT_EQ(jobstate::previewState.playerMode, 2);
    FrmPlayer &big = frmPlayer();
    // The video goes to the big window's picture box instead of the dialog's own.
    EXPECT_EQ(dlg.videoWindow(), big.picPlayer);
    EXPECT_FALSE(big.mnuOpen->isEnabled());
    EXPECT_FALSE(big.mnuExplorer->isEnabled());
    EXPECT_FALSE(big.mnuShowHideMain->isEnabled());
    EXPECT_TRUE(big.mnuKeepDef->isEnabled());
    EXPECT_TRUE(big.picHsb2->isHidden());
    // The caption shows whole.
    EXPECT_TRUE(big.lblFnName->text().startsWith(QStringLiteral("Playing taken over by")));
    // A label at least as wide as its size hint shows the long caption set above without clipping.
    EXPECT_GE(big.lblFnName->width(), big.lblFnName->sizeHint().width());
    ASSERT_TRUE(QTest::qWaitFor([] { return jobstate::previewState.previewPos > 2.2f; }, 10000));

    // Back into the dialog: the player window goes, the preview starts again a little
    // before where it was, and the knob stays.
    const float was = jobstate::previewState.previewPos;
    // The knob's x is taken before switching back, so moving it on restart would show as a change.
    const int knob = dlg.imgSlider->x();
    dlg.lbl2BigScreen->setButtonState(0);
    dlg.lbl2BigScreen_Click();
    EXPECT_FALSE(frmPlayerLoaded());
    EXPECT_EQ(jobstate::previewState.playerMode, 0);
    ASSERT_TRUE(dlg.tmrCheck.isActive());
    EXPECT_EQ(dlg.videoWindow(), dlg.picPlayer);
    EXPECT_EQ(dlg.imgSlider->x(), knob);
    ASSERT_TRUE(QTest::qWaitFor([] { return jobstate::previewState.previewPos > 0; }, 10000));
    // The restart begins a little before the old place, so 3.5 s of slack is allowed below the
    // last position read.
    EXPECT_GT(jobstate::previewState.previewPos, was - 3.5f);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.lastText().toStdString();
}

TEST_F(PreviewSession, AStartMarkAloneSurvivesARestart)
{
    const QString clip = testenv::fixture(QStringLiteral("long.avi"));
    FrmOptions &dlg = dialogFor(20);
    // Shown so the marks and transport can be clicked with real mouse events instead of calling
    // their handlers.
    dlg.show();
    dlg.newPlay(clip, 0);
    ASSERT_TRUE(QTest::qWaitFor([] { return jobstate::previewState.previewPos > 1.5f; }, 10000));
    QTest::mouseClick(dlg.lblMark[0], Qt::LeftButton);
    const QString start = dlg.lblMark[0]->Tag();
    ASSERT_FALSE(start.isEmpty());
    // Checked after each restart: the start tag is unchanged, the end tag stays empty and the
    // range bar stays visible.
    auto markKept = [&](const char *after) {
        EXPECT_EQ(dlg.lblMark[0]->Tag(), start) << after;
        EXPECT_TRUE(dlg.lblMark[1]->Tag().isEmpty()) << after;
        EXPECT_FALSE(dlg.shpScope->isHidden()) << after;
    };

    // Stop, then Play: the preview starts from 0 again, behind the mark.
    QTest::mouseClick(dlg.lblStop, Qt::LeftButton);
    ASSERT_FALSE(dlg.tmrCheck.isActive());
    QTest::mouseClick(dlg.lblPlay, Qt::LeftButton);
    ASSERT_TRUE(dlg.tmrCheck.isActive());
    ASSERT_TRUE(QTest::qWaitFor([] { return jobstate::previewState.previewPos > 0.2f; }, 10000));
    // A restart from 0 puts the position behind the mark; the mark must still not be dropped.
    EXPECT_LT(jobstate::previewState.previewPos, start.toFloat());
    markKept("stop and play");

    // Big screen and back: each switch restarts the preview a little earlier.
    dlg.lbl2BigScreen->setButtonState(2);
    dlg.lbl2BigScreen_Click();
    ASSERT_EQ(jobstate::previewState.playerMode, 2);
    QTest::qWait(700);
    markKept("big screen");
    dlg.lbl2BigScreen->setButtonState(0);
    dlg.lbl2BigScreen_Click();
    ASSERT_TRUE(dlg.tmrCheck.isActive());
    QTest::qWait(700);
    markKept("back from the big screen");
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.lastText().toStdString();
}

TEST_F(PreviewSession, AScreenshotLandsInTheSourceFolderAndIsNamedOnThePicture)
{
    QTemporaryDir folder;
    // The comma and space in the name test that such a path reaches the tool and the note intact.
    const QString clip = folder.path() + QStringLiteral("/clip, one.avi");
    ASSERT_TRUE(QFile::copy(testenv::fixture(QStringLiteral("long.avi")), clip));
    const QString before = QDir::currentPath();
    // Notes as long as the real ones: they show whole, name and all.
    lng[txt::SavingEveryPicture] = QStringLiteral("Saving every picture, which can make many files; press the scissors to stop. File name --> ");
    lng[txt::SavingSingleScreenshot] = QStringLiteral("Saving a single screenshot. File name --> ");
    // The note must fit inside the picture's width, stay within its right edge and be tall enough
    // for its wrapped lines.
    auto noteFits = [&](FrmOptions &dlg) {
        const QSize hint = dlg.lblPlayerNote->sizeHint();
        EXPECT_LE(hint.width(), dlg.picPlayer->width()) << noteText(dlg).toStdString();
        EXPECT_LE(dlg.lblPlayerNote->geometry().right(), dlg.picPlayer->width());
        EXPECT_GE(dlg.lblPlayerNote->height(), hint.height());
    };
    FrmOptions &dlg = dialogFor(20);
    dlg.newPlay(clip, 0);
    EXPECT_EQ(QDir::currentPath(), before);  // only the tool works in the source's folder
    ASSERT_TRUE(QTest::qWaitFor([] { return jobstate::previewState.previewPos > 0.3f; }, 10000));
    dlg.lblSrceenshot_MouseUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return noteText(dlg).startsWith(lng[txt::SavingSingleScreenshot]); }, 5000))
        << noteText(dlg).toStdString();
    // Whatever follows the note's prefix is the file name the player reported; it must exist in
    // the clip's folder.
    const QString name = noteText(dlg).mid(lng[txt::SavingSingleScreenshot].size());
    EXPECT_TRUE(name.endsWith(QStringLiteral(".png"))) << name.toStdString();
    EXPECT_TRUE(QFile::exists(folder.path() + QLatin1Char('/') + name)) << name.toStdString();
    noteFits(dlg);

    // Continuous pictures: on with the latch, off again, and the preview stops on that frame.
    dlg.lblCut2Pic->setButtonState(2);
    dlg.lblCut2Pic_MouseDown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return noteText(dlg).startsWith(lng[txt::SavingEveryPicture]); }, 5000));
    EXPECT_TRUE(noteText(dlg).endsWith(QStringLiteral(".png"))) << noteText(dlg).toStdString();
    noteFits(dlg);
    dlg.lblCut2Pic->setButtonState(0);
    dlg.lblCut2Pic_MouseDown();
    EXPECT_EQ(dlg.picPlayerTag, QStringLiteral("Pause"));
    // The tag empties once the player's last report on the pictures has arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.lblCut2Pic->Tag().isEmpty(); }, 5000)) << "no last report";
    // Counted once the pictures are off, then counted again 700 ms later: a larger count means
    // saving went on.
    const int pictures = int(QDir(folder.path()).entryList({QStringLiteral("*.png")}).size());
    EXPECT_GT(pictures, 2);
    QTest::qWait(700);
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.png")}).size(), pictures) << "pictures go on";
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.lastText().toStdString();
}

TEST_F(PreviewSession, AnAnimatedGifRunsOnItsFrameCounterAndEndsWithoutFailure)
{
    const QString gif = testenv::fixture(QStringLiteral("anim.gif"));  // 10 frames
    FrmOptions &dlg = dialogFor(1);
    // Ten frames at 10 fps give the 1 s length, which bounds the highest position seen.
    jobstate::sourceInfo.srcFps = 10;
    jobstate::sourceInfo.gifFrames = 10;
    dlg.newPlay(gif, 0);
    ASSERT_TRUE(dlg.tmrCheck.isActive());
    // This tag marks polling by the GIF's frame counter instead of by time.
    EXPECT_EQ(dlg.tmrCheckTag, QStringLiteral("ani_gif"));
    float seen = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The highest value is kept because the position may be reset when the preview stops.
        seen = std::max(seen, jobstate::previewState.previewPos);
        return !dlg.tmrCheck.isActive();
    }, 8000));
    EXPECT_GT(seen, 0.1f);
    EXPECT_LE(seen, 1.0f);

    // The tool knows no length of a GIF: its end is still no failure.
    jobstate::sourceInfo.srcLength = 0;
    dlg.newPlay(gif, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.tmrCheck.isActive(); }, 8000));
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.lastText().toStdString();
}

TEST_F(PreviewSession, AToolThatCannotShowVideoIsReported)
{
    // Prints the failure and then keeps running for 30 s, so a player that is no longer running
    // afterwards shows that the dialog ended it.
    dir.fakeTool(1, "echo 'FATAL: Cannot initialize video driver.'\nexec sleep 30\n");
    FrmOptions &dlg = dialogFor(20);
    dlg.newPlay(testenv::fixture(QStringLiteral("mpeg4.avi")), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.tmrCheck.isActive(); }, 5000));
    // Exactly one prompt with the failure text: the report is given once.
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.lastText(), lng[txt::PlayingFailed]);
    EXPECT_FALSE(mdlConsole::IsRunning());
}

TEST_F(PreviewSession, AToolThatEndsBeforePlayingIsReportedAndAMissingToolNamed)
{
    // Length unknown and the tool ends at once: nothing was played.
    dir.fakeTool(1, "echo 'Exiting... (End of file)'\n");
    // Length 0, so the dialog cannot tell that a play took place from time alone.
    FrmOptions &dlg = dialogFor(0);
    dlg.newPlay(testenv::fixture(QStringLiteral("mpeg4.avi")), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.tmrCheck.isActive(); }, 5000));
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.lastText(), lng[txt::PlayingFailed]);

    // With the tool file gone, newPlay must not start polling and must show the note naming the
    // missing path instead.
    QFile::remove(dir.pluginPath(1));
    dlg.newPlay(testenv::fixture(QStringLiteral("mpeg4.avi")), 0);
    EXPECT_FALSE(dlg.tmrCheck.isActive());
    EXPECT_FALSE(dlg.lblPlayerNote->isHidden());
    EXPECT_TRUE(noteText(dlg).contains(dir.pluginPath(1))) << noteText(dlg).toStdString();
}

} // namespace
