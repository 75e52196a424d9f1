// A copy of the program killed outright (SIGKILL) while it probes a source or converts
// with a constant-rate copy of the source: the next start clears what it left (its
// temporary folder, the copy, the empty part) and nothing of a copy that still runs.
// The killed copy is this test program started again, doing the one step and killed in it.
#include "core/mdlmavrell.h"
#include "engine/changingrate.h"
#include "engine/encodejob.h"
#include "engine/runrecord.h"
#include "support/scriptedprompts.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace mdlMavrell;

namespace {

const char *const stepVariable = "MAVRELL_TEST_KILLED_STEP";

// The killed copy's step: the source probe, or a conversion whose first run writes the
// constant-rate copy. Its tools write what they write and then wait to be killed with it.
void runStep(const QString &step, const QString &work)
{
    mdlMavrell::appDir = work + "/program/";
    const QString src = work + "/in.avi";
    if (step == "probe") {
        jobrecords::SourceInfo info;
        engine::analyseSource(src, info);
    } else {
        encodetest::clearJob();
        mdlMavrell::loadLanguageTable(QStringLiteral("en"));
        encodetest::writeStandInSource(src);
        testjob::source.srcVariableRate = true;
        encodetest::RecordingWindow window;
        ScriptedPrompts prompts;
        encodetest::convert(src, work + "/out.avi", window);
    }
    ::_exit(3);  // the tools ended by themselves: not the case this test is about
}

// Waits (in rounds of 50 ms, at most 30 s) until found() holds.
bool waitFor(const std::function<bool()> &found)
{
    QElapsedTimer t;
    t.start();
    while (!found()) {
        if (t.elapsed() > 30000)
            return false;
        QThread::msleep(50);
    }
    return true;
}

QStringList filesUnder(const QString &dir)
{
    QStringList files;
    for (const QFileInfo &f : QDir(dir).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        files << (f.isDir() ? filesUnder(f.filePath()) + QStringList{f.fileName() + "/"} : QStringList{f.fileName()});
    return files;
}

TEST(KilledCopy, TheNextStartClearsWhatItLeft)
{
    if (qEnvironmentVariableIsSet(stepVariable)) {
        runStep(qEnvironmentVariable(stepVariable), QDir::currentPath());
        return;
    }
    struct Case {
        const char *step;
        QString leftIn;        // "tmp" or "targets": where the killed step's files lie
        QStringList written;   // what it wrote there before it was killed
    } cases[] = {
        {"probe", "tmp", {}},
        // The pipe that tool 3 feeds the encoder through (made before the tools start).
        {"convert", "targets", {"out.avi.mavrell-part", "out.avi.mavrell-source.nut"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        QTemporaryDir work;
        ASSERT_TRUE(QDir(work.path()).mkpath("program/plugins") && QDir(work.path()).mkpath("tmp"));
        const QString plugins = work.path() + "/program/plugins/";
        // Tool 1 writes the file after "md5sum:outfile=%N%", tool 3 its last argument.
        const QByteArray tool1 = "for a; do case \"$a\" in md5sum:outfile=*) f=${a#md5sum:outfile=%}; f=${f#*%};; esac; done\n"
                                 "echo 5 > \"$f\"\nexec sleep 60\n";
        const QByteArray tool3 = "for a; do last=$a; done\nhead -c 100000 /dev/zero > \"$last\"\nexec sleep 60\n";
        for (const auto &[n, body] : {std::pair{1, tool1}, {2, QByteArray("exec sleep 60\n")}, {3, tool3}}) {
            QFile f(plugins + "OrvexRes" + QString::number(n));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n" + body);
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        ASSERT_TRUE(encodetest::writeStandInSource(work.path() + "/in.avi"));
        // A living copy's part in the same folder stays.
        const QString living = work.path() + "/living.avi.mavrell-part";
        std::optional<runrecord::Record> livingNote;
        std::optional<runrecord::Claim> livingClaim;
        livingClaim.emplace(living);
        livingNote.emplace(QStringList{living}, work.path() + "/program");

        QProcess copy;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(stepVariable, c.step);
        env.insert("TMPDIR", work.path() + "/tmp");
        copy.setProcessEnvironment(env);
        copy.setWorkingDirectory(work.path());
        copy.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=KilledCopy.*"});
        ASSERT_TRUE(copy.waitForStarted());
        const QString leftIn = c.leftIn == "tmp" ? work.path() + "/tmp" : work.path();
        const auto wrote = [&] {
            const QStringList there = filesUnder(leftIn);
            if (c.written.isEmpty())
                return there.filter("frames.md5").size() == 1;
            for (const QString &name : c.written)
                if (!there.contains(name))
                    return false;
            const QFileInfo last(work.path() + "/" + c.written.last());
            return !last.isFile() || last.size() == 100000;
        };
        ASSERT_TRUE(waitFor(wrote)) << filesUnder(work.path()).join(' ').toStdString();
        ::kill(pid_t(copy.processId()), SIGKILL);
        ASSERT_TRUE(copy.waitForFinished());
        ASSERT_EQ(copy.exitStatus(), QProcess::CrashExit);

        // The next start.
        runrecord::clearLeftovers(work.path() + "/program");
        QStringList left = filesUnder(work.path());
        left.sort();
        QStringList expected = {"in.avi", "living.avi.mavrell-part", "Mavrell." + QString::number(::getpid()) + ".run",
                                "OrvexRes1", "OrvexRes2", "OrvexRes3", "plugins/", "program/", "tmp/"};
        expected.sort();
        EXPECT_EQ(left.join(" ").toStdString(), expected.join(" ").toStdString());
    }
}

} // namespace
