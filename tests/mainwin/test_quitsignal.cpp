// A quit signal (a logout, a shutdown) ends the program without a question, and keeps
// what closing the main window would have kept: the language and the player window's
// place chosen in this run are in the settings files afterwards.
// A program of its own: the signal's mark stays for the rest of the process.
#include "core/mdlmavrell.h"
#include "core/quitsignals.h"
#include "mainwin/application.h"
#include "mainwin/frmmain.h"
#include "player/frmplayer.h"
#include "player/playersettings.h"
#include "support/scriptedprompts.h"
#include "support/testenv.h"

#include <QFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(QuitSignal, TermKeepsTheLanguageAndThePlayersPlaceChosenInThisRun)
{
    testenv::ProgramDir prog;
    prog.activate();
    ScriptedPrompts prompts;
    const QString ini = prog.appDir() + QStringLiteral("Mavrell.ini");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Language=en\r\n");
    }
    FrmMain &w = frmMain();
    w.Form_Load();
    w.show();
    // The user picks another language and moves the player window.
    w.mnuLngTW_Click();
    FrmPlayer &player = frmPlayer();
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    player.move(200, 150);
    ASSERT_TRUE(QTest::qWaitFor([&player] { return player.pos() == QPoint(200, 150); }));
    const QPoint moved = player.geometry().topLeft();  // the inner corner is what is kept

    quitsignals::install();
    QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
    EXPECT_EQ(runProgramLoop(w), 128 + SIGTERM);
    EXPECT_TRUE(prompts.messages.isEmpty()) << "nobody is there to answer";
    EXPECT_TRUE(readText(ini).contains(QStringLiteral("Language=tw\r\n"))) << readText(ini).toStdString();
    EXPECT_FALSE(frmPlayerLoaded());
    const QString place = QStringLiteral("MainRect=%1,%2\r\n").arg(moved.x() * 15).arg(moved.y() * 15);
    EXPECT_TRUE(readText(playersettings::settingsPath()).contains(place))
        << readText(playersettings::settingsPath()).toStdString();
    destroyFrmMain();
}

} // namespace
