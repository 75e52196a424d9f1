// The notes of a run in the settings folder, and what the next start clears by them:
// only the run's own files of runs whose program is gone.
#include "engine/changingrate.h"
#include "engine/encodecommand.h"
#include "engine/encodeflow.h"
#include "engine/runrecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("partial");
}

void writeNote(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

QString firstLine(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QString();
}

// A process id that ran a moment ago and is gone now.
qint64 endedPid()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished();
    return p.processId() > 0 ? p.processId() : 999999;
}

TEST(RunRecord, TheRunsOwnNamesAlone)
{
    const QString target = QStringLiteral("/v/clip.mpg");
    EXPECT_TRUE(runrecord::isRunFileName(encodeflow::partPath(target)));
    EXPECT_TRUE(runrecord::isRunFileName(encodecommand::intermediatePath(target)));
    EXPECT_TRUE(runrecord::isRunFileName(changingrate::sourceCopyPath(target)));
    EXPECT_TRUE(runrecord::isRunFileName(encodecommand::subtitleCopyPath(target)));
    EXPECT_TRUE(runrecord::isRunFileName(encodecommand::shownCopyPath(target)));
    EXPECT_EQ(encodeflow::partPath(target), "/v/clip.mpg.mavrell-part");
    for (const char *other : {"/v/clip.mpg", "/v/.mavrell-part", "/v/clip.mavrell-part.mpg", "/v/clip.mpg.part"})
        EXPECT_FALSE(runrecord::isRunFileName(QString::fromLatin1(other))) << other;
}

// The names a run writes fit wherever the target's own name fits (255 bytes): a long
// one is cut at a character's start and marked by the whole name, so that two long
// targets sharing their beginning never share a run file; a short one is kept whole.
TEST(RunRecord, RunFileNamesFitWhereTheTargetsFits)
{
    const QString folder = QStringLiteral("/v/");
    const QString ending = QStringLiteral(".mavrell-video.vob");
    const QString threeBytes = QString::fromUtf8("影");
    struct Case {
        const char *what;
        QString name;
        bool whole;  // the target's name is kept whole
    } cases[] = {
        {"a short name", "clip.vob", true},
        {"just fits with the ending", QString(255 - 18 - 4, 'a') + ".vob", true},
        {"one byte more", QString(255 - 18 - 3, 'a') + ".vob", false},
        {"the longest name", QString(251, 'b') + ".vob", false},
        {"letters of three bytes", threeBytes.repeated(83) + ".vob", false},
    };
    QSet<QString> seen;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(QFile::encodeName(c.name).size(), 255);
        const QString path = runrecord::runFilePath(folder + c.name, ending);
        const QString name = path.mid(folder.size());
        EXPECT_TRUE(path.startsWith(folder));
        EXPECT_TRUE(name.endsWith(ending));
        EXPECT_LE(QFile::encodeName(name).size(), 255);
        EXPECT_EQ(path == folder + c.name + ending, c.whole);
        EXPECT_TRUE(runrecord::isRunFileName(path));
        // Whole characters only: the name reads back as it was written.
        EXPECT_EQ(QFile::decodeName(QFile::encodeName(name)), name);
        EXPECT_FALSE(name.contains(QChar::ReplacementCharacter));
        EXPECT_FALSE(seen.contains(path));
        seen.insert(path);
    }
    // Two long names that differ only after the cut.
    const QString common(250, 'c');
    EXPECT_NE(runrecord::runFilePath(folder + common + "1.vob", ending),
              runrecord::runFilePath(folder + common + "2.vob", ending));
    EXPECT_EQ(encodeflow::partPath(folder + common + "1.vob"), runrecord::runFilePath(folder + common + "1.vob", ".mavrell-part"));
}

// The claim on a run's file: made or emptied when taken, held against every other
// claim while it lives (flock locks each opening, so a second one in this process stands
// for another copy), and free again once the claim is gone; the next start's clearing
// leaves a held file alone, also when a note of a run that is gone names it.
TEST(RunRecord, AClaimHoldsTheFileForItsRun)
{
    QTemporaryDir settings, targets;
    const QString part = encodeflow::partPath(targets.filePath("x.avi"));
    touch(part);
    {
        const runrecord::Claim mine(part);
        ASSERT_EQ(mine.state(), runrecord::Claim::Claimed);
        EXPECT_EQ(QFileInfo(part).size(), 0) << "what an earlier run left is no result of this one";
        EXPECT_TRUE(runrecord::heldByLivingRun(part));
        const runrecord::Claim theirs(part);
        EXPECT_EQ(theirs.state(), runrecord::Claim::HeldByAnother);

        const QString dead = "boot=" + firstLine(QStringLiteral("/proc/sys/kernel/random/boot_id")) + "\npid="
                             + QString::number(endedPid()) + "\nstart=1\n";
        writeNote(settings.filePath("Mavrell.3001.run"), dead + "file=" + part + "\n");
        EXPECT_TRUE(runrecord::clearLeftovers(settings.path()).isEmpty());
        EXPECT_TRUE(QFile::exists(part));
    }
    EXPECT_FALSE(runrecord::heldByLivingRun(part));
    EXPECT_EQ(runrecord::Claim(part).state(), runrecord::Claim::Claimed);
    // A file that is not the run's kind of file is never taken over.
    const QString folder = encodeflow::partPath(targets.filePath("y.avi"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(runrecord::Claim(folder).state(), runrecord::Claim::Failed);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// Two users converting into one shared folder: another user's part can only be opened
// to read, and its lock is seen through that opening. A held one refuses the claim, a
// free one (its run is gone) is replaced, and one that cannot even be read is left alone
// as held. Acting as another user needs the superuser.
TEST(RunRecord, AnotherUsersPartInASharedFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs the superuser";
    QTemporaryDir targets;
    ASSERT_EQ(::chmod(QFile::encodeName(targets.path()).constData(), 0777), 0);
    const QString part = encodeflow::partPath(targets.filePath("shared.avi"));
    const auto asOther = [](const std::function<void()> &what) {
        ASSERT_EQ(::setresuid(65534, 65534, 0), 0);
        what();
        ASSERT_EQ(::setresuid(0, 0, 0), 0);
    };
    struct Case {
        const char *what;
        mode_t mode;
        bool held;  // the first user's run still holds it
        runrecord::Claim::State state;
        bool replaced;
    } cases[] = {
        {"a living run's part", 0644, true, runrecord::Claim::HeldByAnother, false},
        {"left by a run that is gone", 0644, false, runrecord::Claim::Claimed, true},
        {"one that cannot be read", 0600, false, runrecord::Claim::HeldByAnother, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(part);
        std::optional<runrecord::Claim> firstUser;
        if (c.held) {
            firstUser.emplace(part);
            ASSERT_EQ(firstUser->state(), runrecord::Claim::Claimed);
        } else {
            touch(part);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(part).constData(), c.mode), 0);
        struct stat before{};
        ASSERT_EQ(::stat(QFile::encodeName(part).constData(), &before), 0);
        runrecord::Claim::State state = runrecord::Claim::Failed;
        asOther([&] { state = runrecord::Claim(part).state(); });
        EXPECT_EQ(state, c.state);
        struct stat after{};
        ASSERT_EQ(::stat(QFile::encodeName(part).constData(), &after), 0);
        // Its owner tells (a new file may get the old one's inode number).
        EXPECT_EQ(after.st_uid, c.replaced ? 65534u : before.st_uid);
    }
    QFile::remove(part);
}

TEST(RunRecord, NoteLivesAsLongAsTheRun)
{
    QTemporaryDir settings, targets;
    const QString part = encodeflow::partPath(targets.filePath("a b.avi"));
    QString notePath;
    {
        const runrecord::Record note({part, QString(), targets.filePath("a b.avi")}, settings.path());
        notePath = note.path();
        ASSERT_FALSE(notePath.isEmpty());
        EXPECT_EQ(QFileInfo(notePath).fileName(),
                  QStringLiteral("Mavrell.%1.run").arg(QCoreApplication::applicationPid()));
        QFile f(notePath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains("\nfile=" + part + "\n")) << text.toStdString();
        EXPECT_FALSE(text.contains("a b.avi\n")) << "the target is no run file";
        // A start while this run goes on (another user's copy sharing the folder) leaves it.
        touch(part);
        EXPECT_TRUE(runrecord::clearLeftovers(settings.path()).isEmpty());
        EXPECT_TRUE(QFile::exists(part));
        EXPECT_TRUE(QFile::exists(notePath));
    }
    EXPECT_FALSE(QFile::exists(notePath));
}

TEST(RunRecord, TheNextStartClearsWhatRunsThatAreGoneLeft)
{
    QTemporaryDir settings, targets;
    const QString boot = firstLine(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    const QString ownPid = QString::number(QCoreApplication::applicationPid());
    struct Case {
        const char *what;
        QString header;  // boot, pid and start lines
        bool cleared;
    } cases[] = {
        {"the process is gone", "boot=" + boot + "\npid=" + QString::number(endedPid()) + "\nstart=1\n", true},
        {"another boot (a power cut), though the number is ours now", "boot=another-boot\npid=" + ownPid + "\nstart=1\n",
         true},
        {"the number is another process's now", "boot=" + boot + "\npid=" + ownPid + "\nstart=1\n", true},
        {"a copy that still runs", "boot=" + boot + "\npid=1\n", false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = targets.filePath(QStringLiteral("clip%1.vob").arg(++n));
        const QString part = encodeflow::partPath(target), intermediate = encodecommand::intermediatePath(target);
        touch(part);
        touch(intermediate);
        touch(target);  // the user's own file of that name, named in the note by mistake
        const QString note = settings.filePath(QStringLiteral("Mavrell.%1.run").arg(1000 + n));
        writeNote(note, c.header + "file=" + part + "\nfile=" + intermediate + "\nfile=" + target + "\n");
        const QStringList removed = runrecord::clearLeftovers(settings.path());
        EXPECT_EQ(removed, c.cleared ? QStringList({part, intermediate}) : QStringList());
        EXPECT_EQ(QFile::exists(part), !c.cleared);
        EXPECT_EQ(QFile::exists(note), !c.cleared);
        EXPECT_TRUE(QFile::exists(target));
        QFile::remove(note);
    }
    // Only notes named like the program's: its settings file is never read as one.
    const QString part = encodeflow::partPath(targets.filePath("x.avi"));
    touch(part);
    writeNote(settings.filePath("Mavrell.ini"), "pid=1\nfile=" + part + "\n");
    writeNote(settings.filePath("Mavrell.x.run"), "pid=1\nfile=" + part + "\n");
    EXPECT_TRUE(runrecord::clearLeftovers(settings.path()).isEmpty());
    EXPECT_TRUE(QFile::exists(part));
}

// Copy A (this process) converts big.avi to big.mpg while a note of a run that was
// killed names the same intermediate (the same target converted before); copy B starts:
// A's files stay. So do the files of a note another user wrote, and a file a note names
// by a relative path, which would be taken against whatever folder B starts in.
TEST(RunRecord, NothingALivingCopyWritesNorWhatAStrangeNoteNames)
{
    QTemporaryDir settings, targets;
    const QString dead = "boot=" + firstLine(QStringLiteral("/proc/sys/kernel/random/boot_id")) + "\npid="
                         + QString::number(endedPid()) + "\nstart=1\n";
    const QString target = targets.filePath("big.mpg");
    const QString intermediate = encodecommand::intermediatePath(target), part = encodeflow::partPath(target);
    touch(intermediate);
    const runrecord::Record copyA({part, intermediate}, settings.path());
    ASSERT_FALSE(copyA.path().isEmpty());
    // The same folder by another path.
    const QString linked = settings.filePath("linked");
    ASSERT_TRUE(QFile::link(targets.path(), linked));
    const QString others = targets.filePath("important.avi.mavrell-part");
    touch(others);
    const QString relative = targets.filePath("rel.avi.mavrell-part");
    touch(relative);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(targets.path()));
    struct Case {
        const char *what;
        QString named, file;
        bool anotherUser;
    } cases[] = {
        {"the living copy's intermediate", intermediate, intermediate, false},
        {"the same file by another path", linked + "/big.mpg.mavrell-video.vob", intermediate, false},
        {"a note of another user", others, others, true},
        {"a relative path", "rel.avi.mavrell-part", relative, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString note = settings.filePath(QStringLiteral("Mavrell.%1.run").arg(2000 + ++n));
        writeNote(note, dead + "file=" + c.named + "\n");
        // Only the superuser can give a file to another user.
        if (c.anotherUser && ::chown(QFile::encodeName(note).constData(), 65534, 65534) != 0) {
            EXPECT_NE(::geteuid(), 0u);
            QFile::remove(note);
            continue;
        }
        EXPECT_TRUE(runrecord::clearLeftovers(settings.path()).isEmpty());
        EXPECT_TRUE(QFile::exists(c.file));
        // A note of ours is done with; another user's is not ours to remove.
        EXPECT_EQ(QFile::exists(note), c.anotherUser);
        QFile::remove(note);
    }
    QDir::setCurrent(before);
    EXPECT_TRUE(QFile::exists(copyA.path()));
}

// A copy that has ended but whose status its parent has not taken yet (a zombie) runs no
// more: what its note names is cleared. A probe's folder is cleared of a probe's files
// only, and kept while anything else lies in it; a living copy's probe folder stays.
TEST(RunRecord, AnEndedCopyAndTheProbesFolders)
{
    QTemporaryDir settings, targets, temp;
    const QString boot = firstLine(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    const pid_t zombie = ::fork();
    if (zombie == 0)
        ::_exit(0);
    ASSERT_GT(zombie, 0);
    // Its stat says "Z" once it has ended.
    QString state;
    for (int i = 0; i < 200 && state != "Z"; ++i) {
        QThread::msleep(10);
        const QString stat = firstLine(QStringLiteral("/proc/%1/stat").arg(zombie));
        state = stat.mid(stat.lastIndexOf(')') + 2, 1);
    }
    ASSERT_EQ(state, "Z");
    const QString stat = firstLine(QStringLiteral("/proc/%1/stat").arg(zombie));
    const QString start = stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(19);
    const QString header = "boot=" + boot + "\npid=" + QString::number(zombie) + "\nstart=" + start + "\n";

    const QString part = encodeflow::partPath(targets.filePath("a.avi"));
    touch(part);
    const QString probe = temp.filePath("Mavrell-probe-abcdef"), shared = temp.filePath("Mavrell-probe-shared");
    const QString livingProbe = temp.filePath("Mavrell-probe-living");
    for (const QString &dir : {probe, shared, livingProbe}) {
        ASSERT_TRUE(QDir().mkpath(dir));
        touch(dir + "/frames.md5");
    }
    touch(shared + "/notes.txt");  // not a probe's
    writeNote(settings.filePath("Mavrell.3001.run"), header + "file=" + part + "\n");
    writeNote(settings.filePath("Mavrell.3002.probe.run"),
              header + "folder=" + probe + "\nfolder=" + shared + "\nfolder=" + livingProbe + "\n");
    const runrecord::Record living({}, settings.path(), "probe", {livingProbe});
    ASSERT_FALSE(living.path().isEmpty());

    QStringList removed = runrecord::clearLeftovers(settings.path());
    removed.sort();
    QStringList expected = {part, probe + "/frames.md5", probe, shared + "/frames.md5"};
    expected.sort();
    EXPECT_EQ(removed.join(' ').toStdString(), expected.join(' ').toStdString());
    EXPECT_TRUE(QFile::exists(shared + "/notes.txt"));
    EXPECT_TRUE(QFile::exists(livingProbe + "/frames.md5"));
    EXPECT_EQ(QDir(settings.path()).entryList(QDir::Files).join(' '), QFileInfo(living.path()).fileName());
    ::waitpid(zombie, nullptr, 0);
}

} // namespace
