// Why a job cannot run or did not work, told with its cause and path before or when
// it happens, and nothing that looks like a result left behind: fake encoders for the
// causes before the run and a folder that goes away, a real small drive for a full one.
#include "engine/encodejob.h"
#include "engine/runrecord.h"
#include "engine/testjob.h"
#include "support/scriptedprompts.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace mdlMavrell;
using encodeflow::Outcome;

namespace {

// Sets or clears a flag of the file system on a file or folder: unchangeable
// (FS_IMMUTABLE_FL) or append only (FS_APPEND_FL).
bool setFileFlag(const QString &path, int flag, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | flag) : (flags & ~flag);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

bool setUnchangeable(const QString &path, bool on) { return setFileFlag(path, FS_IMMUTABLE_FL, on); }

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A small tmpfs of its own (the superuser only; false where it cannot be mounted).
bool mountSmallDrive(const QString &dir, const char *options)
{
    return ::geteuid() == 0 && ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options) == 0;
}

class Failures : public ::testing::Test {
protected:
    void SetUp() override
    {
        src = tmp.path() + "/in.avi";
        ASSERT_TRUE(encodetest::standInJob(programDir, src));
        // An encoder that logs its start, writes to the file after "-o" and then runs on.
        programDir.fakeTool(2, "out=''; prev=''; for a; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
                               "echo $$ >> '" + QFile::encodeName(log()) + "'\n"
                               "head -c 4000 /dev/zero > \"$out\"\n"
                               "while true; do printf 'Pos:   1.0s   25f\\r'; sleep 0.1; done\n");
    }
    void TearDown() override
    {
        if (!mounted.isEmpty())
            ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
    }
    QString log() const { return tmp.path() + "/log"; }
    bool toolRan() const { return QFile::exists(log()); }

    testenv::ProgramDir programDir;
    QTemporaryDir tmp;
    QString src, mounted;
    encodetest::RecordingWindow window;
    ScriptedPrompts prompts;
};

// Each cause found before the encoder starts: its message names the cause and the
// path, no tool runs, and nothing is written.
TEST_F(Failures, CausesFoundBeforeTheRun)
{
    const QString folderTarget = tmp.path() + "/a folder.avi";
    ASSERT_TRUE(QDir().mkpath(folderTarget));
    const QString longName = tmp.path() + "/" + QString(252, QLatin1Char('n')) + ".avi";
    const QString noFolder = tmp.path() + "/gone";
    const QString lockedTool = programDir.pluginPath(3);
    struct Case {
        const char *what;
        QString dst;
        int entry;
        QString path;
        std::function<void()> arrange, undo;
    } cases[] = {
        {"target is a folder", folderTarget, txt::TargetIsFolder, folderTarget, {}, {}},
        {"target name too long", longName, txt::TargetNameTooLong, longName, {}, {}},
        {"target folder missing", noFolder + "/out.avi", txt::TargetFolderMissing, noFolder, {}, {}},
        // The tool is a link to the system's program: it is replaced, never changed.
        {"tool not executable", tmp.path() + "/out.avi", txt::ToolNotExecutable, lockedTool,
         [&] {
             QFile::remove(lockedTool);
             QFile plain(lockedTool);
             plain.open(QIODevice::WriteOnly);
             plain.write("#!/bin/sh\n");
             plain.close();
             plain.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
         },
         [&] {
             QFile::remove(lockedTool);
             QFile::link("/usr/bin/ffmpeg", lockedTool);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.arrange)
            c.arrange();
        prompts.messages.clear();
        const auto r = encodetest::convert(src, c.dst, window);
        if (c.undo)
            c.undo();
        EXPECT_EQ(r.outcome, Outcome::Failed);
        EXPECT_EQ(r.problem.entry, c.entry);
        ASSERT_EQ(prompts.messages.size(), 1);
        EXPECT_EQ(prompts.lastText(), lng[c.entry] + "\n\n" + c.path);
        EXPECT_FALSE(toolRan());
    }
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "only the source is there";
}

// Another copy of the program converting to the same target (another display, another
// user's copy sharing the folder) holds the file its tools write: this job is refused
// with that cause and the target before any tool starts, and the other copy's file is
// left as it is. The other copy is a process of its own holding the lock as a claim does.
TEST_F(Failures, TargetAnotherCopyWritesIsRefused)
{
    const QString dst = tmp.path() + "/out.avi";
    const QString part = encodeflow::partPath(dst);
    const QByteArray theirs = "the other copy's unfinished result";
    ASSERT_TRUE(writeFile(part, theirs));
    const QString ready = tmp.path() + "/held";
    QProcess other;
    // One process that holds the lock until it ends, as a copy of the program does.
    other.start("sh", {"-c", "exec 9<>\"$1\" && flock -x 9 && touch \"$2\" && exec sleep 30", "sh", part, ready});
    ASSERT_TRUE(other.waitForStarted());
    for (int i = 0; i < 100 && !QFile::exists(ready); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(ready));
    EXPECT_TRUE(runrecord::heldByLivingRun(part));

    const auto r = encodetest::convert(src, dst, window);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.problem.entry, txt::TargetBeingWritten);
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.lastText(), lng[txt::TargetBeingWritten] + "\n\n" + dst);
    EXPECT_FALSE(toolRan());
    EXPECT_EQ(contents(part), theirs);
    EXPECT_FALSE(QFile::exists(dst));

    // Once that copy has ended, what it left is no one's: the next job writes it anew.
    other.kill();
    other.waitForFinished();
    EXPECT_FALSE(runrecord::heldByLivingRun(part));
    prompts.messages.clear();
    QFile::remove(ready);
    programDir.fakeTool(2, "out=''; prev=''; for a; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
                           "echo $$ >> '" + QFile::encodeName(log()) + "'\nprintf 'Pos:   1.0s   25f\\r'; exit 1\n");
    const auto again = encodetest::convert(src, dst, window);
    EXPECT_NE(again.problem.entry, txt::TargetBeingWritten);
    EXPECT_TRUE(toolRan());
    EXPECT_FALSE(QFile::exists(part)) << "the leftover was taken over and removed with the failure";
}

// A folder nothing can be written to (a read-only drive; the superuser passes every
// permission bit, so a read-only mount stands in for it), and a source that cannot be
// read (checked as another user: the superuser reads everything).
TEST_F(Failures, FolderNotWritableAndSourceUnreadable)
{
    const QString ro = tmp.path() + "/ro";
    ASSERT_TRUE(QDir().mkpath(ro));
    if (mountSmallDrive(ro, "size=1m,mode=0755"))
        mounted = ro;
    if (!mounted.isEmpty()) {
        ASSERT_EQ(::mount(nullptr, QFile::encodeName(ro).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    } else if (::geteuid() != 0) {
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
    } else {
        GTEST_SKIP() << "no read-only folder can be made here";
    }
    const auto r = encodetest::convert(src, ro + "/out.avi", window);
    EXPECT_EQ(r.problem.entry, txt::TargetFolderNotWritable);
    EXPECT_EQ(prompts.lastText(), lng[txt::TargetFolderNotWritable] + "\n\n" + ro);
    EXPECT_FALSE(toolRan());

    // The source's check as a user who may not read it.
    QFile::setPermissions(src, QFile::WriteOwner);
    QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
    const bool asOther = ::geteuid() == 0;
    if (asOther) {
        ASSERT_EQ(::setresuid(65534, 65534, 0), 0);
    }
    const encodeflow::Problem p = encodeflow::preRunProblem(src, tmp.path() + "/out.avi", {});
    if (asOther) {
        ASSERT_EQ(::setresuid(0, 0, 0), 0);
    }
    EXPECT_EQ(p.entry, txt::SourceUnreadable);
    EXPECT_EQ(p.path, src);
}

// The target's folder removed while the tool writes into it: the run ends at once with
// that cause, the tool is gone, and the report says nothing was kept.
TEST_F(Failures, FolderRemovedDuringTheRun)
{
    const QString folder = tmp.path() + "/goes";
    ASSERT_TRUE(QDir().mkpath(folder));
    QTimer::singleShot(400, [&] { QDir(folder).removeRecursively(); });
    QElapsedTimer t;
    t.start();
    const auto r = encodetest::convert(src, folder + "/out.avi", window);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_TRUE(toolRan());
    ASSERT_EQ(prompts.messages.size(), 1);
    const QString report = prompts.lastText();
    EXPECT_TRUE(report.contains(lng[txt::TargetFolderRemoved] + "\r\n" + folder)) << report.toStdString();
    EXPECT_TRUE(report.contains("Convert failed")) << report.toStdString();
    EXPECT_TRUE(report.endsWith(lng[txt::NothingKept])) << report.toStdString();
    QFile pids(log());
    ASSERT_TRUE(pids.open(QIODevice::ReadOnly));
    EXPECT_NE(::kill(QString::fromLatin1(pids.readAll()).trimmed().toInt(), 0), 0) << "the encoder still runs";
}

// An old target the system will not let go (marked unchangeable, which only the
// superuser can do) is named as protected, not as in use by another program; it stays
// as it was and no tool runs.
TEST_F(Failures, ProtectedOldTargetIsNamedAsSuch)
{
    const QString dst = tmp.path() + "/out.avi";
    {
        QFile old(dst);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    if (!setUnchangeable(dst, true))
        GTEST_SKIP() << "no file can be marked unchangeable here";
    const auto r = encodetest::convert(src, dst, window);
    setUnchangeable(dst, false);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_FALSE(toolRan());
    ASSERT_EQ(prompts.messages.size(), 1);
    const QString report = prompts.lastText();
    EXPECT_TRUE(report.startsWith(dst + "\r\n\r\n" + lng[txt::TargetProtected] + "\r\n\r\nConvert failed"))
        << report.toStdString();
    EXPECT_FALSE(report.contains(lng[txt::TargetInUse]));
    QFile kept(dst);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
}

// The old target the user agreed to overwrite stays as it was until a checked result
// takes its name: a tool that fails, one that stalls and a result the check refuses
// leave it byte for byte, and nothing else; the report says the old file is as it was
// (not that "the unfinished target" was removed, under the old file's path).
TEST_F(Failures, OldTargetKeptWhenTheJobFails)
{
    const QString dst = tmp.path() + "/out.avi";
    const QByteArray old = "the user's old file\n" + QByteArray(5000, 'x');
    const QByteArray head = "out=''; prev=''; for a; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n";
    encoderunner::EncodeRunLimits quick;
    quick.silenceMs = 600;
    struct Case {
        const char *what;
        QByteArray script;
        bool stalled, refused;
    } cases[] = {
        {"the tool fails", "head -c 200000 /dev/zero > \"$out\"; printf 'Pos:   1.0s  25f\\r'; exit 1", false, false},
        {"the tool stalls", "head -c 200000 /dev/zero > \"$out\"; printf 'Pos:   1.0s  25f\\r'; exec sleep 30", true, false},
        {"the check refuses the result", "head -c 200000 /dev/urandom > \"$out\"; printf 'Pos:   3.0s  25f\\r'; exit 0",
         false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFile(dst, old));
        programDir.fakeTool(2, head + c.script + "\n");
        prompts.messages.clear();
        const auto r = encodetest::convert(src, dst, window, quick);
        EXPECT_NE(r.outcome, Outcome::Succeeded);
        EXPECT_EQ(r.run.stalled, c.stalled);
        EXPECT_EQ(!r.checkMessage.isEmpty(), c.refused);
        EXPECT_EQ(contents(dst), old);
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"in.avi", "out.avi"}));
        ASSERT_FALSE(prompts.messages.isEmpty());
        EXPECT_TRUE(prompts.lastText().endsWith(lng[txt::OldTargetKept])) << prompts.lastText().toStdString();
        EXPECT_FALSE(prompts.lastText().contains(lng[txt::NothingKept])) << prompts.lastText().toStdString();
        if (!c.stalled) {
            EXPECT_TRUE(prompts.lastText().startsWith(dst + "\r\n\r\n")) << prompts.lastText().toStdString();
        }
    }
}

// What keeps a result from taking the old target's name is found before the run,
// without touching the old file, and named as the system names it when a file is
// renamed over it: a file mounted over the target, a flag against change on it or on
// its folder, another user's file in a folder with the sticky bit. Each of these needs
// the superuser to arrange; those that cannot be arranged here are left out.
TEST_F(Failures, OldTargetThatCannotBeReplacedIsFoundBeforeTheRun)
{
    const QByteArray old = "old";
    const QString shared = tmp.path() + "/shared";
    ASSERT_TRUE(QDir().mkpath(shared));
    const bool root = ::geteuid() == 0;
    struct Case {
        const char *what;
        int error;  // what rename(2) reports
        std::function<bool(const QString &dst)> arrange;
        std::function<void(const QString &dst)> undo;
        bool asOtherUser = false;
    } cases[] = {
        {"a plain old file", 0, [](const QString &) { return true; }, {}},
        {"marked unchangeable", EPERM, [](const QString &dst) { return setUnchangeable(dst, true); },
         [](const QString &dst) { setUnchangeable(dst, false); }},
        {"its folder only takes new files", EPERM,
         [&](const QString &) { return setFileFlag(shared, FS_APPEND_FL, true); },
         [&](const QString &) { setFileFlag(shared, FS_APPEND_FL, false); }},
        {"a file mounted over it", EBUSY,
         [&](const QString &dst) {
             const QString other = tmp.path() + "/mounted";
             return writeFile(other, "other")
                    && ::mount(QFile::encodeName(other).constData(), QFile::encodeName(dst).constData(), nullptr,
                               MS_BIND, nullptr) == 0;
         },
         [](const QString &dst) { ::umount2(QFile::encodeName(dst).constData(), MNT_DETACH); }},
        {"another user's file in a shared folder", EPERM,
         [&](const QString &dst) {
             return root && ::chmod(QFile::encodeName(tmp.path()).constData(), 0711) == 0
                    && ::chmod(QFile::encodeName(shared).constData(), 01777) == 0
                    && ::chown(QFile::encodeName(dst).constData(), 65533, 65533) == 0;
         },
         [&](const QString &) { ::chmod(QFile::encodeName(shared).constData(), 0755); }, true},
    };
    int n = 0, tried = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString dst = shared + QStringLiteral("/old%1.avi").arg(++n);
        ASSERT_TRUE(writeFile(dst, old));
        if (!c.arrange(dst)) {
            if (c.undo)
                c.undo(dst);
            continue;
        }
        ++tried;
        if (c.asOtherUser) {
            ASSERT_EQ(::setresuid(65534, 65534, 0), 0);
        }
        const QByteArray before = contents(dst);
        const QString verdict = encodeflow::oldTargetProblem(dst);
        const bool kept = contents(dst) == before;
        // The system's answer when a new file is renamed over it.
        const QString scratch = shared + QStringLiteral("/new%1").arg(n);
        const bool made = writeFile(scratch, "new");
        const int error = ::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(dst).constData()) == 0 ? 0 : errno;
        if (c.asOtherUser) {
            ASSERT_EQ(::setresuid(0, 0, 0), 0);
        }
        if (c.undo)
            c.undo(dst);
        QFile::remove(scratch);
        EXPECT_TRUE(made);
        EXPECT_TRUE(kept);
        EXPECT_EQ(error, c.error) << strerror(error);
        EXPECT_EQ(verdict, encodeflow::targetNotReplacedText(c.error)) << verdict.toStdString();
    }
    if (tried == 1)
        GTEST_SKIP() << "only the plain old file could be arranged here";
}

// The real tools filling a small drive: a failure that names the full drive and its
// folder in the user's language, also on the DVD's route, where the encoder's
// intermediate file fills it; everything written is removed, so the drive has its room
// back. Mounting needs the superuser; elsewhere the removal after a failing tool is what
// FailuresAreNeverSuccesses shows.
TEST_F(Failures, FullDriveKeepsNothing)
{
    programDir.activate();
    QFile::remove(programDir.pluginPath(2));
    ASSERT_TRUE(QFile::link("/usr/bin/mencoder", programDir.pluginPath(2)));
    const QString clip = testenv::fixture("long.avi");
    // The DVD's drive is large enough that its intermediate file, once removed, leaves more
    // room than a full drive has.
    struct Case {
        const char *format, *ext, *scale, *size;
        qint64 room;  // at least this many bytes free again after the failure
    } cases[] = {{"DivX", "avi", "", "size=400k", 380 * 1024},
                 {"DVD", "vob", " -vf-add scale=720:480", "size=3m", 2900 * 1024}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const QString small = tmp.path() + "/small" + c.ext;
        ASSERT_TRUE(QDir().mkpath(small));
        if (!mountSmallDrive(small, c.size))
            GTEST_SKIP() << "no small drive can be mounted here";
        mounted = small;
        encodetest::probeSource(clip);
        encodetest::setTarget(c.format, c.ext);
        testjob::job.fpsText = QStringLiteral("25");
        testjob::job.videoBitrateText = QStringLiteral("4000");
        testjob::job.scaleFilter = QString::fromLatin1(c.scale);
        const QString dst = small + "/full." + c.ext;
        prompts.messages.clear();
        const auto r = encodetest::convert(clip, dst, window);
        EXPECT_EQ(r.outcome, Outcome::Failed) << r.command.toStdString();
        ASSERT_FALSE(prompts.messages.isEmpty());
        const QString report = prompts.lastText();
        EXPECT_TRUE(report.contains(lng[txt::TargetDiskFull] + "\r\n" + small)) << report.toStdString();
        EXPECT_TRUE(report.endsWith(lng[txt::NothingKept])) << report.toStdString();
        EXPECT_TRUE(QDir(small).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_GT(QStorageInfo(small).bytesAvailable(), c.room);
        ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
        mounted.clear();
    }
}

} // namespace
