// The check of a finished result, when it is stopped, when the prober stalls or dies,
// and when the source changed while it was read: no result is left under the run's own
// name, none is thrown away unjudged, and the box tells what the target holds.
#include "core/cmdoutput.h"
#include "engine/encodetargets.h"
#include "engine/testjob.h"

#include <QDir>
#include <QFile>

using namespace mdlMavrell;
using encodeflow::Outcome;

namespace {

class Check : public encodetest::OperationTest {
protected:
    // The prober as a script of its own beside tool 3 (tool 3 leads into the program
    // folder then); every run of it adds a line to proberLog().
    void prober(const QByteArray &body)
    {
        programDir.fakeTool(3, "exec /usr/bin/ffmpeg \"$@\"\n");
        programDir.fakeProber("echo run >> '" + QFile::encodeName(proberLog()) + "'\n" + body);
    }
    QString proberPath() const { return QFileInfo(programDir.pluginPath(3)).absolutePath() + "/ffprobe"; }
    QString proberLog() const { return out.path() + "/prober.log"; }
    int proberRuns() const
    {
        QFile f(proberLog());
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    }
    // What lies in the target's folder besides the source and the prober's log.
    QStringList leftInFolder() const
    {
        QStringList files = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll("prober.log");
        files.removeAll("in.avi");
        return files;
    }
    QString copiedSource()
    {
        const QString src = out.path() + "/in.avi";
        EXPECT_TRUE(QFile::copy(testenv::fixture("mpeg4.avi"), src));
        source(src, "DivX", "avi");
        testjob::job.scaleFilter = QStringLiteral(" -vf-add scale=320:240");
        return src;
    }
};

// Stop while the bar says the result is being checked: the tools had ended, so the whole
// result takes the target's name (the old file's too), and the box says it is unchecked.
TEST_F(Check, StopDuringTheCheckKeepsTheWholeResultAndSaysSo)
{
    const QString src = copiedSource();
    const QString dst = out.path() + "/out.avi";
    ASSERT_TRUE(encodetest::writeOldTarget(dst));
    prober("sleep 3\nexec /usr/bin/ffprobe \"$@\"\n");  // answers late
    window.onProgress = [&](float) {
        if (window.notes.last().contains(lng[txt::CheckingResult]))
            cmdoutput::stopEncodeFlag = true;  // as the Stop button does
    };
    const auto r = run(src, dst);
    EXPECT_EQ(r.outcome, Outcome::Stopped);
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.lastText(),
              "Work" + lng[txt::WasInterrupted] + "\r\n\r\n" + lng[txt::StoppedDuringCheck] + "\r\n" + dst);
    EXPECT_EQ(leftInFolder(), QStringList{"out.avi"});
    EXPECT_NEAR(encodetest::ffprobe(dst).duration, 3.0, 0.35);
    EXPECT_TRUE(window.played.isEmpty());
}

// A prober that stalls or dies while it reads the result is tried once more; when it does
// the same again the result is kept under the target's name and told as unchecked, naming
// the prober and what it did. One that answers the second time judges the result.
TEST_F(Check, ProberThatStallsOrDiesIsTriedAgainAndJudgesNothing)
{
    const QString src = copiedSource();
    struct Case {
        const char *what;
        QByteArray body;
        Outcome outcome;
        QString told;  // in the box
    } cases[] = {
        {"stalls", "exec sleep 60\n", Outcome::Unchecked,
         QString(lng[txt::CheckProberStalled]).replace("aaa", proberPath()).replace("bbb", "3")},
        {"dies", "kill -SEGV $$\n", Outcome::Unchecked,
         QString(lng[txt::CheckProberEndedBySignal]).replace("aaa", proberPath()).replace("bbb", "11 (SIGSEGV)")},
        {"stalls once", "[ -e '" + QFile::encodeName(out.path()) + "/once' ] && exec /usr/bin/ffprobe \"$@\"\ntouch '"
                            + QFile::encodeName(out.path()) + "/once'\nexec sleep 60\n",
         Outcome::Succeeded, lng[txt::Succeeded]},
    };
    encoderunner::EncodeRunLimits limits;
    limits.silenceMs = 3000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString dst = out.path() + "/" + c.what + ".avi";
        QFile::remove(proberLog());
        prober(c.body);
        prompts.messages.clear();
        prompts.answer(prompts::Answer::Cancel);  // a success box: do not play
        const auto r = encodetest::convert(src, dst, window, limits);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_GE(proberRuns(), 2);
        ASSERT_EQ(prompts.messages.size(), 1);
        const QString box = prompts.lastText();
        EXPECT_TRUE(box.contains(c.told)) << box.toStdString();
        if (c.outcome == Outcome::Unchecked) {
            EXPECT_TRUE(box.contains(lng[txt::ResultKeptUnchecked] + "\r\n" + dst)) << box.toStdString();
        }
        EXPECT_FALSE(box.contains(lng[txt::ResultUnreadable])) << box.toStdString();
        EXPECT_NEAR(encodetest::ffprobe(dst).duration, 3.0, 0.35);
        EXPECT_FALSE(QFile::exists(encodeflow::partPath(dst)));
        QFile::remove(dst);
    }
    EXPECT_EQ(leftInFolder(), QStringList{"once"});
}

// A source cut short (or written to) while it is read: a result that falls short of what
// the job promised is told with the change as its cause, and with the length the job was
// to have, not one measured on the changed source. The encoder here writes a clip of half
// the length, changing the source or not.
TEST_F(Check, SourceChangedDuringTheRunIsTold)
{
    const QString src = copiedSource();
    const QString half = out.path() + "/half.avi";
    ASSERT_TRUE(testenv::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1.5", "-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=44100:duration=1.5", "-c:v", "mpeg4", "-c:a",
                                 "libmp3lame", half}));
    for (const bool changes : {false, true}) {
        SCOPED_TRACE(changes ? "changed" : "as it was");
        programDir.fakeTool(2, "out=''; prev=''; for a; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
                               "cp '" + QFile::encodeName(half) + "' \"$out\"\n"
                               + (changes ? "truncate -s 1000 '" + QFile::encodeName(src) + "'\n" : QByteArray())
                               + "printf 'Pos:   3.0s     75f (100%%)\\r'\n");
        const QString dst = out.path() + "/out.avi";
        prompts.messages.clear();
        const auto r = run(src, dst);
        EXPECT_EQ(r.outcome, Outcome::Failed);
        const QString box = prompts.lastText();
        const QString changed = lng[txt::SourceChangedDuringRun] + "\r\n" + src;
        EXPECT_EQ(box.contains(changed), changes) << box.toStdString();
        // Against 3 s, not the 1000 bytes the changed source holds now.
        const auto shortOf = [&](int entry) {
            return box.contains(QString(lng[entry]).replace("aaa", "1.5").replace("bbb", "3.0"))
                   || box.contains(QString(lng[entry]).replace("aaa", "1.5").replace("bbb", "3.1"));
        };
        EXPECT_TRUE(shortOf(txt::ResultPictureShort) || shortOf(txt::ResultSoundShort)) << box.toStdString();
        EXPECT_FALSE(QFile::exists(dst));
        EXPECT_FALSE(QFile::exists(encodeflow::partPath(dst)));
    }
}

} // namespace
