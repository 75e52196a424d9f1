/*
 * Probes a media file and drives the player tool through the shared slave console. openMCI resets
 * every cached value and calls probeMedia, which runs the tool's identify pass and then fills the
 * gaps in playerengine::Fields from the source description, a GIF frame-count run, the ASF repair
 * and the turn, ending with finish. playMCI stops whatever the console runs and starts the tool
 * for a frame range. Pause, step, seek and volume are then slave commands sent with the window's
 * play state, which is read through playState_. getCurFrame polls the console's output for the
 * position, the index progress and the end.
 */
#include "player/playerengine.h"

#include "core/cmdoutput.h"
#include "core/console.h"
#include "core/identify.h"
#include "core/numbertext.h"
#include "core/probes.h"
#include "core/timetext.h"
#include "core/toolpaths.h"
#include "engine/sourcedescription.h"
#include "player/slaveprotocol.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace playerengine {

void readIdentify(const QString &output, Fields &f)
{
    const identify::Keys k = identify::read(output);
    f.videoWidth = k.width;
    f.videoHeight = k.height;
    f.framesPerSecond = k.fps;
    f.lengthSeconds = k.length;
    // The value -1 marks a missing key, which fixAsf tells apart from a real start time of 0 with
    // its >= 0 test.
    f.toolStartTime = k.hasStartTime ? k.startTime : -1;
    f.demuxer = k.demuxer;
    f.videoFormat = k.videoFormat;
    f.audioCodec = k.audioCodec;
}

void readGifSize(const QString &output, Fields &f)
{
    identify::readGifSize(output, f.videoWidth, f.videoHeight);
}

void readGifFrames(const QString &output, Fields &f)
{
    const identify::VideoStatus st = identify::lastVideoStatus(output);
    // Without a counted status line, the identify run's length and rate stay as they are.
    if (!st.found || !st.counted)
        return;
    f.lengthSeconds = float(st.seconds);
    // The rate is frames over seconds, rounded to two decimals: 250 frames in 12 s give 20.8333,
    // so 2083.33, rounded to 2083, so 20.83.
    if (st.frame >= 0 && f.lengthSeconds > 0)
        f.framesPerSecond = float(numbertext::roundHalfEven(st.frame / f.lengthSeconds * 100.0) / 100.0);
}

void fixAsf(Fields &f, float tool3Start, float tool3Fps)
{
    // Only an ASF file whose rate is 1000 or 0 (no real rate) is repaired.
    if (f.demuxer != QLatin1String("asf") || !(f.framesPerSecond == 1000 || f.framesPerSecond == 0))
        return;
    if (f.toolStartTime >= 0) {
        f.startOffset = f.toolStartTime;
    } else {
        // A tool 3 start of 0 keeps the reset offset of 0, which then becomes 3. With no start
        // time from either tool, a length of 63 s becomes 60 s.
        if (tool3Start != 0)
            f.startOffset = tool3Start;
        if (f.startOffset == 0)
            f.startOffset = 3;
        f.lengthSeconds -= f.startOffset;
    }
    if (tool3Fps > 0)
        f.framesPerSecond = tool3Fps;
    // Rates outside (0, 30] become 30, and any rate from 29 up to 30 becomes 29.97.
    if (!(f.framesPerSecond > 0 && f.framesPerSecond <= 30))
        f.framesPerSecond = 30;
    if (f.framesPerSecond >= 29 && f.framesPerSecond < 30)
        f.framesPerSecond = 29.97f;
}

void finish(Fields &f)
{
    // Half-even rounding to whole seconds, so 12.5 becomes 12 and 13.5 becomes 14.
    f.lengthSeconds = float(numbertext::roundHalfEven(f.lengthSeconds));
    if (f.framesPerSecond <= 0 || f.framesPerSecond == 1000)
        f.framesPerSecond = 30;
}

bool needsTool3Length(const Fields &f)
{
    return f.demuxer == QLatin1String("mpegps") || f.videoFormat == QLatin1String("0x10000001")
        || f.videoFormat == QLatin1String("0x10000002");
}

bool mayBeTurned(const Fields &f)
{
    return f.videoWidth * f.videoHeight > 0 && mdlMavrell::ContainerMayHoldTurn(f.demuxer);
}

void applyTurn(Fields &f, int clockwiseDegrees)
{
    f.turn = clockwiseDegrees;
    // A half turn keeps the size. The turn itself is stored for every angle and goes into the
    // start line.
    if (clockwiseDegrees == 90 || clockwiseDegrees == 270)
        std::swap(f.videoWidth, f.videoHeight);
}

} // namespace playerengine

MPlayer::MPlayer(std::function<int()> playState, ConsoleOwner *owner)
    : playState_(std::move(playState)), owner_(owner)
{
}

bool MPlayer::paused() const
{
    // Without a playState callback the player never counts as paused.
    return playState_ && playState_() == Paused;
}

void MPlayer::send(const QString &command)
{
    mdlConsole::SendSlave(command, paused());
}

bool MPlayer::isAudioOnly()
{
    // Recomputed on each call, so this replaces whatever setAudioOnly stored: a length with no
    // picture.
    audioOnlyFlag_ = f_.lengthSeconds > 0 && f_.videoWidth * f_.videoHeight == 0;
    return audioOnlyFlag_;
}

bool MPlayer::isSuccess()
{
    // Recomputed on each call, replacing setSuccess: a length or a picture is enough.
    successFlag_ = f_.lengthSeconds > 0 || f_.videoWidth * f_.videoHeight > 0;
    return successFlag_;
}

void MPlayer::openMCI(const QString &fileName, unsigned long long hwnd, const QString &)
{
    fileName_ = fileName;
    videoWindow_ = hwnd;
    // Everything is reset before the probe, so a probe that returns early leaves zeros and
    // isSuccess reads false. The reset also clears any cancel left over from an earlier open.
    volume_ = 100;
    curSeconds_ = 0;
    totalFrames_ = 0;
    totalSeconds_ = 0;
    f_ = playerengine::Fields();
    indexPercent_ = -1;
    cancelOpen_ = false;
    probeMedia();
    // A cancelled probe may have filled some fields already; dropping them makes isSuccess false.
    if (cancelOpen_)
        f_ = playerengine::Fields();
}

void MPlayer::probeMedia()
{
    mdlConsole::StopConsole();
    // With no tool, no name or a name that cannot be quoted, the fields stay at zero.
    if (!mdlMavrell::ToolExists(1) || fileName_.isEmpty() || !mdlMavrell::Quotable(fileName_))
        return;
    const QString tool = mdlMavrell::ToolPath(1);
    // The window's events run while the probe waits: a Stop or a close there ends it.
    cmdoutput::RunLimits limits;
    // The same limits serve both tool runs, so a cancel ends the GIF run as well.
    limits.cancelled = [this] { return cancelOpen_; };
    const QString out = cmdoutput::RunTool(
        tool + QStringLiteral(" -identify -ao null -vo null -frames 0 ") + mdlMavrell::Quoted(fileName_), limits).output;
    if (cancelOpen_)
        return;
    playerengine::readIdentify(out, f_);

    // The source's description (one prober run, read as tool 3 shows the same facts) is
    // asked for once, and only where one of its facts is used.
    sourcedescription::Description description;
    bool described = false;
    // The description is computed on first use only. Later calls, including the two in the ASF
    // branch, reuse it.
    const auto describedFacts = [&]() -> const sourcedescription::Description & {
        if (!described)
            description = sourcedescription::describe(fileName_);
        described = true;
        return description;
    };
    if (playerengine::needsTool3Length(f_)) {
        const float duration = describedFacts().duration;
        // A duration of 0 or less keeps the identify run's length.
        if (duration > 0)
            f_.lengthSeconds = duration;
    }
    // This tool reports neither a GIF's length nor, for some files, its size: the
    // frame-count run supplies them.
    if (f_.demuxer == QLatin1String("gif")) {
        // The identify output is read for the size only when the identify keys gave none.
        if (f_.videoWidth * f_.videoHeight == 0)
            playerengine::readGifSize(out, f_);
        const QString frames = cmdoutput::RunTool(
            tool + QStringLiteral(" -ao null -vo null -fps 10000 ") + mdlMavrell::Quoted(fileName_), limits).output;
        if (cancelOpen_)
            return;
        playerengine::readGifFrames(frames, f_);
    }
    // This repeats fixAsf's own test so that other files never trigger the description run.
    if (f_.demuxer == QLatin1String("asf") && (f_.framesPerSecond == 1000 || f_.framesPerSecond == 0)) {
        playerengine::fixAsf(f_, describedFacts().start, describedFacts().fps);
    }
    // Tool 1 reads no display matrix: a phone's upright clip would play on its side.
    if (playerengine::mayBeTurned(f_))
        playerengine::applyTurn(f_, describedFacts().turn);
    playerengine::finish(f_);
}

QString MPlayer::infoTip(const QString &sep) const
{
    QString tip = f_.demuxer + sep + f_.videoFormat + sep + f_.audioCodec;
    if (f_.startOffset != 0)
        tip += sep + QStringLiteral("TimeShift= ") + numbertext::single(f_.startOffset);
    return tip;
}

long MPlayer::getTotalFrames()
{
    // For example, 60 s at 29.97 fps give 1798.2 frames, rounded to 1798. The result is cached for
    // playMCI and buildRangeArgs.
    totalFrames_ = long(numbertext::roundHalfEven(double(f_.lengthSeconds) * f_.framesPerSecond));
    return totalFrames_;
}

float MPlayer::getTotalSeconds()
{
    totalSeconds_ = f_.lengthSeconds;
    return totalSeconds_;
}

QString MPlayer::buildRangeArgs(long fromWhere, long toWhere) const
{
    // This uses the cached totalFrames_. playMCI computes it first when it is still below 1.
    return slaveprotocol::rangePiece(fromWhere, toWhere, totalFrames_, f_.framesPerSecond);
}

void MPlayer::playMCI(long fromWhere, long toWhere)
{
    // A negative start becomes 0. An end past the total, or a nonzero start with no end, becomes
    // the total: (100, 0) with 1798 frames plays 100..1798, while (0, 0) stays as it is.
    if (fromWhere < 0)
        fromWhere = 0;
    if (totalFrames_ < 1)
        getTotalFrames();
    if (toWhere > totalFrames_ || (fromWhere > 0 && toWhere < 1))
        toWhere = totalFrames_;
    mdlConsole::StopConsole();
    // Cleared first, so it reads "" whenever the early return below is taken.
    lastStartLine_.clear();
    if (!mdlMavrell::ToolExists(1) || fileName_.isEmpty() || !mdlMavrell::Quotable(fileName_))
        return;
    lastStartLine_ = slaveprotocol::playerStartLine(mdlMavrell::ToolPath(1), fileName_, videoWindow_,
                                            buildRangeArgs(fromWhere, toWhere), f_.demuxer, f_.turn);
    bool show = false;
    mdlConsole::StartConsole(lastStartLine_, owner_, show);
}

void MPlayer::pauseMCI()
{
    // While playing, the plain pause command is sent. In any other state a frame step is sent
    // instead.
    if (playState_ && playState_() == Playing)
        mdlConsole::SendSlave(slaveprotocol::cmdPause, false);
    else
        mdlConsole::SendSlave(slaveprotocol::cmdFrameStep, paused());
}

void MPlayer::resumeMCI()
{
    // Resuming sends the same pause command that pausing does.
    send(slaveprotocol::cmdPause);
}

void MPlayer::stepMCI(int)
{
    send(slaveprotocol::cmdFrameStep);
}

void MPlayer::stopMCI(const QString &, long)
{
    // Stop, close and close-all all end the console's process, whoever started it.
    mdlConsole::StopConsole();
}

void MPlayer::closeMCI(const QString &)
{
    mdlConsole::StopConsole();
}

void MPlayer::closeAllMCI()
{
    mdlConsole::StopConsole();
}

QString MPlayer::getStatus() const
{
    return mdlConsole::IsRunning() ? QString() : QStringLiteral("stopped");
}

void MPlayer::setCurFrame(long toWhere, bool andPlay)
{
    // Without a rate or a length nothing is sent, which also keeps the divisions below from
    // dividing by zero.
    if (f_.framesPerSecond == 0 || f_.lengthSeconds == 0)
        return;
    // Audio seeks relatively: frame 900 at 30 fps is 30 s, so from 10 s the seek is +20. Video
    // seeks by percent: 900 / 30 / 60 s × 100 = 50.
    if (isAudioOnly())
        send(slaveprotocol::seekRelative(double(toWhere) / f_.framesPerSecond - curSeconds_));
    else
        send(slaveprotocol::seekPercent(double(toWhere) * 100.0 / f_.framesPerSecond / f_.lengthSeconds));
    // Without andPlay, a frame step follows the seek.
    if (!andPlay)
        send(slaveprotocol::cmdFrameStep);
}

long MPlayer::getCurFrame()
{
    QString s;
    mdlConsole::ReadConsole(s);
    float pos = 0;
    // The position changes only when the read held one; otherwise the last position stays. The
    // startOffset goes along to the parser.
    if (slaveprotocol::parsePosition(s, f_.startOffset, pos))
        curSeconds_ = pos;
    indexPercent_ = slaveprotocol::parseIndexProgress(s);
    // After a video failure or the tool's exit the console is stopped, so getStatus reports
    // "stopped".
    if (slaveprotocol::hasVideoFailure(s) || slaveprotocol::hasExited(s))
        mdlConsole::StopConsole();
    // For example, 20 s at 29.97 fps give 599.4, rounded to frame 599.
    return long(numbertext::roundHalfEven(double(curSeconds_) * f_.framesPerSecond));
}

void MPlayer::setVolume(int vol)
{
    // The volume is kept in 0..1000 and the tool gets a tenth of it: 750 sends 75, and 1200 is
    // clamped to 1000 and sends 100.
    volume_ = std::clamp(vol, 0, 1000);
    send(slaveprotocol::volume(volume_ / 10));
}

void MPlayer::setAudioShow(bool isOn)
{
    // Muting sends 0 but keeps volume_, so turning the sound on restores the stored level.
    send(slaveprotocol::volume(isOn ? volume_ / 10 : 0));
}
