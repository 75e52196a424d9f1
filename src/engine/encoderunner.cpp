#include "engine/encoderunner.h"

#include "core/cmdoutput.h"
#include "core/devconsole.h"
#include "core/mdlmavrell.h"
#include "core/quitsignals.h"
#include "core/toolprocesses.h"
#include "core/userprompts.h"
#include "engine/encodecommand.h"
#include "engine/encodeprogress.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace encoderunner {

using cmdoutput::stopEncodeFlag;

namespace {

struct StageSpan {
    float from = 0;
    float to = 100;
};

// How one stage's percentage maps into the whole run's bar: one tool takes it all. Of
// more, the encoder does the work: tool 3's copy of the source before it takes the bar's
// first 1 % (a run that gives up at once still reads as such), tool 3's run after it the
// last 10 %.
StageSpan spanOf(int stage, int count, int encoderStage)
{
    if (count <= 1)
        return {};
    const float from = encoderStage > 0 ? 1 : 0;
    const float to = encoderStage < count - 1 ? 90 : 100;
    if (stage < encoderStage)
        return {0, from};
    if (stage > encoderStage)
        return {to, 100};
    return {from, to};
}

class ProgressReader {
public:
    ProgressReader(EncodeProgressSink *sink, float total, float &lastDrawn, float &current)
        : sink_(sink), total_(total), lastDrawn_(lastDrawn), current_(current)
    {
    }

    void beginStage(bool tool3, StageSpan span)
    {
        tool3_ = tool3;
        span_ = span;
        pending_.clear();
        positionSeen_ = false;
    }

    // The stage's tool has told a position: it reads its input.
    bool positionSeen() const { return positionSeen_; }

    void feed(const QString &text)
    {
        if (text.isEmpty())
            return;
        const QString all = pending_ + text;
        const encodeprogress::Reading r = encodeprogress::readPosition(all, tool3_);
        pending_ = all.mid(r.consumed);
        if (!r.found)
            return;
        positionSeen_ = true;
        float pct = encodeprogress::percentOf(r.seconds, total_, tool3_);
        if (span_.from != 0 || span_.to != 100) {
            // The stage's share of the bar, kept to the same precision.
            const float mapped = span_.from + pct * (span_.to - span_.from) / 100.0f;
            pct = total_ > 0 ? encodeprogress::percentOf(mapped * total_ / 100.0f, total_, tool3_) : mapped;
        }
        current_ = pct;
        if (pct != lastDrawn_) {
            if (sink_)
                sink_->setProgressNote(pct, encodeprogress::runningNote(pct, r.seconds, total_, tool3_), false);
            lastDrawn_ = pct;
        }
    }

private:
    EncodeProgressSink *sink_;
    float total_;
    float &lastDrawn_;
    float &current_;
    bool tool3_ = false;
    bool positionSeen_ = false;
    StageSpan span_;
    QString pending_;
};

void mirror(const QString &text)
{
    if (mdlMavrell::showDosOutput && !text.isEmpty())
        devconsole::current().appendOutput(text);
}

// Raises the buffer of a named pipe two tools hold open to 1 MB: with the usual 64 kB,
// less than one picture of a source's copy at 1080p, writer and reader took turns at every
// picture (see docs/decisions.md, "A whole source's constant-rate copy goes through a
// pipe"). Opened, not read, and closed again at once, only once both tools have it open:
// opened earlier, the writer could write all and end before the reader opened the pipe,
// which then waited for a writer for ever.
void enlargePipe(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fcntl(fd, F_SETPIPE_SZ, 1024 * 1024);
    ::close(fd);
}

// Keeps the end of what a tool printed, for its last message.
void keepTail(QString &tail, const QString &text)
{
    tail += text;
    if (tail.size() > 16384)
        tail = tail.right(8192);
}

} // namespace

bool isTool3Command(const QString &cmdLine)
{
    const QStringList words = toolprocesses::splitToolCommand(cmdLine);
    if (words.isEmpty())
        return false;
    const QString name = QFileInfo(words.first()).fileName();
    return name == QLatin1String("OrvexRes3") || name.startsWith(QLatin1String("OrvexRes3."));
}

EncodeRunResult runEncodeWithProgress(const QString &cmdLine, float totalSeconds, bool showWindow,
                                      EncodeProgressSink *sink, const EncodeRunLimits &limits)
{
    EncodeRunResult result;
    const QStringList stages = encodecommand::stages(cmdLine);
    if (stages.isEmpty())
        return result;

    stopEncodeFlag = false;
    const qint64 startTick = QDateTime::currentMSecsSinceEpoch();
    if (sink)
        sink->encodeStarted(startTick, encodeprogress::startEstimateText());
    if (mdlMavrell::showDosOutput) {
        devconsole::current().setCommand(devconsole::commandHeader(cmdLine));
        devconsole::current().setOutput(QString());
    }

    const float total = totalSeconds;
    float current = 0;
    float lastDrawn = -1;
    ProgressReader reader(sink, total, lastDrawn, current);

    int encoderStage = 0;
    while (encoderStage < stages.size() - 1 && isTool3Command(stages.at(encoderStage)))
        ++encoderStage;
    result.started = true;
    // A tool that runs beside the next one (it writes the pipe that one reads), and the
    // end of what it printed.
    std::optional<toolprocesses::ToolProcess> beside;
    QString besideTail;
    const auto keepBesideOutput = [&beside, &besideTail] {
        const QString text = beside->readAvailable();
        mirror(text);
        keepTail(besideTail, text);
    };
    // It ended with a failure of its own: not one we ended, nor the broken pipe of a reader
    // that stopped reading (that reader tells its own outcome).
    const auto besideFault = [&beside, &besideTail] {
        if (beside->isRunning() || beside->killedByUs() || (beside->exitCode() == 0 && !beside->crashed()))
            return false;
        const bool brokenPipe = beside->crashed() ? beside->process().exitCode() == SIGPIPE
                                                  : besideTail.contains(QLatin1String("Broken pipe"));
        return !brokenPipe;
    };
    for (int i = 0; i < stages.size(); ++i) {
        const bool runsBeside = encodecommand::runsBeside(stages.at(i)) && i + 1 < stages.size();
        const QString stage = encodecommand::withoutBesideMark(stages.at(i));
        const QStringList words = toolprocesses::splitToolCommand(stage);
        result.tool = words.isEmpty() ? QString() : words.first();
        if (runsBeside) {
            beside.emplace();
            if (!beside->start(stage)) {
                result.started = false;
                result.endedByItself = false;
                result.exitCode = -1;
                break;
            }
            continue;
        }
        reader.beginStage(isTool3Command(stage), spanOf(i, stages.size(), encoderStage));
        QString tail;
        toolprocesses::ToolProcess tool;
        if (!tool.start(stage)) {
            result.started = false;
            result.endedByItself = false;
            result.exitCode = -1;
            break;
        }
        QElapsedTimer sinceWatch;
        sinceWatch.start();
        // The tool beside this one failed: this one, left without its input, is ended.
        bool besideFailed = false;
        // Asked after each round's events while the tool runs: the job's watch about
        // once a second, then the tool beside it, then Stop.
        const auto stopHere = [&] {
            if (limits.watch && sinceWatch.elapsed() >= 1000) {
                sinceWatch.restart();
                result.abandoned = limits.watch();
                if (!result.abandoned.isEmpty())
                    return true;
            }
            if (beside) {
                keepBesideOutput();
                if (besideFault()) {
                    besideFailed = true;
                    return true;
                }
            }
            return stopEncodeFlag;
        };
        const cmdoutput::ReadEnd end = cmdoutput::readUntilEnd(
            tool, cmdoutput::ReadLimits{limits.roundMs, limits.silenceMs, encodeprogress::onlyWaitsForInput},
            [&](const QString &text) {
                mirror(text);
                const bool reading = reader.positionSeen();
                reader.feed(text);
                keepTail(tail, text);
                if (beside && !reading && reader.positionSeen() && !limits.pipe.isEmpty())
                    enlargePipe(limits.pipe);
            },
            stopHere);
        result.stalled = end == cmdoutput::ReadEnd::Stalled;
        const bool running = end != cmdoutput::ReadEnd::ToolEnded;
        if (!running) {
            const QString rest = tool.drain();
            mirror(rest);
            reader.feed(rest);
            keepTail(tail, rest);
        }
        if (tool.isRunning()) {
            tool.stop(limits.graceMs);
            QCoreApplication::processEvents();
        }
        result.endedByItself = !tool.killedByUs();
        result.exitCode = tool.exitCode();
        result.crashed = tool.crashed();
        // On a crash the process's exit code is the signal's number.
        result.signal = result.crashed ? tool.process().exitCode() : 0;
        result.lastMessage = encodeprogress::lastMessageLine(tail);
        if (beside) {
            // A writer still writing is ended unless it ends by itself within the grace.
            if (beside->isRunning() && !beside->waitForEnd(limits.graceMs))
                beside->stop(limits.graceMs);
            keepBesideOutput();
            const QString rest = beside->drain();
            mirror(rest);
            keepTail(besideTail, rest);
            if (besideFailed || besideFault()) {
                result.tool = toolprocesses::splitToolCommand(encodecommand::withoutBesideMark(stages.at(i - 1))).value(0);
                result.endedByItself = true;
                result.exitCode = beside->exitCode();
                result.crashed = beside->crashed();
                result.signal = result.crashed ? beside->process().exitCode() : 0;
                result.lastMessage = encodeprogress::lastMessageLine(besideTail);
            }
            beside.reset();
        }
        if (result.stalled || stopEncodeFlag || result.crashed || result.exitCode != 0 || !result.abandoned.isEmpty())
            break;
    }
    // A writer whose reader could not be started.
    if (beside)
        beside->stop(limits.graceMs);

    result.stopped = stopEncodeFlag && !result.stalled;
    result.percent = result.started && !result.stalled && !result.stopped
                         ? encodeprogress::finalPercent(current, result.endedByItself && !result.crashed, result.exitCode)
                         : current;

    if (sink)
        sink->encodeEnded();
    if (mdlMavrell::showDosOutput)
        devconsole::current().showConsole();
    QCoreApplication::processEvents();

    if (!result.stalled && !result.stopped)
        return result;

    using mdlMavrell::lng;
    if (result.stalled)
        stopEncodeFlag = true;  // so that the encode step neither reports nor retries
    if (sink)
        sink->setCpuLoadText(lng[txt::CpuLoad] + QStringLiteral("0.0 %"));
    QCoreApplication::processEvents();
    QString note = limits.endNote ? limits.endNote(result.stalled) : QString();
    if (!note.isEmpty())
        note = QStringLiteral("\r\n\r\n") + note;
    // When the program ends on a signal nobody is there to be told.
    if (!quitsignals::requested()) {
        const QString stuck = result.stalled ? lng[txt::ProcessStuck] + QStringLiteral("\r\n\r\n") : QString();
        prompts::MsgBox(stuck + mdlMavrell::Joined(limits.actionWord, lng[txt::WasInterrupted]) + note);
    }
    if (sink)
        sink->showEncodeButton();
    return result;
}

} // namespace encoderunner
