// SIGTERM while the result is being checked: the prober is ended, nothing of the job is
// kept (no file under the run's own name either), the old target stays, nothing is shown.
// A program of its own: the signal's mark stays for the rest of the process.
#include "core/quitsignals.h"
#include "core/toolpaths.h"
#include "core/toolprocesses.h"
#include "engine/encodejob.h"
#include "support/scriptedprompts.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace mdlMavrell;

namespace {

TEST(QuitSignal, TermDuringTheCheckKeepsNothingHidden)
{
    testenv::ProgramDir programDir;
    QTemporaryDir tmp;
    const QString src = tmp.path() + "/in.avi", dst = tmp.path() + "/out.avi";
    ASSERT_TRUE(QFile::copy(testenv::fixture("mpeg4.avi"), src));
    encodetest::realJob(programDir, src, "DivX", "avi");
    testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=320:240");
    {
        QFile old(dst);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old target");
    }
    // A prober that answers late, beside tool 3.
    programDir.fakeTool(3, "exec /usr/bin/ffmpeg \"$@\"\n");
    programDir.fakeProber("sleep 3\nexec /usr/bin/ffprobe \"$@\"\n");

    quitsignals::install();
    encodetest::RecordingWindow window;
    bool sent = false;
    window.onProgress = [&](float) {
        if (!sent && window.notes.last().contains(lng[txt::CheckingResult])) {
            sent = true;
            ::kill(::getpid(), SIGTERM);
        }
    };
    ScriptedPrompts prompts;
    const auto r = encodetest::convert(src, dst, window);

    ASSERT_TRUE(sent);
    EXPECT_TRUE(quitsignals::requested());
    EXPECT_EQ(r.outcome, encodeflow::Outcome::Stopped);
    EXPECT_TRUE(prompts.messages.isEmpty()) << "nobody is there to be told";
    QFile kept(dst);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old target");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"in.avi", "out.avi"}));
    EXPECT_TRUE(toolprocesses::processesStartedFrom(ToolPrefix()).isEmpty());
}

} // namespace
