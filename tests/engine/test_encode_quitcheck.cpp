// SIGTERM while the result is being checked: the prober is ended, nothing of the job is
// kept (no file under the run's own name either), the old target stays, nothing is shown.
// A program of its own: the signal's mark stays for the rest of the process.
#include "core/quitsignals.h"
#include "core/toolpaths.h"
#include "core/toolprocesses.h"
#include "engine/quitjob.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(encodetest::writeOldTarget(dst));
    // A prober that answers late, beside tool 3.
    programDir.fakeTool(3, "exec /usr/bin/ffmpeg \"$@\"\n");
    programDir.fakeProber("sleep 3\nexec /usr/bin/ffprobe \"$@\"\n");

    const quitjob::Quit q = quitjob::convertUntilTerm(src, dst, [](const encodetest::RecordingWindow &window) {
        return window.notes.last().contains(lng[txt::CheckingResult]);
    });

    ASSERT_TRUE(q.sent);
    EXPECT_TRUE(quitsignals::requested());
    EXPECT_EQ(q.result.outcome, encodeflow::Outcome::Stopped);
    EXPECT_TRUE(q.messages.isEmpty()) << "nobody is there to be told";
    EXPECT_EQ(encodetest::contents(dst), encodetest::oldTarget);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"in.avi", "out.avi"}));
    EXPECT_TRUE(toolprocesses::processesStartedFrom(ToolPrefix()).isEmpty());
}

} // namespace
