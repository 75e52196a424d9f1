// The program's side of bench/bench_job.sh; skipped unless MAVRELL_BENCH_PAIRS is set.
// A whole job through the main window (the encode button's click to its report, the
// result check included) against the plain tool command a user would type for the same
// job, and against the program's own command run bare, in alternating pairs, so that a
// drift in the machine's speed falls on both; prints the medians. Every figure is warm:
// the source was just written or read, and lies in memory.
#include "mainwin/conversionwindow.h"

#include "core/toolprocesses.h"
#include "engine/keyframeprobe.h"
#include "engine/resultcheck.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

using namespace conversiontest;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs the command's tool lines one after the other, output thrown away.
qint64 runBare(const QString &command)
{
    QElapsedTimer t;
    t.start();
    for (const QString &line : encodecommand::stages(command)) {
        QStringList args = QProcess::splitCommand(line);
        const QString program = args.takeFirst();
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(program, args);
        p.waitForFinished(-1);
    }
    return t.elapsed();
}

// The tools a run started, "3 (OrvexRes2 1, ffprobe 2)".
QString startsText(const QMap<QString, int> &starts)
{
    int all = 0;
    QStringList each;
    for (auto it = starts.begin(); it != starts.end(); ++it) {
        all += it.value();
        each << it.key() + QLatin1Char(' ') + QString::number(it.value());
    }
    return QString::number(all) + QStringLiteral(" (") + each.join(QStringLiteral(", ")) + QLatin1Char(')');
}

TEST_F(Conversion, BenchWholeJobAgainstTheBareCommand)
{
    const int pairs = qEnvironmentVariableIntValue("MAVRELL_BENCH_PAIRS");
    if (pairs <= 0)
        GTEST_SKIP() << "run by bench/bench_job.sh";
    // The source: MAVRELL_BENCH_SOURCE (an AVI with a key frame each second;
    // targets are written beside it), else a clip of 20 s at 640x480 made here.
    QString big = qEnvironmentVariable("MAVRELL_BENCH_SOURCE");
    if (big.isEmpty()) {
        big = work.filePath(QStringLiteral("big.avi"));
        QProcess make;
        make.start(QStringLiteral("ffmpeg"),
                   {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x480:rate=25:duration=20", "-f",
                    "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=20", "-c:v", "mpeg4", "-g", "25", "-c:a",
                    "libmp3lame", "-ac", "2", big});
        ASSERT_TRUE(make.waitForFinished(120000));
    }
    const qint64 bytes = QFileInfo(big).size();
    // A source too large to encode whole in a bench is encoded over its last seconds.
    const bool large = bytes > 200LL * 1024 * 1024;
    // What a user would type for each job, with the job's settings: the encoder reading the
    // source itself (no copy of it first), its range and rates as the job has them.
    enum class Plain { Encode, Repair, Cut, Volume };
    struct Job {
        const char *name;
        TargetMenu menu;
        int index;
        bool lastSeconds;  // the job takes 10 s ending a second before the source's end
        Plain plain;
    } jobs[] = {
        {large ? "encode to DivX AVI of 10 s at the end" : "encode to DivX AVI", TargetMenu::ToAvi, 2, large,
         Plain::Encode},
        {"repair (a stream copy of the whole)", TargetMenu::ToFix, 2, false, Plain::Repair},
        {"cut of 10 s at the end (a stream copy of a range)", TargetMenu::ToCut, 2, true, Plain::Cut},
        {"volume of the whole raised by 6 dB (the picture copied)", TargetMenu::ToChangeVol, 2, false, Plain::Volume},
    };
    const QString plainTarget = work.filePath(QStringLiteral("plain.avi"));
    auto plainCommand = [&](Plain kind) {
        const jobrecords::JobSettings &j = jobstate::jobSettings;
        const QString range = j.markOut > 0 ? QStringLiteral(" -ss %1 -endpos %2")
                                                  .arg(j.markIn, 0, 'f', 1)
                                                  .arg(j.markOut - j.markIn, 0, 'f', 1)
                                            : QString();
        const QString in = QStringLiteral("/usr/bin/mencoder \"") + big + QStringLiteral("\"");
        const QString out = QStringLiteral(" -o \"") + plainTarget + QStringLiteral("\"");
        switch (kind) {
        case Plain::Encode: {
            const QString fps = j.fpsText.section(QLatin1Char(' '), 0, 0);
            return in + range + QStringLiteral(" -ofps ") + (fps.isEmpty() ? QStringLiteral("25") : fps)
                   + QStringLiteral(" -ovc lavc -ffourcc DX50 -lavcopts vcodec=mpeg4:vbitrate=")
                   + j.videoBitrateText.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" -oac mp3lame -lameopts cbr:br=")
                   + j.audioBitrateText.section(QLatin1Char(' '), 0, 0) + out;
        }
        case Plain::Repair:
            return in + QStringLiteral(" -idx -ovc copy -oac copy") + out;
        case Plain::Cut:
            return in + range + QStringLiteral(" -ovc copy -oac copy") + out;
        case Plain::Volume:
            return in + QStringLiteral(" -ovc copy -oac mp3lame -lameopts cbr:br=")
                   + j.audioBitrateText.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" -af volume=6") + out;
        }
        return QString();
    };
    std::printf("source %s: %.1f MB\n", qPrintable(QFileInfo(big).fileName()), double(bytes) / (1024 * 1024));
    {
        // Opening the source (the menu item to the named target, the probe and the
        // decode check included) against the tool's bare identify run.
        std::vector<double> extra;
        QMap<QString, int> starts;
        const QString bareIdentify = ToolPath(1) + QStringLiteral(" -identify -ao null -vo null -frames 0 \"") + big + '"';
        for (int i = 0; i < pairs; ++i) {
            // The pairs take turns at going first.
            const qint64 bareBefore = i % 2 == 1 ? runBare(bareIdentify) : -1;
            toolprocesses::clearStarts();
            QElapsedTimer t;
            t.start();
            pick(jobs[0].menu, jobs[0].index, big);
            const qint64 through = t.elapsed();
            starts = toolprocesses::startsSoFar();
            ASSERT_FALSE(w->lblOutput->text().isEmpty()) << s(prompts.lastText());
            extra.push_back(double(through - (bareBefore >= 0 ? bareBefore : runBare(bareIdentify))));
        }
        std::printf("opening the source (warm), %d alternating pairs: tool starts %s; median extra over a bare identify "
                    "%.0f ms\n", pairs,
                    qPrintable(startsText(starts)), median(extra));
        std::fflush(stdout);
    }
    for (const Job &job : jobs) {
        pick(job.menu, job.index, big);
        ASSERT_FALSE(w->lblOutput->text().isEmpty()) << s(prompts.lastText());
        if (job.plain == Plain::Volume)
            jobstate::jobSettings.encodeVolumeOpt = QStringLiteral(" -af-add volume=6");
        const float length = jobstate::sourceInfo.srcLength;
        std::vector<double> ratios, extra, check, plainRatios, plainExtra;
        QMap<QString, int> starts;
        qint64 windowTotal = 0, bareTotal = 0, plainTotal = 0;
        QString plainShown;
        for (int i = 0; i < pairs; ++i) {
            if (job.lastSeconds) {
                // The range starts where the player's probe finds a key frame, as the
                // alignment reads it: no question is asked (a clip repeated end to end may
                // have its key frames off whole seconds further in). It ends a second before
                // the picture does: the plain command, without the program's frame limit,
                // never ends a range that reaches the picture's end.
                const float to = std::floor(length - 1);
                const float key = keyframeprobe::getKeyFrameTime(big, to - 10);
                jobstate::jobSettings.markIn = key > to - 10 && key < to - 1 ? key : to - 10;
                jobstate::jobSettings.markOut = to;
            }
            prompts.messages.clear();
            prompts.answers.clear();
            // The last run's target goes before the clock starts: the job would replace it,
            // and deleting a 2 GB file took this machine's file system about a second (ext4
            // with online discard), which the tool commands, writing new files, never pay.
            QFile::remove(w->lblOutput->text());
            prompts.answer(Answer::Ok);      // start confirmation
            prompts.answer(Answer::Cancel);  // do not play the result
            // What the last run wrote reaches the disk before the next is timed, and the
            // pairs take turns at going first: neither side pays for the other's writing.
            const bool bareFirst = i % 2 == 1 && !w->lastEncode.command.isEmpty();
            const QString plain = plainCommand(job.plain);
            plainShown = plain;
            ::sync();
            const qint64 bareBefore = bareFirst ? runBare(w->lastEncode.command) : 0;
            const qint64 plainBefore = bareFirst ? runBare(plain) : 0;
            if (bareFirst)
                ::sync();
            toolprocesses::clearStarts();
            w->lastEncode = {};  // a job refused before it ran is no success of the last one
            QElapsedTimer t;
            t.start();
            w->cmdEncode_Click(0);
            const qint64 through = t.elapsed();
            starts = toolprocesses::startsSoFar();
            ASSERT_EQ(w->lastEncode.outcome, encodeflow::Outcome::Succeeded) << s(prompts.lastText());
            if (!bareFirst)
                ::sync();
            const qint64 bare = bareFirst ? bareBefore : runBare(w->lastEncode.command);
            const qint64 plainRun = bareFirst ? plainBefore : runBare(plain);
            // The plain command is a fair measure only where it made the same result.
            const resultcheck::Spans plainMade = resultcheck::probeSpans(resultcheck::proberPath(), plainTarget);
            const jobrecords::JobSettings &j = jobstate::jobSettings;
            const double jobLength = j.markOut > 0 ? j.markOut - j.markIn : length;
            ASSERT_GT(plainMade.video.length(), 0.9 * jobLength) << s(plain);
            QFile::remove(plainTarget);
            // The check as the job runs it: against the source where the result alone does
            // not clear it, over the job's stretch.
            QElapsedTimer c;
            c.start();
            resultcheck::checkTarget(w->lblOutput->text(), big,
                                     resultcheck::expectedStreams(jobstate::sourceInfo, jobstate::jobSettings,
                                                                  encodeflow::checkedLength(jobstate::sourceInfo,
                                                                                            jobstate::jobSettings)),
                                     encodeflow::checkedSourceStart(jobstate::jobSettings),
                                     encodeflow::checksWholeSource(jobstate::jobSettings));
            check.push_back(double(c.elapsed()));
            ratios.push_back(double(through) / double(std::max<qint64>(1, bare)));
            extra.push_back(double(through - bare));
            plainRatios.push_back(double(through) / double(std::max<qint64>(1, plainRun)));
            plainExtra.push_back(double(through - plainRun));
            windowTotal += through;
            bareTotal += bare;
            plainTotal += plainRun;
        }
        std::printf("%s (warm), %d alternating pairs: tool starts %s; through the window %.0f ms, the plain tool "
                    "command %.0f ms, the program's own command bare %.0f ms (means); against the plain command: "
                    "median ratio %.3f, median extra %.0f ms; against its own command: median ratio %.3f, median "
                    "extra %.0f ms (of which the result check alone, with the source, %.0f ms)\n  plain: %s\n",
                    job.name, pairs, qPrintable(startsText(starts)), double(windowTotal) / pairs, double(plainTotal) / pairs,
                    double(bareTotal) / pairs, median(plainRatios), median(plainExtra), median(ratios), median(extra),
                    median(check), qPrintable(plainShown));
        std::fflush(stdout);
        QFile::remove(w->lblOutput->text());
    }
}

} // namespace
