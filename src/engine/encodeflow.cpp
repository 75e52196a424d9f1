#include "engine/encodeflow.h"

#include "core/fileobject.h"
#include "core/cmdoutput.h"
#include "core/mdlmavrell.h"
#include "core/numbertext.h"
#include "core/quitsignals.h"
#include "core/timetext.h"
#include "core/userprompts.h"
#include "engine/resultcheck.h"
#include "engine/runrecord.h"
#include "engine/subtitlefile.h"
#include "engine/targetkinds.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mdlMavrell;
using namespace jobrecords;

namespace encodeflow {

namespace {

const QString crlf = QStringLiteral("\r\n");

bool isCopyJob(const JobSettings &j)
{
    const engine::TargetKind *kind = engine::targetKindOf(j);
    return kind && kind->copyJob;
}

bool isRepair(const JobSettings &j)
{
    const engine::TargetKind *kind = engine::targetKindOf(j);
    return kind && kind->repair;
}

void removeFile(const QString &path)
{
    if (path.isEmpty())
        return;
    QString p = path;
    fileObject().DeleteFile(p);
}

// A named pipe at path, for the tool beside the encoder to write; what lay there (a pipe a
// killed run left) goes first.
bool makePipe(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    return ::mkfifo(name.constData(), 0600) == 0;
}

// Whether a named pipe can be made in folder (a FAT drive's cannot).
bool folderTakesPipes(const QString &folder)
{
    const QString probe = mdlMavrell::AddSlash(folder) + QStringLiteral(".mavrell-pipe-") + QString::number(::getpid());
    if (!makePipe(probe))
        return false;
    ::unlink(QFile::encodeName(probe).constData());
    return true;
}

// The file system's flags of a file or folder (unchangeable, append only); 0 when they
// cannot be read.
int fileFlags(const QByteArray &path, int openFlags)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | openFlags);
    if (fd < 0)
        return 0;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        flags = 0;
    ::close(fd);
    return flags;
}

// Something is mounted on the name itself (a bind mount keeps the device number).
bool isMountRoot(const QByteArray &path)
{
    struct statx sx{};
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, 0, &sx) != 0)
        return false;
    return (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

// What tells a file changed: which file lies at the path, its size and time of change.
struct SourceStamp {
    quint64 device = 0, inode = 0;
    qint64 size = -1, seconds = 0, nanoseconds = 0;
    bool operator==(const SourceStamp &) const = default;
};

SourceStamp sourceStamp(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
}

} // namespace

bool isSameFile(const QString &src, const QString &dst) { return SameFile(src, dst); }

QString overwriteQuestion(const JobSettings &j, const QString &dst)
{
    QString entry = lng[txt::TargetExistsOverwrite];
    entry.replace(QStringLiteral("aaa"), j.actionWord.trimmed());
    return dst + crlf + crlf + entry;
}

StartRange initialRange(const SourceInfo &s, const JobSettings &j)
{
    StartRange r;
    r.encodeSeconds = j.markOut > 0 ? j.markOut - j.markIn : s.srcLength;
    if (j.markOut != 0)
        r.range = QStringLiteral(" -ss ") + FormatTime(j.markIn, 3, 1) + QStringLiteral(" -endpos ")
                  + FormatTime(r.encodeSeconds, 3, 1);
    return r;
}

QString summaryWithRange(const QString &settingsSummary, float start, float seconds)
{
    const QString &head = lng[txt::TimeRange];
    if (head.isEmpty())
        return settingsSummary;
    QStringList lines = settingsSummary.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.startsWith(head)) {
            line = head + FormatTime(start, 3, 1) + QStringLiteral(" - ") + FormatTime(start + seconds, 3, 1)
                   + QStringLiteral(" = ") + FormatTime(seconds, 1, 1);
            break;
        }
    return lines.join(QLatin1Char('\n'));
}

QString aviSoundNote(const SourceInfo &s, const JobSettings &j)
{
    if (isCopyJob(j) && j.targetExt == QLatin1String("avi") && s.srcAudioCodec != QLatin1String("mp3"))
        return crlf + QString(48, QLatin1Char('-')) + crlf + lng[txt::AviAudioBecomesMp3] + encodecommand::getRealAudioCodecName(s);
    return {};
}

QString startConfirmation(const JobSettings &j, float previousKeyFrame, const QString &settingsSummary, const QString &aviNote)
{
    QString text;
    if (previousKeyFrame == -1) {
        QString sparse = lng[txt::KeyFramesFarApart];
        sparse.replace(QStringLiteral("aaa"), j.actionWord.trimmed());
        text = sparse + crlf + crlf;
    }
    return text + lng[txt::AboutToStart] + j.actionWord.trimmed() + QStringLiteral(" .....") + crlf + crlf + settingsSummary
           + aviNote;
}

QString percentNote(const QString &percent)
{
    QString note = lng[txt::ProgressPercent];
    note.replace(QStringLiteral("aaa"), percent);
    return note;
}

QString firstProgressNote(const JobSettings &j)
{
    const bool parsesTime = isAudioTarget(j) || isRepair(j);
    return percentNote(QStringLiteral("0")) + QStringLiteral(" -->  ") + (parsesTime ? lng[txt::AnalysingTimeLine] : lng[txt::Initialising]);
}

bool offerRetry(float percent, bool retried, bool stopFlag, const QString &mc, qint64 targetSize)
{
    return percent <= 1 && !retried && !stopFlag && mc.contains(QLatin1String("-mc 1")) && targetSize > 0
           && targetSize < 102400;
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : -1;
}

Problem preRunProblem(const QString &src, const QString &dst, const QStringList &tools, const QStringList &intermediates,
                      const QString &part)
{
    QFile source(src);
    if (!source.open(QIODevice::ReadOnly))
        return {txt::SourceUnreadable, src};
    source.close();
    for (const QString &tool : tools) {
        const QFileInfo t(tool);
        if (!t.isFile())
            return {txt::ToolFilesMissing, tool};
        if (!t.isExecutable())
            return {txt::ToolNotExecutable, tool};
    }
    const QFileInfo target(dst);
    if (target.isDir())
        return {txt::TargetIsFolder, dst};
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir())
        return {txt::TargetFolderMissing, folder};
    const QByteArray folderBytes = QFile::encodeName(folder);
    long nameMax = ::pathconf(folderBytes.constData(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    // The names a run writes beside the target are made to fit where the target's does;
    // should one not, it is still the target's name or path that the user can shorten.
    for (const QString &written : QStringList{dst} + intermediates + QStringList{part}) {
        if (written.isEmpty())
            continue;
        const QFileInfo w(written);
        if (QFile::encodeName(w.fileName()).size() > nameMax || QFile::encodeName(w.absoluteFilePath()).size() >= PATH_MAX)
            return {txt::TargetNameTooLong, dst};
    }
    // Permissions alone do not tell (a read-only drive, a folder of the system): a file
    // is made there and removed again.
    QTemporaryFile probe(folder + QStringLiteral("/.mavrell-XXXXXX"));
    if (!probe.open())
        return {txt::TargetFolderNotWritable, folder};
    return {};
}

bool driveFull(const QString &folder)
{
    const QStorageInfo drive(folder);
    if (!drive.isValid())
        return false;
    // The superuser may fill the blocks a file system keeps back for it.
    const qint64 room = ::geteuid() == 0 ? drive.bytesFree() : drive.bytesAvailable();
    return room >= 0 && room < 1024 * 1024;
}

QString partPath(const QString &target) { return runrecord::runFilePath(target, QStringLiteral(".mavrell-part")); }

bool givePartItsName(const QString &part, const QString &target)
{
    // rename(2) replaces the target in one step; the two lie in one folder.
    return ::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0;
}

bool isSuccess(const encoderunner::EncodeRunResult &run, const QString &written, const QString &inUseMessage,
               const QString &checkMessage)
{
    return run.completed() && inUseMessage.isEmpty() && checkMessage.isEmpty() && fileSize(written) > 0;
}

double checkedLength(const SourceInfo &s, const JobSettings &j)
{
    if (isRepair(j))
        return s.srcLength;
    return j.encodeSeconds;
}

bool checksWholeSource(const JobSettings &j) { return isRepair(j) || j.markOut <= 0; }

double checkedSourceStart(const JobSettings &j) { return checksWholeSource(j) ? 0 : j.markIn; }

QString runFailureReason(const encoderunner::EncodeRunResult &run, bool wroteNothing)
{
    if (run.stalled || run.stopped || !run.abandoned.isEmpty() || (run.completed() && !wroteNothing))
        return {};
    QString text;
    if (run.completed()) {
        text = lng[txt::ToolWroteNothing];
    } else if (!run.started) {
        text = lng[txt::ToolNotStarted];
    } else if (run.crashed) {
        text = lng[txt::ToolEndedBySignal];
        const char *name = ::sigabbrev_np(run.signal);
        text.replace(QStringLiteral("bbb"), QString::number(run.signal)
                                                + (name ? QStringLiteral(" (SIG") + QString::fromLatin1(name) + QLatin1Char(')') : QString()));
    } else if (run.exitCode != 0 && run.endedByItself) {
        text = lng[txt::ToolErrorStatus];
        text.replace(QStringLiteral("bbb"), QString::number(run.exitCode));
    } else {
        return {};
    }
    text.replace(QStringLiteral("aaa"), run.tool);
    if (!run.lastMessage.isEmpty())
        text += crlf + lng[txt::ToolLastMessage] + crlf + run.lastMessage;
    return text + crlf + crlf;
}

QString targetNotReplacedText(int error)
{
    if (error == 0)
        return {};
    if (error == EBUSY)
        return lng[txt::TargetInUse] + crlf + crlf;
    if (error == EPERM || error == EACCES)
        return lng[txt::TargetProtected] + crlf + crlf;
    QString text = lng[txt::TargetNotReplaceable];
    text.replace(QStringLiteral("aaa"), QString::fromLocal8Bit(::strerror(error)));
    return text + crlf + crlf;
}

QString oldTargetProblem(const QString &target)
{
    const QByteArray name = QFile::encodeName(target);
    struct stat st{};
    if (::lstat(name.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return {};
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    struct stat dir{};
    if (::stat(folder.constData(), &dir) != 0)
        return {};
    // What the system asks of a name before another file may take it: no mount on it,
    // no flag against change on it or on its folder, and in a folder with the sticky bit
    // the file or the folder is ours (the superuser passes).
    if (st.st_dev != dir.st_dev || isMountRoot(name))
        return targetNotReplacedText(EBUSY);
    if (fileFlags(folder, O_DIRECTORY) & (FS_IMMUTABLE_FL | FS_APPEND_FL))
        return targetNotReplacedText(EPERM);
    if (S_ISREG(st.st_mode) && (fileFlags(name, O_NOFOLLOW) & (FS_IMMUTABLE_FL | FS_APPEND_FL)))
        return targetNotReplacedText(EPERM);
    const uid_t me = ::geteuid();
    if ((dir.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && dir.st_uid != me)
        return targetNotReplacedText(EPERM);
    return {};
}

QString timeTakenText(float seconds) { return lng[txt::TimeTaken] + FormatTime(seconds, 1, 1) + lng[txt::Seconds]; }

QString successText(const JobSettings &j, const QString &target, const QString &timeText)
{
    return target + crlf + crlf + Joined(j.actionWord, lng[txt::Succeeded]) + lng[txt::ListComma] + timeText + crlf + crlf
           + lng[txt::OpenAndPlayQuestion];
}

QString failureText(const JobSettings &j, const QString &target, const QString &whyMessage, const QString &timeText)
{
    return target + crlf + crlf + whyMessage + Joined(j.actionWord, lng[txt::Failed]) + lng[txt::ListComma] + timeText;
}

namespace {

// One press of the encode button from the built command on: prepare (build the command and
// refuse what cannot run, then hold the part and note the files), run, check the result,
// try again or read again, and report. Its members are the job's state across a retry.
class EncodeStage {
public:
    EncodeStage(EncodeJob &job, EncodeWindow &window, const encoderunner::EncodeRunLimits &limits)
        : job(job), window(window), limits(limits), s(job.source), j(job.settings), target(job.inputs.dst),
          part(partPath(target)), folder(QFileInfo(target).absolutePath())
    {
        // The tools write the part; the target's name is given only to a checked result (or
        // to what a stopped run wrote).
        job.inputs.output = part;
        setUpLimits();
    }

    StageResult run()
    {
        QString command = buildCommand();
        while (true) {
            if (window.reviewRequested())
                command = window.reviewCommand(command);
            out.command = command;
            startTick = QDateTime::currentMSecsSinceEpoch();
            if (command.isEmpty() || !prepareRun())
                break;
            runTools(command);
            checkResult(command);
            if (!tryAgain(command))
                break;
        }
        window.setCpuLoadText(lng[txt::CpuLoad] + QStringLiteral("0.0 %"));
        QCoreApplication::processEvents();
        report(command);
        return out;
    }

private:
    EncodeJob &job;
    EncodeWindow &window;
    const encoderunner::EncodeRunLimits &limits;
    const SourceInfo &s;
    const JobSettings &j;
    const QString target;
    const QString part;
    const QString folder;
    encoderunner::EncodeRunLimits runLimits;
    StageResult out;
    std::optional<runrecord::Record> record;
    std::optional<runrecord::Claim> claim;
    QString inUse;
    bool retryDeclined = false;
    bool readAgain = false;  // the check failed on the streams' times of a source the encoder read itself
    qint64 startTick = 0;
    encodecommand::Built built;
    // The source as it stood when the job began: one that changes while it is read (cut
    // short, written again) explains a result that differs from what was promised.
    const SourceStamp sourceAtStart = sourceStamp(job.inputs.src);
    // How the last result check ended when it could not judge the result.
    resultcheck::ProberFault checkFault = resultcheck::ProberFault::None;
    // The drive was full as the tools ended (before the intermediate files are removed).
    bool driveWasFull = false;

    // ---- prepare ----

    // The command is built once, once more for an accepted retry, and once more to read
    // the copy of what players show after a failed check.
    QString buildCommand()
    {
        built = encodecommand::build(s, j, job.prep, job.range, job.inputs);
        if (built.sourceCopyIsPipe && !folderTakesPipes(folder)) {
            job.inputs.copyToFile = true;
            built = encodecommand::build(s, j, job.prep, job.range, job.inputs);
        }
        // A picture that cannot be kept as players show it (upright, without the start an
        // edit list hides, with its sound's late start after a cut, at its changing rate) is
        // refused before any question about it: the first reason found is told.
        if (!built.command.isEmpty()) {
            for (const QString &problem :
                 {encodecommand::turnedPictureProblem(s, j), encodecommand::hiddenStartProblem(s, j),
                  encodecommand::lateSoundCutProblem(s, j, job.range), encodecommand::changingRatePictureProblem(s, j)}) {
                if (!problem.isEmpty()) {
                    prompts::FileMsgBox(problem, job.inputs.src);
                    built.command.clear();
                    break;
                }
            }
        }
        if (!built.command.isEmpty() && !built.expectedDemuxer.isEmpty()
            && !encodecommand::confirmRealFormat(s, j, built.expectedDemuxer))
            built.command.clear();
        if (!built.command.isEmpty()) {
            const QString problem = encodecommand::keptPictureProblem(s, j);
            if (!problem.isEmpty()) {
                prompts::MsgBox(problem);
                built.command.clear();
            }
        }
        window.showStopButton();
        const int preset = window.developerPreset();
        if (preset > 0)
            built.command = encodecommand::applyDeveloperPreset(built.command, preset);
        return built.command;
    }

    void setUpLimits()
    {
        runLimits = limits;
        runLimits.actionWord = j.actionWord;
        // A folder removed while the tool writes into it: the run is ended at once.
        runLimits.watch = [this]() -> QString {
            if (limits.watch) {
                const QString other = limits.watch();
                if (!other.isEmpty())
                    return other;
            }
            if (!QFileInfo(folder).isDir())
                return lng[txt::TargetFolderRemoved] + crlf + folder;
            return {};
        };
        // A stopped run keeps what the tool wrote into the target; a stalled one, or one
        // ended because the program is going, keeps nothing.
        runLimits.endNote = [this](bool stalled) -> QString {
            removeIntermediates();
            if (stalled || quitsignals::requested() || fileSize(part) <= 0 || !givePartItsName(part, target)) {
                removeFile(part);
                return keptText();
            }
            return lng[txt::PartialKept] + crlf + target;
        };
    }

    void removeIntermediates()
    {
        removeFile(built.intermediate);
        removeFile(built.sourceCopy);
        removeFile(built.subtitleCopy);
    }

    // The old target, should there be one, is as it was until a checked result replaces it.
    QString keptText() const
    {
        return QFileInfo(target).exists() || QFileInfo(target).isSymLink() ? lng[txt::OldTargetKept] : lng[txt::NothingKept];
    }

    // What can be checked before the tools start, the part held and the files noted; false
    // when the job cannot run (out.problem or inUse says why).
    bool prepareRun()
    {
        out.problem = preRunProblem(job.inputs.src, target, {job.inputs.tool2, job.inputs.tool3},
                                    {built.intermediate, built.sourceCopy, built.subtitleCopy}, part);
        if (out.problem.entry)
            return false;
        // The old target stays until a checked result takes its name; what would keep
        // that rename from replacing it is told before any tool runs.
        inUse = oldTargetProblem(target);
        if (!inUse.isEmpty())
            return false;
        // The part is held for the whole job, a retry included; what an earlier run left
        // under its name is emptied, and another copy writing it now refuses this job.
        if (!claim) {
            claim.emplace(part);
            if (claim->state() == runrecord::Claim::HeldByAnother) {
                out.problem = {txt::TargetBeingWritten, target};
                return false;
            }
            if (claim->state() == runrecord::Claim::Failed) {
                out.problem = {txt::TargetFolderNotWritable, folder};
                return false;
            }
        } else if (!claim->empty()) {
            removeFile(part);
        }
        // Noted before the tools start, so that the next start clears what they leave
        // when the program is killed outright.
        record.emplace(QStringList{part, built.intermediate, built.sourceCopy, built.subtitleCopy}, SettingsFolder());
        if (built.sourceCopyIsPipe && !makePipe(built.sourceCopy)) {
            out.problem = {txt::TargetFolderNotWritable, folder};
            return false;
        }
        // The repaired subtitle file the encoder reads: a subtitle file gone since OK is
        // named, a copy that cannot be written is told as the folder that cannot be written.
        if (!built.subtitleCopy.isEmpty() && !subtitlefile::writeRepairedCopy(j.subtitleRepairedFrom, built.subtitleCopy)) {
            removeFile(built.subtitleCopy);
            const bool gone = !QFileInfo(j.subtitleRepairedFrom).isReadable();
            out.problem = gone ? Problem{txt::SubtitleFileMissing, j.subtitleRepairedFrom} : Problem{txt::TargetFolderNotWritable, folder};
            return false;
        }
        return true;
    }

    // ---- run ----

    void runTools(const QString &command)
    {
        runLimits.pipe = built.sourceCopyIsPipe ? built.sourceCopy : QString();
        out.run = encoderunner::runEncodeWithProgress(command, j.encodeSeconds, false, &window, runLimits);
        driveWasFull = !out.run.stopped && !out.run.stalled && driveFull(folder);
    }

    // ---- check ----

    // A clean exit is no proof of a whole result: the target itself must show it.
    void checkResult(const QString &command)
    {
        out.checkMessage.clear();
        checkFault = resultcheck::ProberFault::None;
        if (!out.run.completed() || fileSize(part) <= 0)
            return;
        window.setProgressNote(out.run.percent,
                               percentNote(QString::number(int(out.run.percent))) + QStringLiteral(" -->  ") + lng[txt::CheckingResult],
                               false);
        resultcheck::Expectation expected = resultcheck::expectedStreams(s, j, checkedLength(s, j));
        expected.clockShare = resultcheck::clockShortfall(command, s.srcAudioRate);
        // The move the plan gave the sound; a command the developer changed in review is
        // read back for it.
        expected.soundOffset = command == built.command ? built.soundOffset
                                                        : resultcheck::soundOffset(command) - built.keptShift;
        expected.soundFilled = built.soundFilled;
        // A source that changed meanwhile is not measured again: the result is judged
        // against what the job promised, and the change is told as the cause.
        const bool sourceChanged = sourceStamp(job.inputs.src) != sourceAtStart;
        const resultcheck::Verdict verdict = resultcheck::checkTarget(
            part, sourceChanged ? QString() : job.inputs.src, expected, checkedSourceStart(j), checksWholeSource(j),
            [] { return cmdoutput::stopEncodeFlag; }, runLimits.silenceMs);
        checkFault = verdict.fault;
        if (checkFault == resultcheck::ProberFault::None)
            out.run.percent = verdict.percent;
        if (!verdict.ok)
            out.checkMessage = verdict.message + crlf + crlf;
        readAgain = !verdict.ok && checkFault == resultcheck::ProberFault::None && !sourceChanged
                    && verdict.streamTimes && command == built.command && built.sourceCopy.isEmpty()
                    && !job.inputs.readShownAfterCheck;
        if (!verdict.ok && checkFault == resultcheck::ProberFault::None && sourceChanged)
            out.checkMessage = lng[txt::SourceChangedDuringRun] + crlf + job.inputs.src + crlf + crlf + out.checkMessage;
    }

    // ---- retry and read again ----

    // Whether the job runs once more, with `command` built for it: the retry offered to a
    // tool that gave up at once, or the reading again from the copy of what players show.
    bool tryAgain(QString &command)
    {
        // A check that did not judge the result offers no retry.
        if (checkFault != resultcheck::ProberFault::None)
            return false;
        // What the first tool wrote tells whether it gave up at once.
        qint64 written = fileSize(part);
        if (written <= 0 && !built.intermediate.isEmpty())
            written = fileSize(built.intermediate);
        removeIntermediates();
        // A source the encoder read itself whose result ran short, long or apart: read once
        // more through tool 3's copy of what players show (which plays every such source
        // right) before a failure is told. A job that cannot read that copy keeps its verdict.
        // The retry offered to a tool that gave up at once comes first; a job retried so
        // has had its one more run.
        const bool offered = offerRetry(out.run.percent, out.retried, cmdoutput::stopEncodeFlag, built.mc, written);
        if (readAgain && !offered && !out.retried && !cmdoutput::stopEncodeFlag)
            return readShownCopy(command);
        if (!offered)
            return false;
        prompts::MessageRequest ask;
        ask.text = lng[txt::SyncNotPossibleRetry];
        ask.buttons = prompts::Buttons::OkCancel;
        if (prompts::current().message(ask) != prompts::Answer::Ok) {
            // The conversion did not work: it is reported, and its short target removed.
            retryDeclined = true;
            return false;
        }
        out.retried = true;
        job.inputs.retry = true;
        command = buildCommand();
        return true;
    }

    bool readShownCopy(QString &command)
    {
        readAgain = false;
        const encodecommand::Built failed = built;
        job.inputs.readShownAfterCheck = true;
        const QString again = buildCommand();
        if (!again.isEmpty() && !built.sourceCopy.isEmpty()) {
            command = again;
            return true;
        }
        built = failed;
        return false;
    }

    // ---- report ----

    void rest()
    {
        window.showEncodeButton();
        window.restProgressFrame();
        window.setProgressNote(0, percentNote(QStringLiteral("0")), true);
        window.setEncodingControls(false);
    }

    float elapsed() const { return float(QDateTime::currentMSecsSinceEpoch() - startTick) / 1000.0f; }

    void report(const QString &command)
    {
        if (command.isEmpty()) {
            out.outcome = Outcome::NotRun;
        } else if (out.problem.entry) {
            out.outcome = Outcome::Failed;
            prompts::FileMsgBox(lng[out.problem.entry], out.problem.path);
        } else if (out.run.stopped || out.run.stalled) {
            // The runner ended the tools (Stop, a stall, a quit signal) and has told what is kept.
            out.outcome = Outcome::Stopped;
        } else if (claim && (checkFault == resultcheck::ProberFault::Cancelled || quitsignals::requested())) {
            reportStoppedDuringCheck();
        } else if (!reportUnchecked() && !reportSuccess()) {
            reportFailure();
        }
        rest();
        if (out.outcome == Outcome::Succeeded && played) {
            QCoreApplication::processEvents();
            window.playResult(target);
        }
    }

    // The tools had ended when a stop or a quit signal came during the result check. A
    // program that is ending keeps nothing and tells nothing; a stop keeps the whole output
    // of the tools under the target's name, unchecked, and says so. (Only a part this job
    // holds is touched: a job refused before its claim leaves another copy's alone.)
    void reportStoppedDuringCheck()
    {
        out.outcome = Outcome::Stopped;
        removeIntermediates();
        QString note;
        if (!quitsignals::requested() && fileSize(part) > 0 && givePartItsName(part, target)) {
            note = lng[txt::StoppedDuringCheck] + crlf + target;
        } else {
            removeFile(part);
            note = keptText();
        }
        if (!quitsignals::requested())
            prompts::MsgBox(Joined(j.actionWord, lng[txt::WasInterrupted]) + crlf + crlf + note);
    }

    // The prober could not judge the result, twice: the tools' whole output is kept under
    // the target's name, told as unchecked, and not as a success.
    bool reportUnchecked()
    {
        if (checkFault == resultcheck::ProberFault::None || fileSize(part) <= 0 || !givePartItsName(part, target))
            return false;
        out.outcome = Outcome::Unchecked;
        prompts::MsgBox(target + crlf + crlf + out.checkMessage + lng[txt::ResultKeptUnchecked] + crlf + target);
        return true;
    }

    // A checked result gets the target's name; failing that, nothing is kept.
    bool played = false;
    bool reportSuccess()
    {
        bool named = false;
        if (!retryDeclined && isSuccess(out.run, part, inUse, out.checkMessage)) {
            named = givePartItsName(part, target);
            if (!named) {
                const int error = errno;
                out.checkMessage = QFileInfo(target).exists() || QFileInfo(target).isSymLink()
                                       ? targetNotReplacedText(error)
                                       : lng[txt::TargetFolderNotWritable] + crlf + folder + crlf + crlf;
            }
        }
        if (!named)
            return false;
        out.outcome = Outcome::Succeeded;
        window.setProgressNote(100, percentNote(QStringLiteral("100")), false);
        QCoreApplication::processEvents();
        const QString text = successText(j, target, timeTakenText(elapsed()));
        played = prompts::MsgBox(text, prompts::Buttons::OkCancel) == prompts::Answer::Ok;
        return true;
    }

    void reportFailure()
    {
        out.outcome = Outcome::Failed;
        QString why = inUse.isEmpty() ? out.checkMessage : inUse;
        QString kept;
        if (inUse.isEmpty()) {
            // A tool that ended as if it had done its work and wrote nothing.
            const bool wroteNothing = out.run.completed() && fileSize(part) <= 0;
            why = runFailureReason(out.run, wroteNothing) + why;
            // The cause the run itself cannot tell: the folder went away, the drive is full.
            if (!out.run.abandoned.isEmpty())
                why = out.run.abandoned + crlf + crlf;
            else if (driveWasFull || driveFull(folder))
                why = lng[txt::TargetDiskFull] + crlf + folder + crlf + crlf + why;
            // Nothing that looks like a result stays.
            removeIntermediates();
            removeFile(part);
            QCoreApplication::processEvents();
            // Nothing to tell of a result the tools never began, unless an old file stays.
            const QString keptNote = keptText();
            if (!wroteNothing || keptNote != lng[txt::NothingKept])
                kept = crlf + crlf + keptNote;
        }
        const QString timeText = inUse.isEmpty() ? timeTakenText(elapsed()) : QString();
        prompts::MsgBox(failureText(j, target, why, timeText) + kept);
    }
};

} // namespace

StageResult runEncodeStage(EncodeJob &job, EncodeWindow &window, const encoderunner::EncodeRunLimits &limits)
{
    EncodeStage stage(job, window, limits);
    return stage.run();
}

} // namespace encodeflow
