// The player window under a real window manager (openbox), which puts a frame round it:
// closed and opened again, normal or maximized, the window comes back where it was; kept
// on top from the start, it plays.
#include "player/frmplayer.h"
#include "core/mdlmavrell.h"
#include "player/playersettings.h"
#include "support/mediaprobe.h"
#include "support/testenv.h"
#include "support/windowmanager.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString settingsText()
{
    QFile f(playersettings::settingsPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The window shown and framed by the window manager.
FrmPlayer &shownPlayer()
{
    FrmPlayer &w = frmPlayer();
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(QTest::qWaitFor([&] { return testenv::frameCorner(w.winId()).has_value(); }, 3000)) << "no frame came";
    return w;
}

// Whether the frame stands at `at` on the screen.
bool frameAt(const FrmPlayer &w, QPoint at)
{
    return QTest::qWaitFor([&] { return testenv::frameCorner(w.winId()) == at; }, 3000);
}

class PlayerUnderAWindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(wm.ready()) << "openbox is not installed or did not start";
        testenv::placeholderTexts();
        dir.activate();
    }
    testenv::WindowManager wm;
    testenv::ProgramDir dir;
};

} // namespace

TEST_F(PlayerUnderAWindowManager, ReopensWhereItWasNormalOrMaximized)
{
    // Put where the user leaves it (Qt's move goes by a frame it may not know yet).
    FrmPlayer *w = &shownPlayer();
    const QRect placed(QPoint(300, 300), w->size());
    w->setGeometry(placed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->geometry() == placed; }, 3000));
    // The frame's corner once the window manager has put the inner area there too: read
    // after the inner area is seen there, as a frame read before it may still be the old one.
    QPoint corner;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (testenv::innerCorner(w->winId()) != placed.topLeft())
                return false;
            const std::optional<QPoint> at = testenv::frameCorner(w->winId());
            corner = at.value_or(QPoint());
            return at && *at != placed.topLeft();
        },
        3000));

    QString written;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round == 2) {
            w->setWindowState(Qt::WindowMaximized);
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->isMaximized() && w->geometry() != placed; }, 3000));
        }
        unloadFrmPlayer();
        if (round == 0)
            written = settingsText();
        else
            EXPECT_EQ(settingsText(), written);  // the same place, written again
        w = &shownPlayer();
        EXPECT_TRUE(frameAt(*w, corner)) << testenv::frameCorner(w->winId()).value_or(QPoint(-1, -1)).x() << ","
                                         << testenv::frameCorner(w->winId()).value_or(QPoint(-1, -1)).y();
        EXPECT_EQ(w->geometry(), placed);
    }
    unloadFrmPlayer();
}

namespace {

// The window manager's states of the top-level window w (_NET_WM_STATE), as xprop prints them.
QString wmStates(WId w)
{
    QString out;
    testenv::runX11Tool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w), QStringLiteral("_NET_WM_STATE")},
                        &out);
    return out;
}

} // namespace

// "Always on top" saved from an earlier run: the window opens above the others and
// plays to the end, the picture drawn into the window the tool was handed.
TEST_F(PlayerUnderAWindowManager, LoadedAlwaysOnTopPlaysAClipToItsEnd)
{
    dir.silentPlayer();
    const QString clip = testenv::fixture(QStringLiteral("mpeg4.avi"));  // 3 s
    {
        QFile ini(playersettings::settingsPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("TopMost=True\r\n");
    }

    FrmPlayer &w = frmPlayer();
    ASSERT_TRUE(w.mnuTopMost->isChecked());
    showPlayerAndPlay(clip);
    ASSERT_EQ(w.myStatus, MPlayer::Playing) << w.lblFnName->text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return wmStates(w.winId()).contains(QLatin1String("_NET_WM_STATE_ABOVE")); }, 3000))
        << wmStates(w.winId()).toStdString();
    // Played to the end: the picture showed and the time went on to the last second.
    int colours = 0;
    QString lastTime;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            colours = std::max(colours, testenv::pictureColours(testenv::onScreen(w.picPlayer)));
            if (w.myStatus == MPlayer::Playing)
                lastTime = w.lblCurTime->text();
            return w.myStatus == MPlayer::Stopped;
        },
        20000));
    EXPECT_GT(colours, 8) << "no picture";
    // The last time shown while playing is the clip's last second or its very end.
    EXPECT_TRUE(lastTime == QStringLiteral("00:02") || lastTime == QStringLiteral("00:03")) << lastTime.toStdString();
    EXPECT_EQ(w.lblFnName->text(), mdlMavrell::lng[txt::PlayingEnded]);

    // Unticked, the window manager lets it go under others again.
    w.mnuTopMost->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !wmStates(w.winId()).contains(QLatin1String("_NET_WM_STATE_ABOVE")); }, 3000))
        << wmStates(w.winId()).toStdString();
    unloadFrmPlayer();
}
