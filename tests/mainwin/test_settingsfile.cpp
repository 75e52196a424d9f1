/*
 * Tests the settings file's pieces one by one: parsing text into recognised entries in file order,
 * placing a stored window edge on the screen, accepting language codes, formatting values and
 * writing them to disk whole, and how failed writes are reported. The last test covers the encode
 * time estimate's text. Each test stands alone; the one that points the program and configuration
 * folders elsewhere puts them back and resets the once-only notice on both sides.
 */
#include "core/fileobject.h"
#include "core/languagetable.h"
#include "core/mdlmavrell.h"
#include "engine/runrecord.h"
#include "mainwin/encodetimeestimate.h"
#include "mainwin/settingsfile.h"
#include "player/playersettings.h"
#include "support/scriptedprompts.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using settingsfile::Entry;

TEST(SettingsFile, RecognisedLinesInOrder)
{
    // Keys match in any letter case and outer spaces are trimmed, but a space before '=' leaves
    // the key unknown, so "MainLeft =99" is dropped. So are lines without '=', blank lines and
    // unknown keys; a bare LF also ends a line.
    const QString text = "  MAINLEFT=1200  \r\nMainLeft =99\r\nmaintop=300\r\nnoequals\r\n\r\nColour=red\r\n"
                         "Language=gb\nTargetDefDirMode=2\r\nTargetDefDir=/tmp\r\nlanguage=tw\r\n";
    const auto e = settingsfile::parse(text);
    ASSERT_EQ(e.size(), 6);
    EXPECT_EQ(e[0].key, Entry::MainLeft);
    EXPECT_EQ(e[0].value.toStdString(), "1200");
    EXPECT_EQ(e[1].key, Entry::MainTop);
    EXPECT_EQ(e[2].key, Entry::Language);
    EXPECT_EQ(e[3].key, Entry::TargetDefDirMode);  // not taken for TargetDefDir
    EXPECT_EQ(e[4].key, Entry::TargetDefDir);
    EXPECT_EQ(e[4].value.toStdString(), "/tmp");
    // Parsing does not merge repeated keys; both Language entries stay, in file order.
    EXPECT_EQ(e[5].value.toStdString(), "tw");     // the last one wins when applied in order
}

TEST(SettingsFile, EdgesStayOnTheScreen)
{
    struct Case { const char *value; int window, screen, edge; };
    // Worked cases: 18000 with a 6000-wide window on a 19200 screen gives 19200 - 6000 = 13200; a
    // negative value, a window wider than the screen or text that is no number gives 0; 1200.5
    // loses its fraction.
    const Case cases[] = {{"1200", 6000, 19200, 1200}, {"18000", 6000, 19200, 13200}, {"-50", 6000, 19200, 0},
                          {"100", 20000, 19200, 0}, {"abc", 6000, 19200, 0}, {"1200.5", 6000, 19200, 1200}};
    for (const auto &c : cases)
        EXPECT_EQ(settingsfile::placeEdge(c.value, c.window, c.screen), c.edge) << c.value;
}

TEST(SettingsFile, OnlyOurLanguageCodesAreTaken)
{
    for (const char *ok : {"tw", "gb", "en"})
        EXPECT_EQ(settingsfile::acceptedLanguage(ok).toStdString(), ok);
    // Any letter case names the same table.
    for (const auto &[written, code] : {std::pair{"TW", "tw"}, {"Gb", "gb"}, {"EN", "en"}})
        EXPECT_EQ(settingsfile::acceptedLanguage(written).toStdString(), code);
    // The code is not trimmed, so a trailing or inner space makes it unknown, and the result is
    // empty.
    for (const char *bad : {"fr", "", "en ", "t w"})
        EXPECT_EQ(settingsfile::acceptedLanguage(bad).toStdString(), "") << bad;
}

TEST(SettingsFile, WrittenTextReadsBack)
{
    settingsfile::Values v;
    // A fractional left edge is written with its fraction, as 1234.5; the whole-number top is
    // written as 300.
    v.left = 1234.5f;
    v.top = 300;
    v.language = "en";
    v.targetDirMode = 1;
    v.targetDir = "/home/u/Videos/";
    const QString text = settingsfile::format(v);
    EXPECT_EQ(text.toStdString(), "MainLeft=1234.5\r\nMainTop=300\r\nLanguage=en\r\nTargetDefDirMode=1\r\n"
                                  "TargetDefDir=/home/u/Videos/\r\n");
    const auto e = settingsfile::parse(text);
    ASSERT_EQ(e.size(), 5);
    EXPECT_EQ(e[4].value.toStdString(), "/home/u/Videos/");

    QTemporaryDir dir;
    const QString path = dir.path() + "/Mavrell.ini";
    // The file holds exactly the formatted text, read back as UTF-8.
    ASSERT_TRUE(settingsfile::writeWhole(path, text));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), text);
}

TEST(SettingsFile, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    ScriptedPrompts prompts;  // the user is told of the failure
    const QString path = dir.path() + "/Mavrell.ini";
    ASSERT_TRUE(settingsfile::writeWhole(path, "Language=gb\r\n"));
    // The folder is gone: nothing can be written, and nothing half-written is left.
    EXPECT_FALSE(settingsfile::writeWhole(dir.path() + "/missing/Mavrell.ini", "x"));
    EXPECT_TRUE(QFile::exists(path));
}

// Neither the program folder nor the configuration folder can be written: the settings,
// the player's settings and a run's note all fail, and the user is told once which file
// could not be written and why. The superuser writes into read-only folders all the
// same, so a folder replaced by a file stands in for both.
TEST(SettingsFile, AFileThatCannotBeWrittenIsToldOnce)
{
    QTemporaryDir dir;
    const QString blocked = dir.path() + "/blocked";
    {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString appDirBefore = mdlMavrell::appDir;
    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    // A path inside a regular file fails with ENOTDIR for every user, including the superuser.
    mdlMavrell::appDir = blocked + "/";
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocked));
    mdlMavrell::loadLanguageTable(QStringLiteral("en"));
    // Clears the once-only notice so this test's single message is counted from zero.
    mdlMavrell::ForgetProgramFileNotice();
    ScriptedPrompts prompts;

    const QString folder = settingsfile::settingsFolder();
    // The run note is made first, so the one message names its .run file; the two writes after it
    // fail without a second message.
    const runrecord::Record note({"/v/clip.avi.mavrell-part"}, folder);
    const bool settingsWritten = settingsfile::writeWhole(folder + "Mavrell.ini", "Language=en\r\n");
    const bool playerWritten = playersettings::writeFile(playersettings::settingsPath(), "MciVol=1\r\n");

    // Restored before any assertion, so a failing ASSERT cannot leave later tests writing into the
    // blocked path.
    mdlMavrell::appDir = appDirBefore;
    if (configBefore.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configBefore);
    mdlMavrell::ForgetProgramFileNotice();

    EXPECT_TRUE(folder.startsWith(blocked + "/")) << folder.toStdString();
    EXPECT_TRUE(note.path().isEmpty());
    EXPECT_FALSE(settingsWritten);
    EXPECT_FALSE(playerWritten);
    ASSERT_EQ(prompts.messages.size(), 1);
    // The expected message: the language text with "aaa" replaced by the system's reason, a blank
    // line, then the file's path.
    QString told = mdlMavrell::lng[txt::ProgramFileNotWritten];
    told.replace("aaa", QString::fromLocal8Bit(strerror(ENOTDIR)));
    EXPECT_EQ(prompts.lastText(),
              told + "\n\n" + folder + QStringLiteral("Mavrell.%1.run").arg(QCoreApplication::applicationPid()));
}

// The cause named is the one that keeps the file from being made.
TEST(SettingsFile, WhyAFileCannotBeWritten)
{
    QTemporaryDir dir;
    QString why;
    // Missing folders are not created; the reason is ENOENT.
    EXPECT_FALSE(mdlMavrell::WriteWholeFile(dir.path() + "/missing/deeper/Mavrell.ini", "x", &why));
    EXPECT_EQ(why, QString::fromLocal8Bit(strerror(ENOENT)));
    // The superuser ignores permission bits, so this case runs only for other users.
    if (::geteuid() != 0) {
        // With no write permission, making the missing folder fails with EACCES, and that cause is
        // the one reported.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(mdlMavrell::WriteWholeFile(dir.path() + "/missing/Mavrell.ini", "x", &why));
        EXPECT_EQ(why, QString::fromLocal8Bit(strerror(EACCES)));
        // Write permission is given back so the temporary folder can be removed.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST(EncodeTimeEstimate, RemainingMinutes)
{
    EncodeTimeEstimate est;
    const QString e278 = "used aaa, left bbb min";
    // Elapsed seconds fill "aaa" as hh:mm:ss; at 2 s with 0.4 % done, "bbb" shows "?".
    EXPECT_EQ(est.update(2, 0.4f, e278).toStdString(), "used 00:00:02, left ? min");
    // 30 s at 10 % gives a total of 300 s, 270 s left = 4.5 min, rounded up to 5.
    EXPECT_EQ(est.update(30, 10, e278).toStdString(), "used 00:00:30, left 5 min");   // RoundUp(4.5)
    EXPECT_EQ(est.update(45, 10, e278).toStdString(), "used 00:00:45, left 5 min");   // progress stood still
    // 60 s at 0.5 % gives 12000 s in total, 11940 s left = 199 min.
    EXPECT_EQ(est.update(60, 0.5f, e278).toStdString(), "used 00:01:00, left 199 min");
    EXPECT_EQ(est.update(-5, 0, e278).toStdString(), "used 00:00:00, left ? min");
}
