/*
 * Runs a tool hidden and collects its output by polling in the calling thread. readUntilEnd reads
 * in rounds, runs the window's events and decides when to give up. RunTool wraps it, sends each
 * piece either into the kept output or through a LineSplitter, then drains or stops the tool and
 * reports. LineSplitter holds a line split across pieces in pending_ until its end arrives, so
 * finish must follow the last feed.
 */
#include "core/cmdoutput.h"

#include "core/devconsole.h"
#include "core/mdlmavrell.h"
#include "core/quitsignals.h"
#include "core/toolprocesses.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace cmdoutput {

ReadEnd readUntilEnd(toolprocesses::ToolProcess &tool, const ReadLimits &limits,
                     const std::function<void(const QString &)> &onText,
                     const std::function<bool()> &shouldStop)
{
    QElapsedTimer sinceData;
    sinceData.start();
    for (;;) {
        const QString text = tool.readRound(limits.roundMs);
        const bool running = tool.isRunning();
        // Text counts as life only when some arrived and the waitsOnly test does not call it mere
        // waiting; such text is still handed on below.
        const bool life = !text.isEmpty() && !(limits.waitsOnly && limits.waitsOnly(text));
        if (!text.isEmpty())
            onText(text);
        if (life) {
            sinceData.restart();
        } else if (running) {
            // A broken output channel shortens the allowed silence: with the default 24000 ms
            // limit, a failed read ends a silent tool after 2000 ms.
            const int limit = tool.readFailed() ? std::min(failedReadMs, limits.silenceMs) : limits.silenceMs;
            if (sinceData.elapsed() > limit)
                return ReadEnd::Stalled;
        }
        QCoreApplication::processEvents();
        // Checked only after the events ran, so an ended tool still gets this round's events
        // handled before the loop returns.
        if (!running)
            return ReadEnd::ToolEnded;
        if (shouldStop && shouldStop())
            return ReadEnd::Stopped;
    }
}

void LineSplitter::hand(QStringView line)
{
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    onLine_(line);
}

void LineSplitter::feed(QStringView text)
{
    qsizetype from = 0;
    for (qsizetype end = text.indexOf(QLatin1Char('\n')); end >= 0; end = text.indexOf(QLatin1Char('\n'), from)) {
        // With nothing held, the line goes out as a view into text, without a copy.
        if (pending_.isEmpty()) {
            hand(text.mid(from, end - from));
        } else {
            pending_ += text.mid(from, end - from);
            hand(pending_);
            pending_.clear();
        }
        from = end + 1;
    }
    // Example: with "ab" held and text "c\nd", the line "abc" is handed on and "d" is held.
    pending_ += text.mid(from);
}

void LineSplitter::finish()
{
    if (!pending_.isEmpty())
        hand(pending_);
    pending_.clear();
}

RunResult RunTool(const QString &cmdLine, const RunLimits &limits)
{
    RunResult result;
    // A blank command gives the default result: not started, exit code -1, empty output.
    if (cmdLine.trimmed().isEmpty())
        return result;
    // A program on its way out (a quit signal) starts no more tools.
    if (quitsignals::requested()) {
        result.cancelled = true;
        return result;
    }

    toolprocesses::ToolProcess tool;
    result.started = tool.start(cmdLine);
    if (result.started) {
        // A quit signal ends the tool in the round it arrives in, as it ends the encoder.
        const auto stopHere = [&limits] { return quitsignals::requested() || (limits.cancelled && limits.cancelled()); };
        // Lines handed on as they come, or the whole text kept.
        LineSplitter lines(limits.onLine);
        const auto take = [&](const QString &text) {
            if (limits.onLine)
                lines.feed(text);
            else
                result.output += text;
        };
        // waitsOnly is left empty, so every piece of text counts as life.
        const ReadEnd end = readUntilEnd(tool, ReadLimits{limits.roundMs, limits.silenceMs, {}}, take, stopHere);
        result.stalled = end == ReadEnd::Stalled;
        result.cancelled = end == ReadEnd::Stopped;
        // What the tool printed as it ended (or before we end it) is kept.
        take(tool.drain());
        // A stalled or stopped run gets here with the tool still running; it is stopped, and what
        // it printed meanwhile is kept too.
        if (tool.isRunning()) {
            tool.stop();
            take(tool.drain());
            QCoreApplication::processEvents();
        }
        if (limits.onLine)
            lines.finish();
        result.exitCode = tool.exitCode();
        result.crashed = tool.crashed();
        // On a crash the process's exit code is the signal's number.
        result.signal = result.crashed ? tool.process().exitCode() : 0;
    }

    if (limits.mirror && mdlMavrell::showDosOutput)
        devconsole::mirrorRun(cmdLine, result.output);
    return result;
}

QString GetCmdOutput(const QString &cmdLine, bool showWindow)
{
    Q_UNUSED(showWindow);
    return RunTool(cmdLine).output;
}

} // namespace cmdoutput
