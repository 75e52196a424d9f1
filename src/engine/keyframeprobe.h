// Where a cut really starts: tool 1 decodes one frame after a seek point and tells its
// time, and the alignment of a marked cut start uses that to offer the key frame
// before the mark. The command and the reply reader are pure; the alignment takes
// its probe and its question as functions, so it runs without a window.
#pragma once

#include "core/jobrecords.h"
#include "core/userprompts.h"

#include <QString>
#include <functional>

namespace keyframeprobe {

// tool1 -ao null -vo null -noframedrop -frames 1 "src" -ss t -endpos 0, with
// " -demuxer lavf" after the file for a source of that demuxer (the encoder's reader).
QString probeCommand(const QString &tool1, const QString &src, float seekSeconds, const QString &demuxer = QString());
// The time of the first decoded frame in a probe's reply; -1 when none can be read.
float parseReply(const QString &reply);
// Runs the probe on src (tool 1 of the program folder); 0 when tool 1 is missing (the
// user has been told), -1 when the reply holds no frame time (or the name cannot stand
// in a command line: nothing is run).
float getKeyFrameTime(const QString &src, float seekSeconds, const QString &demuxer = QString());

// The tool's seeks in an ASF file whose times start at an offset run too far and are
// scaled. Other sources whose clock starts late (a transport stream) are sought in
// seconds from their start, and tell times on their clock: only srcStartTime is taken off.
bool seeksScaled(const jobrecords::SourceInfo &source);
// The tool's seek time scale for a source whose times start at an offset (ASF): a seek
// to t with "-ss" lands about t × scale into the source (key frames apart), so a time
// T of the source is reached by seeking to T / scale. toolProbe is getKeyFrameTime
// for a seek time (the tool's own time base); it is asked about the file near its end
// first, then near `near`. 1 where seeksScaled does not hold, which is not probed.
float seekScale(const jobrecords::SourceInfo &source, float near, const std::function<float(float)> &toolProbe);

// The alignment of a marked cut start (markIn > 0, not an audio target); reads the
// job's markIn, markOut and actionWord and the source's srcStartTime and srcLength.
struct Alignment {
    QString range;         // the time-range piece, rewritten or as given
    float encodeSeconds;   // the media length to produce
    float start = 0;       // where in the source the produced part begins
    float previousKeyFrame = 0;  // -1: the key frames lie too far apart (the sparse warning)
    bool cancelled = false;      // the user abandoned the conversion at the question
    bool ran = false;            // the alignment applied at all
};
struct AlignmentHooks {
    // getKeyFrameTime for a seek time (the tool's own time base).
    std::function<float(float)> probe;
    // The seek that lands on the key frame at a time the probe told (on the tool's clock),
    // where the seek time the probe was given would not: the range then seeks with it and
    // starts at that key frame. Unset: each range seeks with the probe's own time.
    std::function<float(float)> seekFor;
    // Where the result really starts, in seconds of the source, when a range seeks with
    // seekFor to the key frame at a time the probe told (on the tool's clock). Unset: at
    // that key frame.
    std::function<float(float)> startFor;
    // Shows or hides the "key-frame check" note of the main window.
    std::function<void(bool)> showNote;
    // Asks the question; by default through the prompts seam.
    std::function<prompts::Answer(const QString &text, prompts::Buttons buttons)> ask;
};
Alignment alignCutStart(const jobrecords::SourceInfo &source, const jobrecords::JobSettings &job,
                         const QString &range, float encodeSeconds, const AlignmentHooks &hooks);

// A transport stream, which a cut reads through the general reader (the own reader's
// seeks land anywhere in one without a length): its seeks (the player's and the
// encoder's) land on the packet at the time asked, not on a key frame, and the player's
// probe reports the time itself. Its key frames are read from tool 3's packets instead, once
// for the 17 s either side of the first time asked: the probe tells the first key frame at
// or after a seek time, and seekFor the seek that lands on a key frame's own packet (its
// decode time, counted from the clock's start). The encoder starts such a cut with the
// first sound it reads after the key frame's packet, which can lie before the key frame's
// time (a TS carries its sound a few frames of it after the picture of the same time), and
// shows the picture in step with that sound: startFor tells that start. Sets the three
// hooks for such a source and returns true; false (hooks untouched) for any other source
// or without a prober.
bool useTransportKeyFrames(const jobrecords::SourceInfo &source, const QString &src, AlignmentHooks &hooks);
// An MPEG program stream: the player tells each frame's time on the stream's clock, which
// starts where the multiplexer put it (0.5 s into it and more), while its seeks and the
// encoder's count from the file's start. Wraps hooks.probe so that it tells times from the
// clock's start, which tool 3's prober reads once. Returns true for such a source; false
// (hooks untouched) for any other or without a prober.
bool useProgramStreamClock(const jobrecords::SourceInfo &source, const QString &src, AlignmentHooks &hooks);
// An AVI that the player reads with its own reader: where that reader lands for a seek is
// told by the file's index (aviindex::playerSeekLanding), without a tool start. Wraps
// hooks.probe so that its first call runs the probe and compares; when the two agree, the
// index answers every later call (the search for the key frame before a mark runs up to
// 15 probes), else the probe keeps answering (pictures stored out of order, B-frames, are
// told a frame or two after their key frame). Returns true for such a source; false (hooks
// untouched) for any other, or when its index cannot be read.
bool useAviIndex(const jobrecords::SourceInfo &source, const QString &src, AlignmentHooks &hooks);
// What the source itself tells of its key frames or clock, for its cut's alignment: the
// first of useTransportKeyFrames, useProgramStreamClock and useAviIndex that takes it.
void useWhatTheSourceTells(const jobrecords::SourceInfo &source, const QString &src, AlignmentHooks &hooks);
// The clock's start in the prober's description of a file (format=start_time, one value
// a line); 0 when it names none.
float clockStart(const QString &proberOutput);

// The key frames among the prober's packet lines ("type,stream,pts,dts,flags", or
// "pts,dts,flags" for the picture alone) of the first picture stream: pts and dts,
// seconds, and the time of the first packet of the first sound stream after it in the
// file (-1: none among the lines).
struct KeyFrame {
    double pts = 0, dts = 0;
    double soundAfter = -1;
};
QList<KeyFrame> readKeyFrames(const QString &packetLines);

// A one-decimal text of x rounded to hundredths first (halves to even): 0.26 -> "0.3".
QString oneDecimal(float x);

} // namespace keyframeprobe
